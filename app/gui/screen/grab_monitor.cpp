/*
 * Grabs one monitor, named by a monitor-table index, into a Raster. GrabMonitor checks the entry
 * first. It then either grabs the matching screen through Qt, or takes a whole-desktop picture
 * through the desktop portal and crops the monitor out with monitorCropRect. The QImage is
 * converted to a Raster and rejected when it is empty or all black. Each failure writes a reason
 * into why and leaves out unchanged. The shorter overloads drop the reason and use the
 * environment's backend.
 */
#include "grab_monitor.h"

#include "gui/qt_raster/raster_qimage.h"
#include "gui/screen/monitor_crop.h"
#include "gui/screen/portal_screenshot.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace r57::image {

namespace {

// Number 0 marks an unused slot, so an entry below count whose number is 0 is still treated as
// empty.
bool filledEntry(const MonitorTable &table, int index) {
    return index >= 0 && index < MonitorTableCapacity && index < table.count &&
           table.entries[static_cast<std::size_t>(index)].number != 0;
}

QRect entryRect(const MonitorEntry &e) {
    return {e.left, e.top, e.right - e.left, e.bottom - e.top};
}

// The screen at the entry's place in the order when it still has the entry's
// area, else any screen with that area; null when the table is stale.
QScreen *screenFor(const MonitorTable &table, int index) {
    const QRect wanted = entryRect(table.entries[static_cast<std::size_t>(index)]);
    const QList<QScreen *> screens = QGuiApplication::screens();
    // filledEntry has already made index non-negative, so only the upper bound is checked here.
    // The screen's geometry is compared as well, because screens may have been added or reordered
    // since the table was built.
    if (index < screens.size() && screens.at(index)->geometry() == wanted) {
        return screens.at(index);
    }
    const auto match = std::find_if(screens.begin(), screens.end(),
                                    [&](const QScreen *s) { return s->geometry() == wanted; });
    return match != screens.end() ? *match : nullptr;
}

// A grab that was denied often comes back black rather than failing.
bool allBlack(const Raster &raster) {
    for (int y = 0; y < raster.height(); ++y) {
        const std::uint8_t *row = raster.row(y);
        const auto bytes = static_cast<std::ptrdiff_t>(raster.width()) * 3;
        // Any non-zero byte among the row's width*3 bytes ends the scan early.
        if (std::any_of(row, row + bytes, [](std::uint8_t v) { return v != 0; })) {
            return false;
        }
    }
    return true;
}

QImage grabX11(const MonitorTable &table, int index, std::string &why) {
    if (qGuiApp == nullptr) {
        why = "no display is open";
        return {};
    }
    QScreen *screen = screenFor(table, index);
    if (screen == nullptr) {
        why = "the display no longer has the monitor";
        return {};
    }
    // grabWindow(0) grabs the whole of that screen.
    QImage image = screen->grabWindow(0).toImage();
    if (image.isNull()) {
        why = "the display gave no picture";
    }
    return image;
}

QImage grabPortal(const MonitorTable &table, int index, const GrabSource &source,
                  std::string &why) {
    const PortalShot shot = takePortalScreenshot(source.portalBus, source.portalTimeout);
    if (shot.status != PortalStatus::Done) {
        why = portalFailureText(shot.status, shot.detail).toStdString();
        return {};
    }
    const std::optional<PixelRect> crop =
        monitorCropRect(table, index, shot.image.width(), shot.image.height());
    if (!crop) {
        why = QStringLiteral("the desktop portal's picture (%1 x %2) does not hold the monitor")
                  .arg(shot.image.width())
                  .arg(shot.image.height())
                  .toStdString();
        return {};
    }
    return shot.image.copy(crop->left, crop->top, crop->width, crop->height);
}

} // namespace

GrabSource defaultGrabSource() {
    GrabSource source;
    source.backend = screenshotBackend();
    return source;
}

int GrabMonitor(const MonitorTable &table, int index, Raster &out, const GrabSource &source,
                std::string &why) {
    // Cleared first so that a reason left over from an earlier call cannot appear on success.
    why.clear();
    if (!filledEntry(table, index)) {
        why = "no monitor " + std::to_string(index);
        return 1;
    }
    // The backend comes from source rather than from the environment, so a caller can force either
    // path.
    const QImage image = source.backend == ScreenshotBackend::Portal
                             ? grabPortal(table, index, source, why)
                             : grabX11(table, index, why);
    Raster raster = fromQImage(image);
    if (raster.empty()) {
        // Keeps the more specific reason that a grab function has already written.
        if (why.empty()) {
            why = "the picture could not be converted";
        }
        return 1;
    }
    if (allBlack(raster)) {
        why = "the picture came back all black, as a refused grab does";
        return 1;
    }
    out = std::move(raster);
    return 0;
}

int GrabMonitor(const MonitorTable &table, int index, Raster &out, const GrabSource &source) {
    std::string why;
    return GrabMonitor(table, index, out, source, why);
}

int GrabMonitor(const MonitorTable &table, int index, Raster &out) {
    return GrabMonitor(table, index, out, defaultGrabSource());
}

} // namespace r57::image
