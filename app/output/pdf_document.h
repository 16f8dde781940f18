#pragma once
// A PDF of many pages, one image each, written while the pages come: each page's image, drawing
// and page objects go to the file when the page is added and nothing of the page stays in memory
// but its object numbers and offsets (and the last page's bookmark, whose successor is not known
// yet). commit() adds the page tree, the bookmarks, the document information and the cross
// reference table. Every page is laid out as the one-page writer lays it out (pdf_page.h). The
// file is written as a temporary file in the target's folder and renamed over the target by
// commit(); a writer destroyed without commit, or whose commit failed, leaves no file behind
// and an earlier target as it was. One thread at a time.
#include "output/atomic_file.h"
#include "raster/raster.h"
#include "text/recognised_word.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace r57::output {

struct PdfDocumentInfo {
    std::string title;    // UTF-8
    std::string author;   // UTF-8
    std::string creator;  // UTF-8, the program the pages come from, e.g. "R57 Software"
    std::string producer; // UTF-8; empty: the creator followed by this build's version
    // Written as D:YYYYMMDDHHmmSS+hh'mm' in the local time zone.
    std::chrono::system_clock::time_point created;
};

class PdfDocumentWriter {
public:
    // Creates the temporary file and writes the header; ok() tells whether that worked.
    PdfDocumentWriter(const std::filesystem::path &target, PdfDocumentInfo info);
    ~PdfDocumentWriter();
    PdfDocumentWriter(const PdfDocumentWriter &) = delete;
    PdfDocumentWriter &operator=(const PdfDocumentWriter &) = delete;

    // False after any failure (then nothing more is written and commit() fails).
    bool ok() const { return !m_failed; }
    // errno of the first failure of the file, else 0.
    int systemError() const { return m_file.error(); }

    // One page with `image` on it (filtered and deflated as deflateBandsFor says) and one
    // bookmark titled `bookmark` (UTF-8) that shows the whole page, and `words` (in the image's
    // pixels) as an invisible text layer (pdf_text_layer.h). False on failure, also for an
    // empty image.
    bool addPage(const image::Raster &image, const std::string &bookmark,
                 const text::PlacedWords &words = {});
    // The same with the image stream already made: 8-bit RGB rows of `width` pixels, PNG-filtered
    // and deflated into one zlib stream (deflateFilteredRows, or a simple PNG's image data),
    // which is written as it is.
    bool addDeflatedPage(int width, int height, const std::vector<unsigned char> &zlib,
                         const std::string &bookmark, const text::PlacedWords &words = {});
    int pageCount() const { return static_cast<int>(m_pages.size()); }

    // Writes the rest of the document and renames it over the target. False on failure, and
    // for a document without pages (which readers refuse); nothing is left once the writer is
    // destroyed.
    bool commit();

private:
    struct Bookmark {
        int object = 0;
        int page = 0;
        int previous = 0;
        std::string title; // as a PDF string
    };

    int reserveObject();
    bool put(std::string_view text);
    bool put(const void *bytes, std::size_t size);
    bool beginObject(int object);
    bool writeObject(int object, std::string_view body);
    bool writeBookmark(const Bookmark &bookmark, int next);
    bool writeTail();
    // The text layer's font, written with the first page that has words; its object number.
    int textFont();
    void fail() { m_failed = true; }

    AtomicFileSink m_file;
    PdfDocumentInfo m_info;
    std::uint64_t m_written = 0;
    // Offset of each object by number; 0 for number 0, which is never used.
    std::vector<std::uint64_t> m_offsets;
    std::vector<int> m_pages;
    int m_firstBookmark = 0;
    int m_textFont = 0;
    // Written once the next one's number is known, or by commit().
    std::optional<Bookmark> m_lastBookmark;
    bool m_failed = false;
    bool m_committed = false;
};

// `utf8` as a PDF text string: a literal string when every character is printable ASCII, else
// UTF-16BE with a byte order mark as a hexadecimal string. Malformed UTF-8 gives U+FFFD.
std::string pdfTextString(std::string_view utf8);

// `time` as a PDF date in the local time zone: D:YYYYMMDDHHmmSS+hh'mm'.
std::string pdfDate(std::chrono::system_clock::time_point time);

} // namespace r57::output
