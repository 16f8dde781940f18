#pragma once
// The words recognised on a page's screenshot, kept in the page's folder as words.json (in
// screenshot pixels, text/words_json.h), so that an export or a later adjustment places them
// again without recognising again. Written when the recognition ends, which may be after the
// page was added; a page without the file has no text layer. Calling thread.
#include "album/album_page.h"
#include "text/recognised_word.h"

#include <filesystem>
#include <optional>

namespace r57::album {

inline constexpr const char *kPageWordsFile = "words.json";

// Nothing when the page has no words.json or it is damaged.
std::optional<text::ScreenshotText> readPageWords(const std::filesystem::path &album, int number);

// Replaces the page's words.json atomically; false when the page's folder is gone or the file
// could not be written.
bool writePageWords(const std::filesystem::path &album, int number,
                    const text::ScreenshotText &words);

// The words where the page's composition lays its screenshot, in pixels of the image a save of
// the page writes (the board image's size); none when the page has no composition.
text::PlacedWords placedPageWords(const PageRecord &page, const text::ScreenshotText &words);

} // namespace r57::album
