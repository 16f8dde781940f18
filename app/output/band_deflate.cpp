/*
 * Produces the zlib stream of PNG image data for a three-byte-per-pixel raster, with every row
 * filtered by Paeth. The rows are split into bands that deflate separately as raw streams,
 * possibly at the same time. All but the last band end on a sync flush, so their bytes join into
 * one stream. The whole is framed by a zlib header and an Adler-32 combined from the bands'
 * checksums.
 */
#include "output/band_deflate.h"

#include "image/pixels/share_out.h"
#include "output/png_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include <zlib.h>

namespace r57::output {

namespace {

constexpr int kRowsPerPass = 32;

void paethRow(const std::uint8_t *row, const std::uint8_t *up, std::size_t n, std::uint8_t *out) {
    out[0] = 4;
    ++out;
    // For the first pixel the left and upper-left neighbours count as zero, so Paeth reduces to
    // the byte above. Ties go to left, then above, then upper-left.
    const std::size_t lead = n < 3 ? n : 3;
    for (std::size_t i = 0; i < lead; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - up[i]);
    for (std::size_t i = 3; i < n; ++i) {
        const int a = row[i - 3], b = up[i], c = up[i - 3];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int bc = pb <= pc ? b : c;
        out[i] = static_cast<std::uint8_t>(row[i] - (pa <= pb && pa <= pc ? a : bc));
    }
}

struct Band {
    // The band covers rows [first, end) of the image.
    int first = 0;
    int end = 0;
    bool last = false;
    // Room for the worst case, left uninitialised so that only what
    // deflate writes is ever touched.
    std::unique_ptr<unsigned char[]> deflated;
    std::size_t deflatedBytes = 0;
    // Adler-32 of this band's filtered bytes, starting from 1. filteredBytes is its length for
    // adler32_combine.
    uLong adler = 1;
    std::size_t filteredBytes = 0;
    bool ok = false;
};

// Filters the band's rows a few at a time and deflates them as a raw
// stream; the last band finishes it, the others end on a byte boundary.
void deflateBand(const image::Raster &image, const PngSettings &settings, Band &band) {
    const std::size_t n = 3 * static_cast<std::size_t>(image.width());
    const std::vector<std::uint8_t> zeros(n, 0);
    std::vector<std::uint8_t> filtered((n + 1) * kRowsPerPass);
    z_stream z{};
    // Window bits −15 give a raw deflate stream without header or trailer, so band outputs can be
    // concatenated.
    if (deflateInit2(&z, settings.level, Z_DEFLATED, -15, 8, settings.strategy) != Z_OK)
        return;
    const std::size_t rows = static_cast<std::size_t>(band.end - band.first);
    const uLong room = deflateBound(&z, static_cast<uLong>((n + 1) * rows)) + 16;
    band.deflated.reset(new (std::nothrow) unsigned char[room]);
    if (!band.deflated) {
        deflateEnd(&z);
        return;
    }
    z.next_out = band.deflated.get();
    z.avail_out = static_cast<uInt>(room);
    int rc = Z_OK;
    for (int y = band.first; y < band.end && rc == Z_OK; y += kRowsPerPass) {
        const int stop = std::min(y + kRowsPerPass, band.end);
        std::uint8_t *at = filtered.data();
        for (int r = y; r < stop; ++r, at += n + 1)
            paethRow(image.row(r), r == 0 ? zeros.data() : image.row(r - 1), n, at);
        const auto size = static_cast<uInt>(at - filtered.data());
        band.adler = adler32(band.adler, filtered.data(), size);
        band.filteredBytes += size;
        z.next_in = filtered.data();
        z.avail_in = size;
        const int flush = stop < band.end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
        rc = deflate(&z, flush);
        if (z.avail_in != 0)
            rc = Z_BUF_ERROR; // the bound was not enough; never expected
    }
    // A flush is complete only when deflate left room in the output.
    band.ok = band.last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_out > 0;
    band.deflatedBytes = z.total_out;
    deflateEnd(&z);
}

} // namespace

int deflateBandsFor(const image::Raster &image) {
    const bool large = image.byteSize() >= (1u << 20) && image.height() >= 2;
    // Two bands are used only for images of at least 1 MiB with two or more rows and two or more
    // hardware threads. If hardware_concurrency reports 0, one band is used.
    return large && std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

bool deflateFilteredRows(const image::Raster &image, int bands, std::vector<unsigned char> &out) {
    if (image.empty())
        return false;
    // Bands never outnumber rows, so no band is empty.
    const int count = std::max(1, std::min(bands, image.height()));
    const PngSettings settings = defaultPngSettings();
    try {
        std::vector<Band> parts(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Band &b = parts[static_cast<std::size_t>(i)];
            // Boundaries are height·i/count in long long: height 1001 in 2 bands gives rows 0..499
            // and 500..1000.
            b.first = static_cast<int>(static_cast<long long>(image.height()) * i / count);
            b.end = static_cast<int>(static_cast<long long>(image.height()) * (i + 1) / count);
            b.last = i == count - 1;
        }
        image::shareOut(count, count, [&](int i, int) {
            deflateBand(image, settings, parts[static_cast<std::size_t>(i)]);
        });

        // The zlib header for a 32 KiB window and the fastest level.
        out.assign({0x78, 0x01});
        // The total counts the 2-byte header and the 4-byte Adler-32 trailer besides the pieces.
        std::size_t total = 2 + 4;
        for (const Band &b : parts)
            total += b.deflatedBytes;
        out.reserve(total);
        uLong adler = 1;
        for (Band &b : parts) {
            // One failed band fails the whole stream.
            if (!b.ok)
                return false;
            out.insert(out.end(), b.deflated.get(), b.deflated.get() + b.deflatedBytes);
            // Each piece is freed once it is copied, to lower the peak memory.
            b.deflated.reset();
            adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.filteredBytes));
        }
        // The Adler-32 goes out most significant byte first, as the zlib trailer requires.
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<unsigned char>(adler >> s));
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace r57::output
