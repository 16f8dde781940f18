#pragma once
// The words of an album page for a PDF export, the same for the program and r57cli: those the
// page kept in words.json, else its screenshot recognised now (and kept for the next time).
// Calling thread; the recognition runs on a thread of its own while `keepWaiting` is asked.
#include "album/album_page.h"
#include "text/text_recognition.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace r57::capture {

struct ExportPageText {
    std::optional<text::ScreenshotText> words;
    std::string problem; // why a page that was recognised has no words (a missing language)
};

// `keepWaiting` is asked about every 50 ms while the page is recognised; false gives up (no
// words). A page without a screenshot has none.
ExportPageText exportPageText(const std::filesystem::path &album, const album::PageRecord &page,
                              const text::RecognitionSettings &settings,
                              const std::function<bool()> &keepWaiting = {});

} // namespace r57::capture
