#pragma once
// Where the program shows a composed capture: the image window. r57cli has
// none. GUI thread.
#include "image/composition/compose_scan.h"
#include "text/pending_text.h"

#include <filesystem>
#include <memory>

namespace r57::capture {

class ScanView {
public:
    virtual ~ScanView() = default;
    // Shows the composition, or the whitened board alone (kOpenDetectFailed).
    virtual void showScan(image::ComposedScan scan) = 0;
    // Right after showScan when the capture is also an album page: later
    // adjustments of the shown image go to that page.
    virtual void showingAlbumPage(const std::filesystem::path &album, int number) {
        static_cast<void>(album);
        static_cast<void>(number);
    }
    // Right after showScan when the capture was also saved automatically:
    // the shown image counts as saved under that name.
    virtual void showingSavedFile(const std::filesystem::path &file) { static_cast<void>(file); }
    // Right after showScan when the screenshot's text is being recognised: the view's PDF saves
    // take the words from it.
    virtual void showingText(const std::shared_ptr<text::PendingText> &text) {
        static_cast<void>(text);
    }
};

} // namespace r57::capture
