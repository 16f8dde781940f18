#pragma once
// A desktop notification for work that finishes with no window to say so
// (an automatic save, a copy from r57cli). Where the desktop has no
// notification service nothing is shown and nothing fails.
#include <string>

namespace r57::ports {

enum class NotificationKind { Done, Failed };

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Never blocks the caller for long and never throws.
    virtual void notify(NotificationKind kind, const std::string &summary,
                        const std::string &body) = 0;
};

} // namespace r57::ports
