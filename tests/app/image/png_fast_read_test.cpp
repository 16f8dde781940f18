// The libdeflate fast path for PNG against the libpng path on the same
// bytes: identical pixels where it loads, and where it does not, the file
// gets exactly libpng's verdict.
#include "image/codecs/codec_adapters.h"
#include "image/codecs/png_chunks.h"

#include "image_files.h"
#include "scan_image.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace r57::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v most significant byte first, the byte order PNG uses.
void put32(Bytes &b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Writes a chunk as length, type, data and CRC. `at` marks the type, so the CRC from zlib's crc32
// covers type and data but not the length.
void putChunk(Bytes &png, const char *type, const Bytes &data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, static_cast<std::uint32_t>(
                   crc32(0, png.data() + at, static_cast<uInt>(png.size() - at))));
}

// Deflates raw in one Z_FINISH call at level 6. The buffer is deflateBound plus slack so that one
// call can finish. A windowBits below 15 makes a stream with a smaller window, as the small-window
// case needs.
Bytes zlibOf(const Bytes &raw, int windowBits = 15) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())) + 64);
    z.next_in = const_cast<Bytef *>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Samples per pixel by PNG colour type: 0 grey gives 1, 2 RGB gives 3, 4 grey-alpha gives 2, and
// any other type gives 4 (type 6, RGBA). At 8 bits this is also bytes per pixel.
int channelsOf(int colourType) {
    return colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
}

// Rows filtered as `filterOf(y)` says, the way an encoder does it.
Bytes filterRows(const Bytes &pixels, int width, int height, int bpp,
                 const std::function<int(int)> &filterOf) {
    // Row length in bytes. a, b and c are the left, upper and upper-left bytes, taken as 0 off the
    // left edge and above the first row.
    const std::size_t n = static_cast<std::size_t>(width) * bpp;
    Bytes out;
    Bytes zero(n, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = pixels.data() + n * y;
        const std::uint8_t *up = y == 0 ? zero.data() : row - n;
        const int f = filterOf(y);
        out.push_back(static_cast<std::uint8_t>(f));
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
            const int b = up[i];
            const int c = i >= static_cast<std::size_t>(bpp) ? up[i - bpp] : 0;
            // Filter 0, and any type above 4 such as the 5 used for a bad file, keeps pred at 0,
            // so the row is written raw under that type byte.
            int pred = 0;
            if (f == 1)
                pred = a;
            else if (f == 2)
                pred = b;
            else if (f == 3)
                pred = (a + b) / 2;
            else if (f == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                // On ties Paeth prefers a, then b, then c.
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            // The subtraction wraps modulo 256, e.g. 10 - 250 stores 16.
            out.push_back(static_cast<std::uint8_t>(row[i] - pred));
        }
    }
    return out;
}

// Assembles a file: signature, IHDR, the chunks in `before`, the zlib stream split into IDAT
// chunks, then IEND. Bit depth is always 8, with compression, filter and interlace all 0. IHDR
// therefore ends at byte 33 (8 signature + 4 length + 4 type + 13 data + 4 CRC), an offset the
// cases below rely on.
struct Png {
    int width = 0, height = 0, colourType = 2;
    Bytes zlib;
    std::vector<std::pair<std::string, Bytes>> before; // chunks between IHDR and IDAT
    std::size_t idatPiece = 0;                         // 0: one IDAT chunk

    Bytes bytes() const {
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        Bytes ihdr;
        put32(ihdr, static_cast<std::uint32_t>(width));
        put32(ihdr, static_cast<std::uint32_t>(height));
        ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(colourType), 0, 0, 0});
        putChunk(png, "IHDR", ihdr);
        for (const auto &[type, data] : before)
            putChunk(png, type.c_str(), data);
        // With idatPiece 0 the whole stream becomes one IDAT. Pieces of idatPiece bytes leave a
        // shorter last one, and an empty stream writes no IDAT at all.
        const std::size_t piece = idatPiece ? idatPiece : zlib.size();
        for (std::size_t at = 0; at < zlib.size(); at += piece)
            putChunk(png, "IDAT",
                     Bytes(zlib.begin() + static_cast<std::ptrdiff_t>(at),
                           zlib.begin() +
                               static_cast<std::ptrdiff_t>(std::min(at + piece, zlib.size()))));
        putChunk(png, "IEND", {});
        return png;
    }
};

// Deterministic bytes: a linear congruential step per byte adds its top three bits (0..7) to a
// slow ramp (i / 7) % 200, so values stay at most 206.
Bytes pattern(int width, int height, int channels, unsigned seed) {
    Bytes px(static_cast<std::size_t>(width) * height * channels);
    std::uint32_t s = seed;
    for (std::size_t i = 0; i < px.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        // Smooth areas with noise, so that every predictor has work.
        px[i] = static_cast<std::uint8_t>((i / 7) % 200 + ((s >> 28) & 7));
    }
    return px;
}

