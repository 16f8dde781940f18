#include "gui/desktop/desktop_notifier.h"
#include "module_application.h"
#include "qt_parts.h"

#include <QCoreApplication>

#include <memory>

namespace r57::cli {

void notifyDesktop(ports::NotificationKind kind, const std::string &summary,
                   const std::string &body) {
    // The bus wants an application object; the grab's may be gone by now.
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr)
        app = makeModuleApplication<QCoreApplication>();
    desktop::BusNotifier(desktop::BusNotifier::Delivery::Awaited).notify(kind, summary, body);
}

} // namespace r57::cli
