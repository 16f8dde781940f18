/*
 * Builds the projector capture's callbacks from the main window and the optional image window.
 * Questions and messages go through the main window, marks through its working values, and the
 * grab through its monitor table. The lambdas keep main by reference and image by pointer, so both
 * must outlive the hooks. One window hider is shared by every copy of the hooks, so a restore
 * through any copy undoes a hide made through another.
 */
#include "projector_capture_hooks.h"

#include "gui/image/image_window.h"
#include "shell/main_window.h"
#include "shell/projector_window_hider.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace r57::shell {

image::ProjectorCaptureHooks projectorCaptureHooks(MainWindow &main, image::ImageWindow *image,
                                                   image::GrabSource source) {
    image::ProjectorCaptureHooks hooks;
    hooks.imageUnsaved = [image] {
        // A null or hidden image window counts as having nothing unsaved.
        return image != nullptr && image->isVisible() && image->imageUnsaved();
    };
    hooks.askYesNo = [&main](const std::string &question) { return main.askYesNo(question); };
    hooks.showMessage = [&main](const std::string &message) { main.showMessage(message); };
    hooks.marksShown = [&main] { return main.values().MarksShown; };
    hooks.toggleMarks = [&main] { main.ToggleMarks(); };
    hooks.enableMarkClicks = [&main](bool enabled) { main.values().MarkClicksEnabled = enabled; };
    hooks.mainWindowPlace = [&main] { return image::WindowPlace{main.x(), main.y()}; };
    hooks.moveMainWindow = [&main](image::WindowPlace place) { main.move(place.left, place.top); };
    hooks.showMainWindow = [&main](bool visible) { main.setVisible(visible); };
    hooks.showOtherWindows = [&main, hider = std::make_shared<ProjectorWindowHider>()](
                                 int monitorIndex, bool visible) {
        if (visible) {
            hider->restore();
            return;
        }
        const image::MonitorTable &table = main.monitorTable();
        // An index outside the table hides nothing rather than reading past the entries.
        if (monitorIndex < 0 || monitorIndex >= image::MonitorTableCapacity) {
            return;
        }
        const image::MonitorEntry &entry = table.entries[static_cast<std::size_t>(monitorIndex)];
        // An entry whose number is 0 hides nothing.
        if (entry.number != 0) {
            hider->hide(
                QRect(QPoint(entry.left, entry.top), QPoint(entry.right - 1, entry.bottom - 1)));
        }
    };
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    hooks.waitWithMessages = [&main](int milliseconds) { main.WaitWithMessages(milliseconds); };
    // The grab source is moved into the lambda once and reused for every grab.
    hooks.grabMonitor = [&main, source = std::move(source)](int index, image::Raster &out) {
        std::string why;
        // A nonzero result is a failure and is returned to the capture code unchanged after the
        // reason is printed.
        const int failed = image::GrabMonitor(main.monitorTable(), index, out, source, why);
        // The message box says only that it failed; the terminal says why.
        if (failed != 0) {
            std::fprintf(stderr, "r57software: the projector screenshot failed: %s\n", why.c_str());
        }
        return failed;
    };
    return hooks;
}

image::ProjectorCaptureHooks projectorCaptureHooks(MainWindow &main, image::ImageWindow *image) {
    return projectorCaptureHooks(main, image, image::defaultGrabSource());
}

image::ProjectorCaptureTexts projectorCaptureTexts(const MainWindow &main) {
    const config::IniSettings &settings = main.settings();
    // The three texts fill the struct's members in their declaration order.
    return {settings.MsgFileNotSave, settings.MsgCaptureErr, settings.CaptureWait};
}

} // namespace r57::shell
