#pragma once
// One capture or feed as a front end asks for it. The program builds it from
// the main window's working values, r57cli from its arguments; the workflow
// copies the connection into the working values it runs on.
#include "capture/connection_rules.h"
#include "image/raster.h"
#include "ports/screen_source.h"

#include <functional>
#include <string>

namespace r57::capture {

// Where a capture's image goes once the board has delivered it.
struct CaptureOutput {
    // Loads folder + "GBImage.png", lays screenshot under it and shows or
    // writes the result: 0, or a negative error code (shown after "ERROR").
    // folder ends in "/". Required.
    std::function<int(const std::string &folder, image::Raster &screenshot)> OpenCapturedImage;
    // The board's page values call for the strip view (optional).
    std::function<void(bool)> setStripMode;
};

struct CaptureRequest {
    int ConnectMode = ConnectAutomatic; // 0 automatic, 1 USB, 2 network
    std::string BoardAddress;
    int BoardPort = DefaultBoardPort;
    int BoardPassword = 0;
    int MarkColourIndex = 0;
    // The projector screenshot; a capture needs one, a feed none.
    ports::ScreenSource *screenshot = nullptr;
    CaptureOutput output;
};

} // namespace r57::capture
