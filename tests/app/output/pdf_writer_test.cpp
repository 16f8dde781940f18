/*
 * Tests the one-page PDF writer by reading its files back with a small parser of its own. The
 * parser inflates every stream with zlib, undoes the PNG row filters, and finds the MediaBox, the
 * image size and the drawing call by searching the text. Other tests cover progress reporting,
 * cancelling, error messages, a failed write under a lowered file size limit, bands deflated apart
 * that must join into one zlib stream, and PNG image data passed straight into the PDF. Most tests
 * end by comparing TempFolder's names, which shows no temporary file was left behind.
 */
#include "output/pdf_writer.h"

#include "image/codecs/read_image_file.h"
#include "output/band_deflate.h"
#include "output/raster_writer.h"

#include "decoders.h"
#include "failure_injection.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace r57::output {
namespace {

using r57::testing::TempFolder;

// Inflates one complete zlib stream in 64 KiB rounds. Anything that does not end in Z_STREAM_END
// gives nullopt: cut-off or empty input stops with Z_BUF_ERROR, and a wrong Adler-32 checksum
// stops with Z_DATA_ERROR. Bytes after the end of the stream are left unread.
std::optional<std::string> inflate(const std::string &compressed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return std::nullopt;
    }
    std::string out;
    // zlib's next_in is not const. inflate only reads through it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = ::inflate(&z, Z_NO_FLUSH);
        // Keeps what each round produced, including the final partial round that returned
        // Z_STREAM_END.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

// Undoes PNG row filters (PDF /Predictor 15) on 3-byte pixels.
std::optional<std::string> unfilterRows(const std::string &data, int width, int height) {
    // Each row is one filter byte followed by 3·width bytes. For 64 × 40, that means 193 · 40 =
    // 7720 bytes in and 7680 out, and any other input size gives nullopt.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    if (data.size() != (rowBytes + 1) * static_cast<std::size_t>(height)) {
        return std::nullopt;
    }
    std::string out(rowBytes * static_cast<std::size_t>(height), '\0');
    // Predictions read bytes that are already unfiltered, so rows must be handled top down and
    // bytes left to right.
    const auto at = [&](std::size_t row, std::size_t i) -> int {
        return static_cast<unsigned char>(out[row * rowBytes + i]);
    };
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const int filter = static_cast<unsigned char>(data[y * (rowBytes + 1)]);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int raw = static_cast<unsigned char>(data[y * (rowBytes + 1) + 1 + i]);
            // a is the same channel one pixel to the left, b the byte above, and c the byte
            // above-left. Each is 0 outside the image.
            const int a = i >= 3 ? at(y, i - 3) : 0;
            const int b = y > 0 ? at(y - 1, i) : 0;
            const int c = i >= 3 && y > 0 ? at(y - 1, i - 3) : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // Integer division floors the average, as the PNG average filter does.
                predicted = (a + b) / 2;
                break;
            case 4: {
                // Paeth picks whichever of a, b, c is closest to a + b − c; ties go to a, then b.
                // For a = 10, b = 20, c = 15: p = 15, pa = 5, pb = 5, pc = 0, so c wins.
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            // Filter bytes above 4 are not PNG filters, so the data is rejected.
            default:
                return std::nullopt;
            }
            // The sum wraps modulo 256: raw 250 plus predicted 10 gives 4.
            out[y * rowBytes + i] = static_cast<char>((raw + predicted) & 0xff);
        }
    }
    return out;
}

// What the tests read back from a produced file: every stream inflated
// (all are compressed), the image's size and where the page draws it.
struct ParsedPdf {
    // Each stream inflated, or "<not deflated>" when it isn't zlib data.
    std::vector<std::string> streams;
    int imageWidth = 0;
    int imageHeight = 0;
    std::string mediaBox;
    // The placement from the last stream that holds a drawing call.
    std::optional<PdfPlacement> drawn;
    // The last inflated stream over 500 bytes that is not a drawing call, taken to be the image.
    std::string imageData;
};

