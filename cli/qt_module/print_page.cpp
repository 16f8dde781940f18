/*
 * Prints a raster through the program's print code for the command line. A Qt GUI application
 * object is made first, and only when the process has none. It is held for the whole call, and the
 * print result is then turned into an exit status, with a reason line on err for each failure.
 */
#include "module_application.h"
#include "qt_parts.h"

#include "gui/print/print_image.h"
#include "platform/system/environment.h"

#include <QGuiApplication>

#include <memory>

namespace r57::cli {

namespace {

// Printing draws with Qt, which needs a GUI application object; without a
// display it runs on the offscreen platform.
std::unique_ptr<QGuiApplication> guiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // Offscreen is chosen only when no display is named and no platform is set, so a
    // QT_QPA_PLATFORM the user set stays in force.
    if (!platform::isEnvironmentSet("DISPLAY") && !platform::isEnvironmentSet("WAYLAND_DISPLAY") &&
        !platform::isEnvironmentSet("QT_QPA_PLATFORM")) {
        platform::setEnvironment("QT_QPA_PLATFORM", "offscreen");
    }
    return makeModuleApplication<QGuiApplication>();
}

} // namespace

ExitCode printPicture(const image::Raster &picture, const PrintCommandOptions &options,
                      std::ostream &err) {
    // Null when an application object already exists; that object is used and nothing is destroyed
    // when the call ends.
    const std::unique_ptr<QGuiApplication> app = guiApplication();
    output::PrintOptions print;
    print.printerName = QString::fromStdString(options.printer);
    print.copies = options.copies;
    switch (output::PrintImage(picture, print)) {
    case output::PrintResult::Printed:
        return ExitCode::Ok;
    case output::PrintResult::NoPrinters:
        err << "r57cli: Printer Error: no printer could be listed\n";
        return ExitCode::Failure;
    case output::PrintResult::Stopped:
        err << "r57cli: no usable printer "
            << (options.printer.empty() ? std::string("(default)") : options.printer) << "\n";
        return ExitCode::Failure;
    case output::PrintResult::Refused:
        err << "r57cli: the printer refused the document\n";
        return ExitCode::Failure;
    }
    // Reached only when PrintImage returns a value that none of the cases names.
    return ExitCode::Failure;
}

} // namespace r57::cli
