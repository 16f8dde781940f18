#pragma once
// The projector screenshot's hooks for the program: the main window, its
// marks and its messages, the image window's unsaved state and the grab of a
// monitor of the main window's table. GUI thread only.
#include "gui/screen/grab_monitor.h"
#include "gui/screen/projector_capture.h"

namespace r57::image {
class TfrmImg;
}

namespace r57::shell {

class TFormMain;

// `image` may be null (no unsaved image to ask about). Both must outlive
// the hooks.
image::ProjectorCaptureHooks projectorCaptureHooks(TFormMain &main, image::TfrmImg *image,
                                                   image::GrabSource source);
image::ProjectorCaptureHooks projectorCaptureHooks(TFormMain &main, image::TfrmImg *image);

// MsgFileNotSave, MsgCaptureErr and CaptureWait from the main window's settings.
image::ProjectorCaptureTexts projectorCaptureTexts(const TFormMain &main);

} // namespace r57::shell