// Filters the seeded pattern row by row and deflates it; the IHDR fields come from the arguments.
Png makePng(int width, int height, int colourType, const std::function<int(int)> &filterOf,
            unsigned seed = 1) {
    const int bpp = channelsOf(colourType);
    Png p;
    p.width = width;
    p.height = height;
    p.colourType = colourType;
    p.zlib = zlibOf(filterRows(pattern(width, height, bpp, seed), width, height, bpp, filterOf));
    return p;
}

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

struct Outcome {
    bool fast = false; // the fast path loaded it
    ReadResult combined;
    ReadResult libpng;
    Raster fastImage, combinedImage, libpngImage;
};

// Writes the bytes to one path and reads them three ways: the fast path alone, readPng, and libpng
// alone. Each reader opens its own FILE and starts at the beginning.
Outcome readAllWays(const r57::testing::TempFolder &dir, const Bytes &bytes) {
    const auto path = dir.path() / "scan.png";
    test::writeBytes(path, bytes);
    Outcome o;
    const auto run = [&](auto &&read) {
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
        EXPECT_TRUE(f);
        return read(f.get());
    };
    o.fast = run([&](std::FILE *f) { return detail::readPngFast(f, o.fastImage); });
    o.combined = run([&](std::FILE *f) { return detail::readPng(f, o.combinedImage); });
    o.libpng = run([&](std::FILE *f) { return detail::readPngWithLibpng(f, o.libpngImage); });
    return o;
}

// Dimensions are compared first, so memcmp only runs when both rasters have the same size.
bool samePixels(const Raster &a, const Raster &b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

// Same verdict and message as libpng alone; the same pixels when loaded.
void expectSameAsLibpng(const Outcome &o, const std::string &what) {
    EXPECT_EQ(o.combined.status, o.libpng.status) << what;
    EXPECT_EQ(o.combined.message, o.libpng.message) << what;
    // Pixels are compared only where libpng loaded, and the fast image only where the fast path
    // reported success.
    if (o.libpng.status == ReadStatus::Ok) {
        EXPECT_TRUE(samePixels(o.combinedImage, o.libpngImage)) << what;
    }
    if (o.fast) {
        EXPECT_TRUE(samePixels(o.fastImage, o.libpngImage)) << what;
    }
}

// 4 colour types x 6 sizes x 6 filter plans gives 144 files, and the fast path must accept every
// one. The mixed plan (y * 3 + 1) % 5 gives rows 0 to 4 the filters 1, 4, 2, 0, 3.
TEST(PngFastRead, BitExactWithLibpngForEveryFilterLayoutAndSize) {
    r57::testing::TempFolder dir;
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {2, 3}, {5, 4}, {33, 17}, {300, 7}};
    const std::pair<const char *, std::function<int(int)>> filters[] = {
        {"none", [](int) { return 0; }},  {"sub", [](int) { return 1; }},
        {"up", [](int) { return 2; }},    {"average", [](int) { return 3; }},
        {"paeth", [](int) { return 4; }}, {"mixed", [](int y) { return (y * 3 + 1) % 5; }},
    };
    for (int colourType : {2, 6, 0, 4})
        for (const auto &[w, h] : sizes)
            for (const auto &[name, filterOf] : filters) {
                const std::string what = std::string(name) + " type " + std::to_string(colourType) +
                                         " " + std::to_string(w) + " x " + std::to_string(h);
                const Outcome o = readAllWays(dir, makePng(w, h, colourType, filterOf).bytes());
                ASSERT_TRUE(o.fast) << what;
                ASSERT_EQ(o.libpng.status, ReadStatus::Ok) << what;
                expectSameAsLibpng(o, what);
            }
}

// A full generated scan must go through the fast path with pixels identical to libpng's.
TEST(PngFastRead, TheSimulatedBoardScanLoadsBitExact) {
    r57::testing::TempFolder dir;
    boardsim::ScanSpec spec; // 2400 x 1800, what a board sends
    spec.seed = 5;
    const Outcome o = readAllWays(dir, boardsim::generateScanPng(spec));
    ASSERT_TRUE(o.fast);
    ASSERT_EQ(o.libpng.status, ReadStatus::Ok);
    EXPECT_EQ(o.fastImage.width(), 2400);
    EXPECT_TRUE(samePixels(o.fastImage, o.libpngImage));
}

