#pragma once
// `r57software --open BOARD.png [--screenshot SHOT.png]`: shows a saved
// board scan in the image window as a capture would, the screenshot (or the
// live projector screen) under the handwriting. GUI thread only.
#include "shell/open_scan_request.h"

namespace r57::image {
class ImageWindow;
}

namespace r57::shell {

// Loads the screenshot (or grabs the screen) and opens the scan. Returns the
// image window's result (0 shown and composed); failures are also written to
// standard error.
int openScan(image::ImageWindow &window, const OpenScanRequest &request);

} // namespace r57::shell
