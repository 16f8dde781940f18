#pragma once
// `r57software --open BOARD.png [--screenshot SHOT.png]`: shows a saved
// board scan in the image window as a capture would, the screenshot (or the
// live projector screen) under the handwriting. GUI thread only.
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace r57::image {
class TfrmImg;
}

namespace r57::shell {

struct OpenScanRequest {
    std::filesystem::path board;
    std::filesystem::path screenshot; // empty: grab the projector screen
};

// The request from the program's arguments; nothing when --open is absent.
// A bad command line prints the reason and usage and sets `exitCode`.
std::optional<OpenScanRequest> parseOpenScan(const QStringList &arguments, int &exitCode);

// Loads the screenshot (or grabs the screen) and opens the scan. Returns the
// image window's result (0 shown and composed); failures are also written to
// standard error.
int openScan(image::TfrmImg &window, const OpenScanRequest &request);

} // namespace r57::shell
