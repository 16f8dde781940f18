/*
 * Turns recognised words into invisible PDF text operators and supplies the text layer's font
 * objects. pdfTextLayerOperators maps each word's corners from image pixels into the placement's
 * points and picks the quarter turn nearest its lower edge. It then sets a text matrix that
 * stretches the word's UTF-16 units, written as hexadecimal codes, over its box. With /DW 1000 and
 * font size 1, each code advances one text-space unit, and the ToUnicode CMap maps every code back
 * to itself.
 */
#include "output/pdf_text_layer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace r57::output {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Numbers in a content stream: three decimals, never the locale's decimal comma.
void appendNumber(std::string &out, double value) {
    // Non-finite values become 0 so that the stream never holds inf or nan. to_chars with a fixed
    // format ignores the locale.
    if (!std::isfinite(value)) {
        value = 0;
    }
    std::array<char, 32> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 3);
    out.append(text.data(), error == std::errc() ? end : text.data());
    out += ' ';
}

// UTF-8 to UTF-16 units of the plane; anything else (and malformed input) is U+FFFD.
std::u16string planeUnits(std::string_view utf8) {
    std::u16string units;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        int length = 1;
        char32_t value = lead;
        char32_t least = 0;
        // Only two- and three-byte leads decode; 0xC0 and 0xC1 could only start overlong forms.
        // `least` is the smallest value each length may carry, so an overlong form such as E0 80
        // 80 is rejected below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1FU;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0FU;
            least = 0x800;
        } else if (lead >= 0x80) {
            length = 0; // a continuation byte, or a character beyond the plane
        }
        bool valid = length > 0 && at + static_cast<std::size_t>(length) <= utf8.size();
        for (int i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(utf8[at + static_cast<std::size_t>(i)]);
            valid = (next & 0xC0U) == 0x80U;
            value = (value << 6U) | (next & 0x3FU);
        }
        // Surrogate values are refused because they would read as half of a pair. After a rejected
        // two- or three-byte lead only the lead is skipped, so each of its continuation bytes then
        // yields its own U+FFFD.
        if (!valid || value < least || (value >= 0xD800 && value <= 0xDFFF)) {
            units += u'\uFFFD';
            // Skip the rest of a four-byte character as one.
            std::size_t skip = 1;
            if (lead >= 0xF0 && lead <= 0xF4) {
                while (skip < 4 && at + skip < utf8.size() &&
                       (static_cast<unsigned char>(utf8[at + skip]) & 0xC0U) == 0x80U) {
                    ++skip;
                }
            }
            at += skip;
            continue;
        }
        units += static_cast<char16_t>(value);
        at += static_cast<std::size_t>(length);
    }
    return units;
}

void appendHexUnits(std::string &out, const std::u16string &units) {
    out += '<';
    for (const char16_t unit : units) {
        std::array<char, 8> text{};
        // Each unit becomes four uppercase hex digits, the two-byte Identity-H code; "é" gives
        // 00E9.
        std::snprintf(text.data(), text.size(), "%04X", static_cast<unsigned>(unit));
        out += text.data();
    }
    out += '>';
}

} // namespace