// The number after `key` in `text`, or 0.
int numberAfter(const std::string &text, const std::string &key) {
    // Uses only the first occurrence of key. atoi gives 0 when no digits follow.
    const std::size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size());
}

// The placement from the page's "q W 0 0 H X Y cm /X1 Do Q" drawing call.
std::optional<PdfPlacement> drawCall(const std::string &content) {
    // Reads the six matrix numbers and the operator after the first "q\n". A matrix with skew or
    // rotation (b or c not 0) is refused. For "q\n780 0 0 585 31 5 cm", the result is {x 31, y 5,
    // width 780, height 585}, with fractions cut off by the int casts.
    const std::size_t at = content.find("q\n");
    if (at == std::string::npos || content.find("/X1 Do") == std::string::npos) {
        return std::nullopt;
    }
    double w = 0, b = 0, c = 0, h = 0, x = 0, y = 0;
    // With %2s, sscanf reads at most two characters, leaving room for the terminating zero.
    char op[3] = {};
    if (std::sscanf(content.c_str() + at + 2, "%lf %lf %lf %lf %lf %lf %2s", &w, &b, &c, &h, &x, &y,
                    op) != 7 ||
        std::string(op) != "cm" || b != 0 || c != 0) {
        return std::nullopt;
    }
    return PdfPlacement{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                        static_cast<int>(h)};
}

ParsedPdf parsePdf(const std::filesystem::path &file) {
    const auto raw = test::readBytes(file);
    const std::string text(raw.begin(), raw.end());
    ParsedPdf pdf;
    const std::size_t box = text.find("/MediaBox [ ");
    if (box != std::string::npos) {
        // 12 is the length of "/MediaBox [ ", so the substring is the numbers up to " ]".
        pdf.mediaBox = text.substr(box + 12, text.find(" ]", box) - box - 12);
    }
    pdf.imageWidth = numberAfter(text, "/Width ");
    pdf.imageHeight = numberAfter(text, "/Height ");
    std::size_t at = 0;
    // Finds every "stream" keyword. The one ending "endstream" is skipped by the check that
    // follows.
    while ((at = text.find("stream", at)) != std::string::npos) {
        std::size_t begin = at + 6;
        if (at >= 3 && text.compare(at - 3, 3, "end") == 0) {
            at = begin;
            continue;
        }
        // The data starts after the end of line that follows "stream": two bytes for CR LF,
        // otherwise one.
        begin += text[begin] == '\r' ? 2 : 1;
        const std::size_t end = text.find("endstream", begin);
        if (end == std::string::npos) {
            break;
        }
        const auto inflated = inflate(text.substr(begin, end - begin));
        pdf.streams.push_back(inflated ? *inflated : std::string("<not deflated>"));
        // A content stream with a drawing call sets drawn. Later matches overwrite earlier ones.
        if (inflated && drawCall(*inflated)) {
            pdf.drawn = drawCall(*inflated);
        } else if (inflated && inflated->size() > 500) {
            pdf.imageData = *inflated;
        }
        // 9 is the length of "endstream", so the search resumes after it.
        at = end + 9;
    }
    return pdf;
}

struct PlacementCase {
    int width;
    int height;
    PdfPlacement expected;
};

class PdfPlacementCases : public ::testing::TestWithParam<PlacementCase> {};

// Checks pdfPlacement's numbers and that the page written from a solid image draws it at exactly
// that placement, with every stream deflated.
TEST_P(PdfPlacementCases, ProducedPageDrawsTheImageThere) {
    const PlacementCase &c = GetParam();
    const PdfPlacement p = pdfPlacement(c.width, c.height);
    EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height),
              std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height));

    TempFolder folder;
    const auto file = folder.path() / "page.pdf";
    const image::Raster source(c.width, c.height, {200, 120, 40});
    ASSERT_EQ(WritePdfFile(file, source), kWriteOk);
    const ParsedPdf pdf = parsePdf(file);
    EXPECT_EQ(pdf.imageWidth, c.width);
    EXPECT_EQ(pdf.imageHeight, c.height);
    ASSERT_TRUE(pdf.drawn);
    EXPECT_EQ(std::tie(pdf.drawn->x, pdf.drawn->y, pdf.drawn->width, pdf.drawn->height),
              std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height));
    for (const std::string &stream : pdf.streams) {
        EXPECT_NE(stream, "<not deflated>");
    }
}

