/*
 * Returns an album page's words for a PDF export. Words already kept in words.json are used first;
 * otherwise the page's screenshot is read and recognised, with recognition blocking until done or
 * until keepWaiting says stop. New words are written back to the page.
 */
#include "capture/export_page_text.h"

#include "album/album_folder.h"
#include "album/page_words.h"
#include "image/codecs/read_image_file.h"
#include "text/pending_text.h"

#include <memory>

namespace r57::capture {

ExportPageText exportPageText(const std::filesystem::path &album, const album::PageRecord &page,
                              const text::RecognitionSettings &settings,
                              const std::function<bool()> &keepWaiting) {
    ExportPageText result;
    result.words = album::readPageWords(album, page.number);
    // Words already kept, or no screenshot to recognise, end the lookup without recognition.
    if (result.words || page.screenshotFile.empty())
        return result;
    auto shot = std::make_shared<image::Raster>();
    // An unreadable screenshot yields no words and an empty problem.
    if (image::readImageFile(album::pageFolder(album, page.number) / page.screenshotFile, *shot)
            .status != image::ReadStatus::Ok)
        return result;
    const auto pending = text::PendingText::start(std::move(shot), settings);
    // Giving up returns no words and writes nothing.
    if (!pending->wait(keepWaiting))
        return result; // given up: the recognition is cancelled as it goes
    result.words = pending->text();
    // Writing the words back lets the next export read them without recognising again.
    if (result.words)
        album::writePageWords(album, page.number, *result.words);
    else
        result.problem = pending->result().message;
    return result;
}

} // namespace r57::capture
