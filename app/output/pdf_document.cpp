/*
 * Writes a PDF 1.4 file object by object as pages arrive, and finishes it with the cross reference
 * table. The constructor numbers objects 1 to 4 (catalog, page tree, outline, information), but
 * only commit() writes them. Each page reserves further numbers through reserveObject. m_offsets
 * is indexed by object number and gets each object's byte offset when beginObject starts it. All
 * output goes through put, and after any failure every later put, page and commit fails. Pages are
 * added any number of times, then commit is called once with at least one page.
 */
#include "pdf_document.h"

#include "output/band_deflate.h"
#include "output/pdf_page.h"
#include "output/pdf_text_layer.h"
#include "platform/system/version.h"

#include <cstdio>
#include <ctime>

namespace r57::output {

namespace {

// Written by commit(), but numbered first so that every page can name its parent.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kOutline = 3;
constexpr int kInformation = 4;

// The comment's bytes above 127 tell file transfer programs that the file is binary.
constexpr std::string_view kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

// Cross reference offsets have ten digits.
constexpr std::uint64_t kLargestOffset = 9'999'999'999ULL;

std::string reference(int object) {
    return std::to_string(object) + " 0 R";
}

// The code point starting at `at`, which moves past it. A malformed or overlong sequence, a
// surrogate or a value beyond U+10FFFF gives U+FFFD for its first byte alone.
char32_t nextCodePoint(std::string_view text, std::size_t &at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // `at` must be below text.size(); the lead byte selects the sequence length and the smallest
    // value that length may encode.
    const unsigned lead = byte(at);
    int length = 0;
    char32_t least = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // C0, C1 and F5 .. FF, like a stray continuation byte, match no branch and leave length 0, so
    // they are invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        value = lead & 0x07;
    }
    bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        const unsigned next = byte(at + static_cast<std::size_t>(i));
        valid = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3F);
    }
    // Only one byte is consumed on failure, so each continuation byte after it is then read as a
    // lead and also becomes U+FFFD; the overlong E0 80 80 gives three of them.
    if (!valid || value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(length);
    return value;
}

void appendHex16(std::string &out, unsigned unit) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", unit & 0xFFFF);
    out += text;
}

} // namespace