// The aspect ratio is kept: 2000 × 1500 is drawn 780 × 585, still 4:3. A 1 × 1 image becomes a 595
// × 595 square that is 595 points high.
INSTANTIATE_TEST_SUITE_P(Sizes, PdfPlacementCases,
                         ::testing::Values(PlacementCase{2000, 1500, {31, 5, 780, 585}},
                                           PlacementCase{400, 300, {25, 0, 792, 594}},
                                           PlacementCase{1000, 2000, {276, 7, 290, 580}},
                                           PlacementCase{1, 1, {123, 0, 595, 595}}));

TEST(PdfWriter, PageIsA4LandscapeAndHoldsThePixels) {
    TempFolder folder;
    const auto file = folder.path() / "page.pdf";
    const image::Raster source = r57::testing::gradientPattern(64, 40);
    ASSERT_EQ(WritePdfFile(file, source), kWriteOk);
    const ParsedPdf pdf = parsePdf(file);
    // Only the first 8 characters are compared, so the width's decimals do not matter.
    EXPECT_EQ(pdf.mediaBox.substr(0, 8), "0 0 841.");
    // The image stream holds PNG-filtered rows, declared as such.
    const std::string text = [&] {
        const auto raw = test::readBytes(file);
        return std::string(raw.begin(), raw.end());
    }();
    // /Predictor 15 with /Columns 64 declares PNG-filtered rows 64 pixels wide, matching what
    // unfilterRows undoes.
    EXPECT_NE(text.find("/Predictor 15"), std::string::npos);
    EXPECT_NE(text.find("/Columns 64"), std::string::npos);
    const auto pixels = unfilterRows(pdf.imageData, 64, 40);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->size(), source.byteSize());
    EXPECT_TRUE(
        std::equal(pixels->begin(), pixels->end(), reinterpret_cast<const char *>(source.data())));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"page.pdf"});
}

// The callback is called once per row, with done counting up to total: 1 to 5 for a 5-row image.
TEST(PdfWriter, ProgressReportsEveryRow) {
    TempFolder folder;
    std::vector<int> rows;
    PdfCallbacks callbacks;
    callbacks.progress = [&](int done, int total) {
        EXPECT_EQ(total, 5);
        rows.push_back(done);
        return true;
    };
    ASSERT_EQ(WritePdfFile(folder.path() / "p.pdf", image::Raster(9, 5), callbacks), kWriteOk);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(PdfWriter, CancelWritesNothingAndKeepsTheEarlierFile) {
    for (int cancelAfter : {1, 3}) {
        SCOPED_TRACE(cancelAfter);
        TempFolder folder;
        const auto fresh = folder.path() / "fresh.pdf";
        const auto earlier = folder.path() / "earlier.pdf";
        std::ofstream(earlier) << "earlier contents";
        PdfCallbacks callbacks;
        // Returning false cancels. With cancelAfter 1 the first report cancels, and with 3 the
        // third does.
        callbacks.progress = [&](int done, int) { return done < cancelAfter; };
        bool errorShown = false;
        callbacks.error = [&](const std::string &) { errorShown = true; };
        // A cancelled write still returns kWriteOk and shows no error. Neither the fresh file nor
        // a temporary file remains, and the earlier file keeps its contents.
        EXPECT_EQ(WritePdfFile(fresh, image::Raster(20, 10), callbacks), kWriteOk);
        EXPECT_EQ(WritePdfFile(earlier, image::Raster(20, 10), callbacks), kWriteOk);
        EXPECT_FALSE(errorShown);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"earlier.pdf"});
        EXPECT_TRUE(test::holds(earlier, "earlier contents"));
    }
}

