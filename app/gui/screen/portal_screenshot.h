#pragma once
// A screenshot of the whole desktop through the desktop portal's Screenshot
// interface over D-Bus, the one way a client may read the screen on a
// Wayland session. Not interactive: the portal answers without a dialog when
// it allows it at all. GUI thread only (it runs a local event loop).
#include "gui/screen/portal_reply.h"

#include <QImage>
#include <QString>

#include <chrono>

namespace r57::image {

struct PortalShot {
    PortalStatus status = PortalStatus::NoPortal;
    QImage image;   // the desktop, in the portal's pixels; null unless Done
    QString detail; // what the bus or the portal said when it failed
};

// Asks for the screenshot on the named bus connection (empty: the session
// bus) and waits for the answer up to `timeout`, processing events. The
// portal's file is removed once read, whatever it held.
PortalShot takePortalScreenshot(const QString &busName, std::chrono::milliseconds timeout);

} // namespace r57::image
