#pragma once
// The projector screenshot a capture lays under the handwriting. The program
// hides its windows and grabs the projector monitor; r57cli reads a file.
// Called on the GUI thread, between the board's checks and its capture
// command.
#include "raster/raster.h"

namespace r57::ports {

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Fills screenshot and returns true; false when the user declined or the
    // screenshot failed (the source has shown its own message where it has one).
    virtual bool CaptureProjectorDisplay(image::Raster &screenshot) = 0;
};

} // namespace r57::ports