TEST(PdfWriter, UnwritableFolderReportsTheErrorAndFails) {
    TempFolder folder;
    std::vector<std::string> messages;
    PdfCallbacks callbacks;
    callbacks.error = [&](const std::string &message) { messages.push_back(message); };
    EXPECT_EQ(WritePdfFile(folder.path() / "missing" / "p.pdf", image::Raster(4, 4), callbacks),
              kWriteFailed);
    // The message text is compared whole, trailing newline included.
    EXPECT_EQ(messages, std::vector<std::string>{"ERROR: error_no=1017, detail_no=2\n"});
    // An empty raster fails as well. The messages are not checked again after this call.
    EXPECT_EQ(WritePdfFile(folder.path() / "p.pdf", image::Raster(), callbacks), kWriteFailed);
    EXPECT_TRUE(folder.names().empty());
}

TEST(PdfWriter, FailedWriteKeepsTheEarlierFile) {
    TempFolder folder;
    const auto file = folder.path() / "board.pdf";
    std::ofstream(file) << "earlier contents";
    std::vector<std::string> messages;
    PdfCallbacks callbacks;
    callbacks.error = [&](const std::string &message) { messages.push_back(message); };
    const image::Raster source = r57::testing::noise(300, 200, 11);
    {
        // 16 KiB is far below the noise image's 180,000 raw bytes, so the write hits EFBIG.
        // Closing the block restores the limit before the folder is checked.
        test::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(WritePdfFile(file, source, callbacks), kWriteFailed);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"ERROR: error_no=1016, detail_no=27\n"});
    EXPECT_EQ(folder.names(), std::vector<std::string>{"board.pdf"});
    EXPECT_TRUE(test::holds(file, "earlier contents"));
}

// The raster's bytes as a string, in the same layout unfilterRows returns.
std::string asText(const image::Raster &r) {
    return {reinterpret_cast<const char *>(r.data()), r.byteSize()};
}

// Bands deflated apart (on threads where there are several) must join into
// one zlib stream, checksum included, of exactly the filtered rows.
TEST(BandDeflate, JoinedBandsInflateToTheFilteredRows) {
    // Covers more bands than rows (7 × 2 in 5 bands, 1 × 1 in 2), a single band, and odd heights.
    struct Case {
        image::Raster image;
        int bands;
    };
    const Case cases[] = {
        {r57::testing::noise(300, 200, 3), 2},      {r57::testing::gradientPattern(64, 41), 3},
        {r57::testing::gradientPattern(64, 41), 1}, {r57::testing::noise(7, 2, 5), 5},
        {r57::testing::noise(1, 1, 5), 2},          {r57::testing::gradientPattern(500, 97), 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width()) + " x " + std::to_string(c.image.height()) +
                     " in " + std::to_string(c.bands));
        std::vector<unsigned char> zlib;
        ASSERT_TRUE(deflateFilteredRows(c.image, c.bands, zlib));
        const auto inflated = inflate(std::string(zlib.begin(), zlib.end()));
        ASSERT_TRUE(inflated); // includes the combined Adler-32
        const auto pixels = unfilterRows(*inflated, c.image.width(), c.image.height());
        ASSERT_TRUE(pixels);
        // An exact match shows the joined bands lost or repeated no row at a band boundary.
        EXPECT_TRUE(*pixels == asText(c.image));
    }
}

