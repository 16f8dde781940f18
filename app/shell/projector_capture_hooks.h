#pragma once
// The projector screenshot's hooks for the program: the main window, its
// marks and its messages, the image window's unsaved state and the grab of a
// monitor of the main window's table. GUI thread only.
#include "gui/screen/grab_monitor.h"
#include "gui/screen/projector_capture.h"

namespace r57::image {
class ImageWindow;
}

namespace r57::shell {

class MainWindow;

// `image` may be null (no unsaved image to ask about). Both must outlive
// the hooks.
image::ProjectorCaptureHooks projectorCaptureHooks(MainWindow &main, image::ImageWindow *image,
                                                   image::GrabSource source);
image::ProjectorCaptureHooks projectorCaptureHooks(MainWindow &main, image::ImageWindow *image);

// MsgFileNotSave, MsgCaptureErr and CaptureWait from the main window's settings.
image::ProjectorCaptureTexts projectorCaptureTexts(const MainWindow &main);

} // namespace r57::shell