std::string pdfTextLayerOperators(const text::PlacedWords &words, int imageWidth, int imageHeight,
                                  const PdfPlacement &at) {
    // An empty image or placement draws nothing, which also keeps the scales below from dividing
    // by zero.
    if (imageWidth <= 0 || imageHeight <= 0 || at.width <= 0 || at.height <= 0) {
        return {};
    }
    const double scaleX = static_cast<double>(at.width) / imageWidth;
    const double scaleY = static_cast<double>(at.height) / imageHeight;
    const auto page = [&](const text::PointF &p) {
        // Image rows run down and page points run up, so pixel (0, 0) lands on the placement's top
        // left, at (at.x, at.y + at.height).
        return text::PointF{at.x + p.x * scaleX, at.y + at.height - p.y * scaleY};
    };
    std::string out;
    for (const text::PlacedWord &word : words) {
        const std::u16string units = planeUnits(word.text);
        if (units.empty()) {
            continue;
        }
        // The word runs along its box's lower edge, turned to the nearest quarter: text at
        // a slight slant is split into pieces by viewers that look for straight lines. It
        // fills the bounds of its corners.
        const text::PointF from = page(word.corners[3]);
        const text::PointF to = page(word.corners[2]);
        // The angle in quarter turns rounds to -2..2, and & 3 folds that into 0..3. An edge
        // pointing straight down (-pi/2, so -1) becomes 3.
        const int quarter =
            static_cast<int>(std::lround(std::atan2(to.y - from.y, to.x - from.x) / (kPi / 2))) & 3;
        double left = 1e300;
        double right = -1e300;
        double bottom = 1e300;
        double top = -1e300;
        for (const text::PointF &corner : word.corners) {
            const text::PointF p = page(corner);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
        const bool across = quarter == 0 || quarter == 2;
        const double length = across ? right - left : top - bottom;
        const double height = across ? top - bottom : right - left;
        if (length <= 0.01 || height <= 0.01) {
            continue; // a box without area
        }
        // The advance of one character and the way up, and where the text starts.
        const double count = static_cast<double>(units.size());
        const std::array<double, 4> cosines{1, 0, -1, 0};
        const std::array<double, 4> sines{0, 1, 0, -1};
        const double c = cosines.at(static_cast<std::size_t>(quarter));
        const double s = sines.at(static_cast<std::size_t>(quarter));
        const std::array<text::PointF, 4> starts{
            {{left, bottom}, {right, bottom}, {right, top}, {left, top}}};
        const text::PointF start = starts.at(static_cast<std::size_t>(quarter));
        // The matrix turns by the quarter and scales so that one glyph of width 1 advances
        // length/count, while its height spans the box. For "abc" lying flat in a 30 x 10 box this
        // gives 10 0 0 10 from the bottom left. For quarter 3 it gives 0 -10 10 0 from the top
        // left, with the text running down.
        const double advanceX = c * length / count;
        const double advanceY = s * length / count;
        const double upX = -s * height;
        const double upY = c * height;
        // The header comes only before the first drawable word, so a page without one gets an
        // empty string and no BT or ET.
        if (out.empty()) {
            out = std::string("BT\n3 Tr\n/") + kPdfTextFontResource + " 1 Tf\n";
        }
        for (const double value : {advanceX, advanceY, upX, upY, start.x, start.y}) {
            appendNumber(out, value);
        }
        out += "Tm ";
        // The appended space is one glyph beyond `count`, so it falls one advance past the box's
        // far edge.
        appendHexUnits(out, units + u' ');
        out += " Tj\n";
    }
    if (!out.empty()) {
        out += "ET\n";
    }
    return out;
}

const std::string &pdfTextToUnicodeCMap() {
    // The CMap is built on the first call and kept; C++ runs this static initialisation once, even
    // when threads reach it together.
    static const std::string cmap = [] {
        std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                           "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // A range may change the last byte only; at most 100 ranges a block.
        std::vector<unsigned> highs;
        // High bytes D8 to DF are skipped, leaving 248 of 256, which are written as blocks of 100,
        // 100 and 48 ranges.
        for (unsigned high = 0; high <= 0xFF; ++high) {
            if (high < 0xD8 || high > 0xDF) {
                highs.push_back(high);
            }
        }
        for (std::size_t first = 0; first < highs.size(); first += 100) {
            const std::size_t count = std::min<std::size_t>(100, highs.size() - first);
            text += std::to_string(count) + " beginbfrange\n";
            for (std::size_t i = first; i < first + count; ++i) {
                std::array<char, 40> line{};
                // Each range maps the codes hh00..hhFF onto the same values, so every code reads
                // back as its own UTF-16 unit.
                std::snprintf(line.data(), line.size(), "<%02X00> <%02XFF> <%02X00>\n", highs[i],
                              highs[i], highs[i]);
                text += line.data();
            }
            text += "endbfrange\n";
        }
        text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return text;
    }();
    return cmap;
}

std::string pdfTextType0Font(int cidFontObject, int toUnicodeObject) {
    return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + kPdfTextFontBaseName +
           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFontObject) +
           " 0 R] /ToUnicode " + std::to_string(toUnicodeObject) + " 0 R >>";
}

// /DW 1000 makes every code one em wide, the width the text matrix divides each box by.
std::string pdfTextCidFont(int descriptorObject) {
    return std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /") + kPdfTextFontBaseName +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           "/FontDescriptor " +
           std::to_string(descriptorObject) + " 0 R /DW 1000 /CIDToGIDMap /Identity >>";
}

std::string pdfTextFontDescriptor() {
    return std::string("<< /Type /FontDescriptor /FontName /") + kPdfTextFontBaseName +
           " /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 1000 /Descent -1 "
           "/CapHeight 1000 /StemV 80 >>";
}

} // namespace r57::output
