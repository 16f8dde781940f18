/*
 * Tests the JPEG and PNG encoders and WriteRasterFile, which picks the encoder from the file type
 * and writes to a path. The encoders write into ByteSinks: an in-memory sink collects the whole
 * output, and a failing sink cuts the stream off after a byte budget. Decoded results are compared
 * with the source pixels or with a libjpeg reference encode, and the JPEG headers are checked for
 * sampling, quantisation tables and the baseline marker. The file tests check that a failed write
 * leaves the earlier file as it was. They also check that a successful write replaces it in place,
 * keeping its permissions and following symlinks, and that no stray files are left behind.
 */
#include "output/jpeg_encoder.h"
#include "output/png_encoder.h"
#include "output/raster_writer.h"

#include "decoders.h"
#include "failure_injection.h"
#include "reference_jpeg.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

using r57::testing::referenceJpeg;
using r57::testing::TempFolder;

// A sink that never fails and appends every write, so the whole encoded stream can be decoded or
// measured.
struct MemorySink final : ByteSink {
    std::vector<unsigned char> bytes;
    bool write(const void *data, std::size_t size) override {
        const auto *p = static_cast<const unsigned char *>(data);
        bytes.insert(bytes.end(), p, p + size);
        return true;
    }
};

// Accepts `budget` bytes, then fails every write.
struct FailingSink final : ByteSink {
    explicit FailingSink(std::size_t budget) : left(budget) {}
    std::size_t left;
    std::size_t calls = 0;
    // A write larger than what is left fails and sets the budget to zero, so every later write
    // fails too. A write of exactly the remaining size still succeeds.
    bool write(const void *, std::size_t size) override {
        ++calls;
        if (size > left) {
            left = 0;
            return false;
        }
        left -= size;
        return true;
    }
};

TEST(JpegWriter, HeadersShowBaselineQuality75And411) {
    TempFolder folder;
    const auto file = folder.path() / "board.jpg";
    ASSERT_EQ(WriteRasterFile(file, r57::testing::gradientPattern(240, 180), FileTypeCode::Jpeg),
              kWriteOk);
    const auto info = test::decodeJpeg(test::readBytes(file));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 240);
    EXPECT_EQ(info->height, 180);
    ASSERT_EQ(info->components, 3);
    // Sampling factors of 4, 1, 1 across and 1, 1, 1 down: each chroma sample covers four pixels
    // in a row.
    EXPECT_EQ(info->hSamp, (std::array<int, 3>{4, 1, 1}));
    EXPECT_EQ(info->vSamp, (std::array<int, 3>{1, 1, 1}));
    EXPECT_FALSE(info->progressive);
    EXPECT_FALSE(info->arithmetic);
    EXPECT_FALSE(info->hasComment);
    // Luma uses quantisation table 0 and both chroma planes share table 1.
    EXPECT_EQ(info->quantTableOf, (std::array<int, 3>{0, 1, 1}));
    const auto expected = test::standardQuantTables(75);
    EXPECT_EQ(info->quant[0], expected[0]);
    EXPECT_EQ(info->quant[1], expected[1]);
    // Baseline: a start-of-frame marker of type 0.
    const auto bytes = test::readBytes(file);
    bool sof0 = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        sof0 = sof0 || (bytes[i] == 0xFF && bytes[i + 1] == 0xC0);
    }
    EXPECT_TRUE(sof0);
}

