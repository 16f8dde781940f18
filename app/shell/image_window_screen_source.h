#pragma once
// The projector screenshot of a capture, taken by the image window (which
// hides the main window and the marks for it). GUI thread only; the window
// outlives the source.
#include "image/ui/frm_img.h"
#include "ports/screen_source.h"

namespace r57::shell {

class ImageWindowScreenSource final : public ports::ScreenSource {
public:
    explicit ImageWindowScreenSource(image::TfrmImg &image) : m_image(image) {}

    bool CaptureProjectorDisplay(image::Raster &screenshot) override {
        if (!m_image.CaptureProjectorDisplay()) {
            return false;
        }
        screenshot = m_image.pendingScreenshot();
        return true;
    }

private:
    image::TfrmImg &m_image;
};

} // namespace r57::shell
