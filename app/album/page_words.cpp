/*
 * Reads and writes a page's words.json, and places its words over the page's composition through
 * the record's stored look.
 */
#include "album/page_words.h"

#include "album/album_folder.h"
#include "platform/system/atomic_file.h"
#include "text/word_placement.h"
#include "text/words_json.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace r57::album {

std::optional<text::ScreenshotText> readPageWords(const std::filesystem::path &album, int number) {
    // A file that is missing or cannot be opened gives nothing. Damaged text is judged by
    // screenshotTextFromJson.
    std::ifstream in(pageFolder(album, number) / kPageWordsFile, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string json{std::istreambuf_iterator<char>(in), {}};
    return text::screenshotTextFromJson(json);
}

bool writePageWords(const std::filesystem::path &album, int number,
                    const text::ScreenshotText &words) {
    const std::filesystem::path folder = pageFolder(album, number);
    std::error_code error;
    // Checked first, so words that arrive after the page's folder was removed give false.
    if (!std::filesystem::is_directory(folder, error)) {
        return false;
    }
    return !platform::replaceFileContents(folder / kPageWordsFile,
                                          text::screenshotTextJson(words).dump());
}

text::PlacedWords placedPageWords(const PageRecord &page, const text::ScreenshotText &words) {
    // Without a look there is no quad or position to map screenshot pixels through, so no words
    // are placed.
    if (!page.look) {
        return {};
    }
    return text::placeWords(words.words,
                            {words.width, words.height, page.look->quad, page.look->position});
}

} // namespace r57::album