// The IDAT chunks' data joined, from a PNG file's bytes.
std::string pngImageData(const std::vector<unsigned char> &png) {
    // Walks the chunks after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte CRC, hence the step of 12 + length. A chunk of length
    // 8192 moves the cursor 8204 bytes. Only IDAT data is kept, and CRCs are not checked.
    std::string data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                        png.begin() + static_cast<std::ptrdiff_t>(at) + 8) == "IDAT") {
            data.append(png.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    return data;
}

// Returns the raw, still-compressed bytes of the first stream after "/Subtype /Image", including
// any end of line before "endstream". It returns an empty string when either keyword is missing.
std::string imageStreamOf(const std::filesystem::path &pdf) {
    const auto raw = test::readBytes(pdf);
    const std::string text(raw.begin(), raw.end());
    const std::size_t image = text.find("/Subtype /Image");
    std::size_t begin = text.find("stream", image);
    if (image == std::string::npos || begin == std::string::npos) {
        return {};
    }
    begin += 6;
    begin += text[begin] == '\r' ? 2 : 1;
    const std::size_t end = text.find("endstream", begin);
    return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

TEST(PdfWriter, RgbPngKeepsItsImageDataOtherFilesAreDecoded) {
    TempFolder folder;
    const image::Raster source = r57::testing::gradientPattern(120, 70);
    const auto png = folder.path() / "board.png";
    const auto jpeg = folder.path() / "board.jpg";
    ASSERT_EQ(WriteRasterFile(png, source, FileTypeCode::Png), kWriteOk);
    ASSERT_EQ(WriteRasterFile(jpeg, source, FileTypeCode::Jpeg), kWriteOk);

    std::vector<int> progress;
    PdfCallbacks callbacks;
    callbacks.progress = [&](int done, int total) {
        progress.push_back(done);
        // Any report before the last row would return false and cancel. The single {70} shows the
        // pass-through reports once, with the full row count.
        return done == total;
    };
    ASSERT_EQ(WritePdfFileFromPng(folder.path() / "png.pdf", png, callbacks), kWriteOk);
    EXPECT_EQ(progress, std::vector<int>{70});
    const std::string stream = imageStreamOf(folder.path() / "png.pdf");
    ASSERT_FALSE(stream.empty());
    // Passed through (with a trailing end of line before "endstream").
    const std::string idat = pngImageData(test::readBytes(png));
    // The stream is compared only on its first idat.size() bytes, since the trailing end of line
    // comes after the PNG data.
    EXPECT_EQ(stream.substr(0, idat.size()), idat);
    ParsedPdf pdf = parsePdf(folder.path() / "png.pdf");
    EXPECT_EQ(pdf.imageWidth, 120);
    const auto pixels = unfilterRows(pdf.imageData, 120, 70);
    ASSERT_TRUE(pixels);
    // Unfiltering the passed-through data gives the source pixels, so the PNG's filter bytes fit
    // the declared /Predictor 15.
    EXPECT_TRUE(*pixels == asText(source));

    // A JPEG is decoded and written from its pixels.
    ASSERT_EQ(WritePdfFileFromPng(folder.path() / "jpeg.pdf", jpeg), kWriteOk);
    image::Raster decoded;
    // JPEG is lossy, so the PDF is compared with the JPEG's decoded pixels, not with the source.
    ASSERT_EQ(image::readImageFile(jpeg, decoded).status, image::ReadStatus::Ok);
    pdf = parsePdf(folder.path() / "jpeg.pdf");
    const auto jpegPixels = unfilterRows(pdf.imageData, 120, 70);
    ASSERT_TRUE(jpegPixels);
    EXPECT_TRUE(*jpegPixels == asText(decoded));

    // A damaged PNG (one byte of its image data changed) writes nothing.
    auto damaged = test::readBytes(png);
    damaged[damaged.size() - 30] ^= 0x40;
    std::ofstream(folder.path() / "damaged.png", std::ios::binary)
        .write(reinterpret_cast<const char *>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
    // The damaged data must be caught before anything is written.
    EXPECT_EQ(WritePdfFileFromPng(folder.path() / "damaged.pdf", folder.path() / "damaged.png"),
              kWriteFailed);
    // There is no damaged.pdf and no temporary file. Only the three inputs and the two good PDFs
    // remain.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"board.jpg", "board.png", "damaged.png",
                                                        "jpeg.pdf", "png.pdf"}));
}

} // namespace
} // namespace r57::output
