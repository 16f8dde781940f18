#include "shell/open_scan.h"

#include "image/read_image_file.h"
#include "image/ui/frm_img.h"

#include <cstdio>

namespace r57::shell {

int openScan(image::TfrmImg &window, const OpenScanRequest &request) {
    if (!request.screenshot.empty()) {
        image::Raster screenshot;
        const image::ReadResult read = image::readImageFile(request.screenshot, screenshot);
        if (read.status != image::ReadStatus::Ok) {
            std::fprintf(stderr, "%s: %s\n", request.screenshot.c_str(), read.message.c_str());
            return -1;
        }
        window.setScreenshot(std::move(screenshot));
    } else if (!window.CaptureProjectorDisplay()) {
        std::fprintf(stderr, "the projector screen could not be taken\n");
        return -1;
    }
    const int result = window.openBoardFile(request.board);
    if (result != 0)
        std::fprintf(stderr, "%s: the scan could not be shown (%d)\n", request.board.c_str(),
                     result);
    return result;
}

} // namespace r57::shell