// What the fast path accepts beside the image data, and what it leaves to
// libpng: in every case the verdict is libpng's.
TEST(PngFastRead, UnusualButValidFilesGetLibpngsResult) {
    r57::testing::TempFolder dir;
    const auto base = [] { return makePng(40, 30, 2, [](int y) { return y % 5; }); };
    struct Case {
        const char *name;
        std::function<Bytes()> bytes;
        bool fast;
    };
    // `fast` says whether the fast path is expected to load the case itself; either way the
    // combined reader must match libpng.
    const Case cases[] = {
        {"image data in many chunks, one empty",
         [&] {
             Png p = base();
             p.idatPiece = 100;
             p.before.push_back({"tEXt", Bytes{'a', 0, 'b'}});
             Bytes b = p.bytes();
             // An empty IDAT before the first one.
             Bytes empty;
             putChunk(empty, "IDAT", {});
             // 33 + 15 is just past the tEXt chunk (4 length, 4 type, 3 data, 4 CRC), so the empty
             // IDAT lands before the first real one.
             b.insert(b.begin() + 33 + 15, empty.begin(), empty.end());
             return b;
         },
         true},
        {"bytes after IEND",
         [&] {
             Bytes b = base().bytes();
             b.insert(b.end(), {'g', 'a', 'r', 'b', 'a', 'g', 'e'});
             return b;
         },
         true},
        {"tRNS on RGB",
         [&] {
             Png p = base();
             p.before.push_back({"tRNS", Bytes{0, 20, 0, 21, 0, 22}});
             return p.bytes();
         },
         false},
        {"small window",
         [&] {
             Png p = base();
             p.zlib =
                 zlibOf(filterRows(pattern(40, 30, 3, 1), 40, 30, 3, [](int) { return 1; }), 9);
             return p.bytes();
         },
         false},
        {"extra data after the stream",
         [&] {
             Png p = base();
             p.zlib.insert(p.zlib.end(), {1, 2, 3});
             return p.bytes();
         },
         false},
        {"ancillary chunk with a bad CRC",
         [&] {
             Png p = base();
             p.before.push_back({"zzZz", Bytes{1, 2, 3}});
             Bytes b = p.bytes();
             // 33 + 8 skips the zzZz chunk's length and type; + 2 is its third data byte.
             b[33 + 8 + 2] ^= 1; // its last data byte
             return b;
         },
         false},
    };
    for (const Case &c : cases) {
        const Outcome o = readAllWays(dir, c.bytes());
        EXPECT_EQ(o.fast, c.fast) << c.name;
        expectSameAsLibpng(o, c.name);
    }
}

TEST(PngFastRead, DamagedTruncatedAndOversizedFilesAreRefusedAsLibpngDoes) {
    r57::testing::TempFolder dir;
    const Bytes good = makePng(23, 11, 2, [](int y) { return y % 5; }).bytes();
    // Every prefix, as a file cut off anywhere.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Outcome o =
            readAllWays(dir, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_FALSE(o.fast) << n;
        ASSERT_NE(o.combined.status, ReadStatus::Ok) << n;
        expectSameAsLibpng(o, "prefix " + std::to_string(n));
    }
    // One flipped bit anywhere after the signature: a CRC catches each.
    for (std::size_t at = 8; at < good.size(); ++at) {
        Bytes bad = good;
        bad[at] ^= 0x10;
        const Outcome o = readAllWays(dir, bad);
        ASSERT_FALSE(o.fast) << at;
        expectSameAsLibpng(o, "bit flipped at " + std::to_string(at));
    }
    // A bad filter type and a stream one row short, with right CRCs; a few
    // bytes of image data declaring 22017 x 1760 (116 MB that libpng would
    // allocate and fill before finding the data missing).
    Png badFilter = makePng(9, 4, 2, [](int y) { return y == 2 ? 5 : 1; });
    Png shortStream = makePng(9, 4, 2, [](int) { return 1; });
    shortStream.height = 5;
    Png tinyData;
    tinyData.width = 22017;
    tinyData.height = 1760;
    tinyData.zlib = zlibOf(Bytes(5000, 0));
    for (const Png *p : {&badFilter, &shortStream, &tinyData}) {
        const Outcome o = readAllWays(dir, p->bytes());
        EXPECT_FALSE(o.fast);
        EXPECT_EQ(o.combined.status, ReadStatus::Corrupt);
        expectSameAsLibpng(o, "bad data");
    }
    // Declared sizes beyond the limits, with a valid header and no data.
    for (const auto &[w, h] : {std::pair{100000, 100000}, {30001, 1}, {8000, 6000}}) {
        Png p;
        p.width = w;
        p.height = h;
        p.zlib = {0x78, 0x9c};
        const Outcome o = readAllWays(dir, p.bytes());
        EXPECT_FALSE(o.fast);
        EXPECT_EQ(o.combined.status, ReadStatus::TooLarge) << w;
        expectSameAsLibpng(o, "too large");
    }
}

} // namespace
} // namespace r57::image