// Odd sizes exercise the padding of partial 4-pixel groups, partial blocks
// and the last band of rows.
TEST(JpegWriter, DecodesLikeLibjpegsOwnEncodeAtAnySize) {
    // Besides the edge cases, the 64x8 size divides evenly into blocks.
    for (const auto &[w, h] : {std::pair{1, 1}, {3, 2}, {13, 9}, {33, 17}, {64, 8}, {250, 131}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const image::Raster source = r57::testing::gradientPattern(w, h);
        MemorySink ours;
        ASSERT_TRUE(encodeJpeg(source, ours));
        const auto mine = test::decodeJpeg(ours.bytes);
        const auto theirs =
            test::decodeJpeg(referenceJpeg(source, {.quality = 75, .fourToOne = true}));
        ASSERT_TRUE(mine);
        ASSERT_TRUE(theirs);
        const test::Difference d = test::compare(mine->pixels, theirs->pixels);
        // Rounding may tip a coefficient to the next quantisation step, so
        // a few levels of difference are allowed; a misplaced or swapped
        // plane would differ by far more.
        EXPECT_LE(d.largest, 12);
        // The mean difference must stay under one level.
        EXPECT_LT(d.mean, 1.0);
        // Our output may sit no more than 0.5 levels further from the source, on average, than the
        // reference encode does.
        EXPECT_LE(test::compare(mine->pixels, source).mean,
                  test::compare(theirs->pixels, source).mean + 0.5);
    }
}

TEST(PngWriter, RoundTripsExactly) {
    TempFolder folder;
    // 7x3 and 257x129 give rows whose byte counts are not round numbers. Noise is used so that any
    // wrong byte shows up as a difference.
    for (const auto &[w, h] : {std::pair{1, 1}, {7, 3}, {257, 129}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const auto file = folder.path() / "board.png";
        const image::Raster source = r57::testing::noise(w, h, 7);
        ASSERT_EQ(WriteRasterFile(file, source, FileTypeCode::Png), kWriteOk);
        const auto info = test::decodePng(test::readBytes(file));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->bitDepth, 8);
        EXPECT_EQ(info->interlace, 0);
        EXPECT_EQ(test::compare(info->pixels, source).largest, 0);
    }
}

// The PNG made from bands on two threads decodes through libpng to the same
// pixels, at sizes that give one band and two.
TEST(PngWriter, BandedEncodeRoundTripsExactly) {
    for (const auto &[w, h] : {std::pair{1, 1}, {7, 3}, {1200, 900}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const image::Raster source = r57::testing::noise(w, h, 11);
        struct Bytes final : ByteSink {
            std::vector<unsigned char> data;
            bool write(const void *bytes, std::size_t size) override {
                const auto *b = static_cast<const unsigned char *>(bytes);
                data.insert(data.end(), b, b + size);
                return true;
            }
        } sink;
        ASSERT_TRUE(encodePngInBands(source, sink));
        const auto info = test::decodePng(sink.data);
        ASSERT_TRUE(info);
        // Colour type 2 is PNG's 8-bit RGB without alpha.
        EXPECT_EQ(info->colourType, 2);
        EXPECT_EQ(test::compare(info->pixels, source).largest, 0);
    }
}

TEST(RasterWriter, FormatFollowsTypeNotName) {
    TempFolder folder;
    const image::Raster source = r57::testing::gradientPattern(16, 16);
    // Each extension is swapped on purpose: a.png is written as JPEG and b.jpg as PNG.
    ASSERT_EQ(WriteRasterFile(folder.path() / "a.png", source, FileTypeCode::Jpeg), kWriteOk);
    ASSERT_EQ(WriteRasterFile(folder.path() / "b.jpg", source, FileTypeCode::Png), kWriteOk);
    EXPECT_TRUE(test::decodeJpeg(test::readBytes(folder.path() / "a.png")));
    EXPECT_TRUE(test::decodePng(test::readBytes(folder.path() / "b.jpg")));
}

TEST(RasterWriter, RefusesWhatItCannotWrite) {
    TempFolder folder;
    const image::Raster source = r57::testing::gradientPattern(8, 8);
    // Four refusals: PDF is not a raster format here, the raster is empty, the parent folder is
    // missing, and the path is a folder.
    EXPECT_EQ(WriteRasterFile(folder.path() / "a.pdf", source, FileTypeCode::Pdf), kWriteFailed);
    EXPECT_EQ(WriteRasterFile(folder.path() / "e.jpg", image::Raster(), FileTypeCode::Jpeg),
              kWriteFailed);
    EXPECT_EQ(WriteRasterFile(folder.path() / "missing" / "a.jpg", source, FileTypeCode::Jpeg),
              kWriteFailed);
    EXPECT_EQ(WriteRasterFile(folder.path(), source, FileTypeCode::Png), kWriteFailed);
    // None of the refused writes may leave a file or a temporary behind.
    EXPECT_TRUE(folder.names().empty());
}

TEST(RasterWriter, EncodersStopCleanlyWhenTheSinkFails) {
    const image::Raster source = r57::testing::noise(300, 200, 3);
    using Encoder = bool (*)(const image::Raster &, ByteSink &);
    for (Encoder encode : {Encoder{encodeJpeg}, Encoder{encodePng}}) {
        MemorySink whole;
        ASSERT_TRUE(encode(source, whole));
        for (std::size_t budget :
             {std::size_t{0}, std::size_t{100}, whole.bytes.size() / 2, whole.bytes.size() - 1}) {
            SCOPED_TRACE(budget);
            FailingSink failing(budget);
            EXPECT_FALSE(encode(source, failing));
        }
    }
}

// A real write failure half way: the file size limit makes write() fail
// with EFBIG once the temporary file reaches it.
TEST(RasterWriter, FailedWriteKeepsTheEarlierFile) {
    for (FileTypeCode type : {FileTypeCode::Jpeg, FileTypeCode::Png}) {
        TempFolder folder;
        const auto file = folder.path() / "R-57_240131_01.JPG";
        // The .JPG name is kept even for the PNG pass, since the type alone picks the encoder.
        std::ofstream(file) << "earlier contents";
        {
            test::FileSizeLimit limit(64 * 1024);
            ASSERT_TRUE(limit.active());
            // 600x400 noise is 720000 bytes of raw pixels and hardly compresses, so either
            // encoding is expected to pass the 64 KiB limit.
            EXPECT_EQ(WriteRasterFile(file, r57::testing::noise(600, 400, 5), type), kWriteFailed);
        }
        // Only the earlier file may remain, so the temporary must have been removed after the
        // failure.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"R-57_240131_01.JPG"});
        EXPECT_TRUE(test::holds(file, "earlier contents"));
    }
}

TEST(RasterWriter, SuccessfulWriteReplacesTheEarlierFile) {
    TempFolder folder;
    const auto file = folder.path() / "board.png";
    std::ofstream(file) << "earlier contents";
    // Mode 0640 is set so that the check below can show the replacement kept the old file's
    // permissions.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const image::Raster source = r57::testing::noise(40, 30, 9);
    ASSERT_EQ(WriteRasterFile(file, source, FileTypeCode::Png), kWriteOk);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"board.png"});
    const auto info = test::decodePng(test::readBytes(file));
    ASSERT_TRUE(info);
    EXPECT_EQ(test::compare(info->pixels, source).largest, 0);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

TEST(RasterWriter, LongNamesAndLinksAreWrittenWhereTheyPoint) {
    TempFolder folder;
    // The name is 250 characters plus ".PNG", 254 in all.
    const std::string longName = std::string(250, 'n') + ".PNG";
    const image::Raster source = r57::testing::noise(5, 4, 2);
    ASSERT_EQ(WriteRasterFile(folder.path() / longName, source, FileTypeCode::Png), kWriteOk);

    // A link keeps pointing at the file, which gets the new contents.
    std::filesystem::create_directory(folder.path() / "real");
    const auto real = folder.path() / "real" / "board.png";
    std::ofstream(real) << "earlier contents";
    std::filesystem::create_symlink(real, folder.path() / "link.png");
    ASSERT_EQ(WriteRasterFile(folder.path() / "link.png", source, FileTypeCode::Png), kWriteOk);
    // The link itself must stay a link rather than be replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.png"));
    const auto info = test::decodePng(test::readBytes(real));
    ASSERT_TRUE(info);
    EXPECT_EQ(test::compare(info->pixels, source).largest, 0);
    // The folder must hold only the link, the long-named file and the real folder, with no
    // temporary left over.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.png", longName, "real"}));
}

} // namespace
} // namespace r57::output
