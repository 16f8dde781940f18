/*
 * Shows a saved board scan in the image window. It checks that the board file opens, then places
 * either a screenshot read from a file or a live projector grab under it, and finally hands the
 * board to the window. Each early failure prints one line to standard error and returns nonzero.
 */
#include "shell/open_scan.h"

#include "gui/image/image_window.h"
#include "image/codecs/read_image_file.h"
#include "image/composition/load_board_image.h"

#include <cstdio>
#include <fstream>

namespace r57::shell {

int openScan(image::ImageWindow &window, const OpenScanRequest &request) {
    // Before any question about the shown image or any grab of the screen.
    if (!std::ifstream(request.board, std::ios::binary)) {
        std::fprintf(stderr, "%s: cannot be read\n", request.board.c_str());
        return image::kLoadFailed;
    }
    if (!request.screenshot.empty()) {
        // The live grab asks this itself.
        if (!window.mayReplaceImage()) {
            std::fprintf(stderr, "%s: the shown image is kept\n", request.board.c_str());
            // A refusal to replace the shown image, or an unreadable screenshot, returns -1.
            return -1;
        }
        image::Raster screenshot;
        const image::ReadResult read = image::readImageFile(request.screenshot, screenshot);
        if (read.status != image::ReadStatus::Ok) {
            std::fprintf(stderr, "%s: %s\n", request.screenshot.c_str(), read.message.c_str());
            return -1;
        }
        // Reached only when the user allowed the replacement and the file read succeeded.
        window.setScreenshot(std::move(screenshot));
    } else if (!window.CaptureProjectorDisplay()) {
        std::fprintf(stderr, "the projector screen could not be taken\n");
        return -1;
    }
    // Any nonzero result from the window is passed back unchanged after it is printed.
    const int result = window.openBoardFile(request.board);
    if (result != 0)
        std::fprintf(stderr, "%s: the scan could not be shown (%d)\n", request.board.c_str(),
                     result);
    return result;
}

} // namespace r57::shell