std::string pdfTextString(std::string_view utf8) {
    // Printable ASCII, including the empty string, becomes a literal such as (a\(b\)) with only
    // parentheses and backslashes escaped. Anything else becomes UTF-16BE hex after the FEFF byte
    // order mark.
    bool plain = true;
    for (const char c : utf8) {
        plain = plain && c >= 0x20 && c <= 0x7E;
    }
    std::string out;
    if (plain) {
        out += '(';
        for (const char c : utf8) {
            if (c == '(' || c == ')' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += ')';
        return out;
    }
    out = "<FEFF";
    // Example: é, the bytes C3 A9, decodes to U+00E9 and gives <FEFF00E9>; a line feed also forces
    // this form and is written as 000A.
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, at);
        // Code points above U+FFFF become surrogate pairs. U+1F600 minus 0x10000 is 0xF600; its
        // top ten bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
        if (c >= 0x10000) {
            appendHex16(out, 0xD800 + ((c - 0x10000) >> 10));
            appendHex16(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendHex16(out, c);
        }
    }
    out += '>';
    return out;
}

std::string pdfDate(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    // The time zone may have changed since the last conversion (localtime_r need not look).
    ::tzset();
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        // pdfTextString writes this empty result as ().
        return {};
    }
    // tm_gmtoff is in seconds east of UTC; -19800 seconds is -330 minutes and prints as -05'30'.
    const long offset = local.tm_gmtoff / 60;
    const long minutes = offset < 0 ? -offset : offset;
    char text[128];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

PdfDocumentWriter::PdfDocumentWriter(const std::filesystem::path &target, PdfDocumentInfo info)
    : m_file(target), m_info(std::move(info)), m_offsets(kInformation + 1, 0) {
    if (!m_file.ok() || !put(kHeader)) {
        fail();
    }
}

PdfDocumentWriter::~PdfDocumentWriter() = default;

int PdfDocumentWriter::reserveObject() {
    m_offsets.push_back(0);
    return static_cast<int>(m_offsets.size()) - 1;
}

bool PdfDocumentWriter::put(const void *bytes, std::size_t size) {
    if (m_failed || !m_file.write(bytes, size)) {
        fail();
        return false;
    }
    m_written += size;
    return true;
}

bool PdfDocumentWriter::put(std::string_view text) {
    return put(text.data(), text.size());
}

bool PdfDocumentWriter::beginObject(int object) {
    m_offsets[static_cast<std::size_t>(object)] = m_written;
    return put(std::to_string(object) + " 0 obj\n");
}

bool PdfDocumentWriter::writeObject(int object, std::string_view body) {
    return beginObject(object) && put(body) && put("\nendobj\n");
}

bool PdfDocumentWriter::addPage(const image::Raster &image, const std::string &bookmark,
                                const text::PlacedWords &words) {
    std::vector<unsigned char> zlib;
    // The image is deflated here in the bands deflateBandsFor chooses; a deflate failure also
    // marks the writer failed.
    if (m_failed || image.empty() || !deflateFilteredRows(image, deflateBandsFor(image), zlib)) {
        fail();
        return false;
    }
    return addDeflatedPage(image.width(), image.height(), zlib, bookmark, words);
}

bool PdfDocumentWriter::addDeflatedPage(int width, int height,
                                        const std::vector<unsigned char> &zlib,
                                        const std::string &bookmark,
                                        const text::PlacedWords &words) {
    // No page may be added after commit(); every refusal also marks the whole document failed.
    if (m_failed || m_committed || width <= 0 || height <= 0 || zlib.empty()) {
        fail();
        return false;
    }
    // Reserved in this order for every page, e.g. 5 to 8 for the first page. A text font reserves
    // four more numbers the first time it is needed.
    const int imageObject = reserveObject();
    const int drawingObject = reserveObject();
    const int pageObject = reserveObject();
    const int bookmarkObject = reserveObject();

    std::string image = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                        " /Height " + std::to_string(height) +
                        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                        "/DecodeParms <<";
    // These entries must describe how the rows in `zlib` were filtered before deflating.
    for (const PdfNumberEntry &entry : pdfImageDecodeParms(width)) {
        image += " /" + std::string(entry.key) + ' ' + std::to_string(entry.value);
    }
    image += " >> /Length " + std::to_string(zlib.size()) + " >>\nstream\n";

    // Too short to gain anything from compression.
    const PdfPlacement at = pdfPlacement(width, height);
    // An image fills the unit square in its own space, so the cm matrix scales it to the
    // placement's width and height and moves it to x, y before /X1 Do paints it.
    std::string drawing = "q\n" + std::to_string(at.width) + " 0 0 " + std::to_string(at.height) +
                          ' ' + std::to_string(at.x) + ' ' + std::to_string(at.y) +
                          " cm\n/X1 Do\nQ";
    const std::string textLayer = pdfTextLayerOperators(words, width, height, at);
    std::string fonts;
    if (!textLayer.empty()) {
        const int font = textFont();
        if (font == 0) {
            return false;
        }
        drawing += '\n' + textLayer;
        fonts = std::string(" /Font << /") + kPdfTextFontResource + ' ' + reference(font) + " >>";
    }

    // /Font and /Text appear in the resources only when this page has a text layer.
    const std::string page = "<< /Type /Page /Parent " + reference(kPageTree) + " /MediaBox [0 0 " +
                             std::to_string(kPdfPageWidth) + ' ' + std::to_string(kPdfPageHeight) +
                             "] /Resources << /XObject << /X1 " + reference(imageObject) + " >>" +
                             fonts + " /ProcSet [/PDF /ImageC" + (fonts.empty() ? "" : " /Text") +
                             "] >> /Contents " + reference(drawingObject) + " >>";

    if (!beginObject(imageObject) || !put(image) || !put(zlib.data(), zlib.size()) ||
        !put("\nendstream\nendobj\n") ||
        !writeObject(drawingObject, "<< /Length " + std::to_string(drawing.size()) +
                                        " >>\nstream\n" + drawing + "\nendstream") ||
        !writeObject(pageObject, page)) {
        return false;
    }
    // A bookmark is written only once its successor is known. This page's bookmark is held until
    // the next page or writeTail, and the one held until now is written here with /Next pointing
    // to this page's bookmark.
    Bookmark added{bookmarkObject, pageObject, m_lastBookmark ? m_lastBookmark->object : 0,
                   pdfTextString(bookmark)};
    if (m_lastBookmark && !writeBookmark(*m_lastBookmark, bookmarkObject)) {
        return false;
    }
    if (m_firstBookmark == 0) {
        m_firstBookmark = bookmarkObject;
    }
    m_lastBookmark = std::move(added);
    m_pages.push_back(pageObject);
    return true;
}

int PdfDocumentWriter::textFont() {
    // The document has one font: its four objects are written on first use, and later pages reuse
    // its number.
    if (m_textFont != 0) {
        return m_textFont;
    }
    const int font = reserveObject();
    const int cidFont = reserveObject();
    const int descriptor = reserveObject();
    const int toUnicode = reserveObject();
    const std::string &cmap = pdfTextToUnicodeCMap();
    if (!writeObject(font, pdfTextType0Font(cidFont, toUnicode)) ||
        !writeObject(cidFont, pdfTextCidFont(descriptor)) ||
        !writeObject(descriptor, pdfTextFontDescriptor()) ||
        !writeObject(toUnicode, "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" +
                                    cmap + "endstream")) {
        return 0;
    }
    m_textFont = font;
    return font;
}

bool PdfDocumentWriter::writeBookmark(const Bookmark &bookmark, int next) {
    std::string body = "<< /Title " + bookmark.title + " /Parent " + reference(kOutline);
    if (bookmark.previous != 0) {
        body += " /Prev " + reference(bookmark.previous);
    }
    if (next != 0) {
        body += " /Next " + reference(next);
    }
    body += " /Dest [" + reference(bookmark.page) + " /Fit] >>";
    return writeObject(bookmark.object, body);
}

bool PdfDocumentWriter::writeTail() {
    // commit() has checked that there is a page, so m_lastBookmark is set; it is the only bookmark
    // without /Next.
    if (!writeBookmark(*m_lastBookmark, 0)) {
        return false;
    }
    const std::string count = std::to_string(m_pages.size());
    if (!beginObject(kPageTree) || !put("<< /Type /Pages /Kids [")) {
        return false;
    }
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (!put((i == 0 ? "" : " ") + reference(m_pages[i]))) {
            return false;
        }
    }
    if (!put("] /Count " + count + " >>\nendobj\n")) {
        return false;
    }

    // Without an explicit producer, the creator is used, followed by the file version when there
    // is one.
    std::string producer = m_info.producer;
    if (producer.empty()) {
        const std::string version = platform::fileVersionText();
        producer = version.empty() ? m_info.creator : m_info.creator + ' ' + version;
    }
    if (!writeObject(kOutline, "<< /Type /Outlines /First " + reference(m_firstBookmark) +
                                   " /Last " + reference(m_lastBookmark->object) + " /Count " +
                                   count + " >>") ||
        !writeObject(kInformation, "<< /Title " + pdfTextString(m_info.title) + " /Author " +
                                       pdfTextString(m_info.author) + " /Creator " +
                                       pdfTextString(m_info.creator) + " /Producer " +
                                       pdfTextString(producer) + " /CreationDate " +
                                       pdfTextString(pdfDate(m_info.created)) + " >>") ||
        !writeObject(kCatalog, "<< /Type /Catalog /Pages " + reference(kPageTree) + " /Outlines " +
                                   reference(kOutline) + " /PageMode /UseOutlines >>")) {
        return false;
    }

    // Entries of exactly 20 bytes, the end of line included.
    const std::uint64_t table = m_written;
    // Entry 0 heads the free list with generation 65535. Each entry is ten digits, a space, five
    // digits, a space, one letter and \r\n.
    if (!put("xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f\r\n")) {
        return false;
    }
    for (std::size_t object = 1; object < m_offsets.size(); ++object) {
        // An offset with more than ten digits does not fit its field, so the file is refused.
        if (m_offsets[object] > kLargestOffset) {
            fail();
            return false;
        }
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n\r\n",
                      static_cast<unsigned long long>(m_offsets[object]));
        if (!put(entry)) {
            return false;
        }
    }
    return put("trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " +
               reference(kCatalog) + " /Info " + reference(kInformation) + " >>\nstartxref\n" +
               std::to_string(table) + "\n%%EOF\n");
}

bool PdfDocumentWriter::commit() {
    if (m_failed || m_committed || m_pages.empty()) {
        fail();
        return false;
    }
    // Set before the tail is written, so a second commit() and any later page are refused even
    // when the tail fails.
    m_committed = true;
    if (!writeTail() || !m_file.commit()) {
        fail();
        return false;
    }
    return true;
}

} // namespace r57::output
