#pragma once
// Where the program shows a composed capture: the image window. r57cli has
// none. GUI thread.
#include "image/composition/compose_scan.h"

namespace r57::capture {

class ScanView {
public:
    virtual ~ScanView() = default;
    // Shows the composition, or the whitened board alone (kOpenDetectFailed).
    virtual void showScan(image::ComposedScan scan) = 0;
};

} // namespace r57::capture
