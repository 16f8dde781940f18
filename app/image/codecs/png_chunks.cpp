#include "image/codecs/png_chunks.h"
#include "image/codecs/png_data_bound.h"
#include "image/codecs/png_format.h"
#include "image/codecs/stdio_file.h"
#include "raster/image_limits.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>

namespace r57::image {
namespace {

bool isLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isType(const std::uint8_t *type, const char *name) {
    return std::memcmp(type, name, 4) == 0;
}

// Chunks that change the pixels under libpng's reading (or that libpng
// checks against the header), left to libpng as a whole.
bool changesPixels(const std::uint8_t *type) {
    return isType(type, "tRNS") || isType(type, "PLTE") || isType(type, "sPLT");
}

// A CRC-checked read of one chunk's data into `into`, after its type.
bool readChunkData(std::FILE *file, const std::uint8_t *type, std::uint8_t *into,
                   std::uint32_t length) {
    std::uint8_t crc[4];
    if (length > 0 && std::fread(into, 1, length, file) != length)
        return false;
    if (std::fread(crc, 1, 4, file) != 4)
        return false;
    std::uint32_t sum = libdeflate_crc32(0, type, 4);
    sum = libdeflate_crc32(sum, into, length);
    return sum == pngUint32(crc);
}

// An ancillary chunk the pixels do not depend on: read in pieces for its CRC.
bool skipChunk(std::FILE *file, const std::uint8_t *type, std::uint32_t length) {
    std::uint8_t buffer[4096];
    std::uint32_t sum = libdeflate_crc32(0, type, 4);
    while (length > 0) {
        const std::uint32_t n = length < sizeof buffer ? length : sizeof buffer;
        if (std::fread(buffer, 1, n, file) != n)
            return false;
        sum = libdeflate_crc32(sum, buffer, n);
        length -= n;
    }
    std::uint8_t crc[4];
    return std::fread(crc, 1, 4, file) == 4 && sum == pngUint32(crc);
}

bool readHeader(std::FILE *file, PngHeader &header) {
    std::uint8_t head[16];
    std::uint8_t data[13];
    if (std::fread(head, 1, sizeof head, file) != sizeof head ||
        std::memcmp(head, kPngSignature, 8) != 0 || pngUint32(head + 8) != 13 ||
        !isType(head + 12, "IHDR") || !readChunkData(file, head + 12, data, 13))
        return false;
    header.width = pngUint32(data);
    header.height = pngUint32(data + 4);
    header.colourType = data[9];
    // Grey, RGB, with or without alpha: a palette is libpng's.
    header.channels = header.colourType == 3 ? 0 : pngSamples(header.colourType);
    if (header.channels == 0)
        return false;
    // 8 bits, deflate, the one filter method, not interlaced.
    return data[8] == 8 && data[10] == 0 && data[11] == 0 && data[12] == 0 &&
           imageSizeAcceptable(header.width, header.height);
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

} // namespace

bool readSimplePng(std::FILE *file, SimplePng &out) {
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    const std::optional<std::uintmax_t> size = fileLength(file);
    PngHeader header;
    if (!size || !readHeader(file, header))
        return false;
    // A deflate stream expands at most about 1032 times; a longer one than
    // stored blocks need is not what an encoder writes. Either bound refuses
    // the file before the image data is allocated.
    const std::size_t filtered = header.filteredBytes();
    const std::size_t most = filtered + filtered / 8 + 1024;
    std::vector<std::uint8_t> &zlib = out.zlib;
    zlib.clear();
    try {
        zlib.reserve(*size < most ? static_cast<std::size_t>(*size) : most);
    } catch (const std::bad_alloc &) {
        return false;
    }
    enum { BeforeData, InData, AfterData } state = BeforeData;
    for (;;) {
        std::uint8_t head[8];
        if (std::fread(head, 1, sizeof head, file) != sizeof head)
            return false;
        const std::uint32_t length = pngUint32(head);
        const std::uint8_t *type = head + 4;
        if (length > 0x7fffffffu || !isLetter(type[0]) || !isLetter(type[1]) ||
            !isLetter(type[2]) || !isLetter(type[3]))
            return false;
        if (isType(type, "IDAT")) {
            if (state == AfterData || length > most - zlib.size())
                return false;
            state = InData;
            const std::size_t at = zlib.size();
            zlib.resize(at + length); // within the reserve
            if (!readChunkData(file, type, zlib.data() + at, length))
                return false;
            continue;
        }
        if (state == InData)
            state = AfterData;
        if (isType(type, "IEND")) {
            std::uint8_t none = 0;
            if (state != AfterData || length != 0 || !readChunkData(file, type, &none, 0))
                return false;
            break;
        }
        // Critical chunks (upper-case first letter) other than the three
        // above, and the ones that change pixels, go to libpng.
        if ((type[0] & 0x20) == 0 || changesPixels(type) || !skipChunk(file, type, length))
            return false;
    }
    if (!deflateCanReach(zlib.size(), filtered))
        return false;
    out.header = header;
    return true;
}

bool inflateSimplePng(const SimplePng &png, Raster::Bytes &filtered) {
    const PngHeader &h = png.header;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    // Only a 32 KiB window (what encoders write for an image of this size):
    // libpng inflates with the window the stream declares and refuses
    // distances beyond it, which libdeflate would accept.
    if (!inflater || png.zlib.empty() || (png.zlib[0] >> 4) != 7)
        return false;
    try {
        filtered.resize(h.filteredBytes());
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::size_t used = 0;
    std::size_t made = 0;
    if (libdeflate_zlib_decompress_ex(inflater.get(), png.zlib.data(), png.zlib.size(),
                                      filtered.data(), filtered.size(), &used,
                                      &made) != LIBDEFLATE_SUCCESS ||
        made != filtered.size() || used != png.zlib.size())
        return false;
    const std::size_t stride = 1 + h.rowBytes();
    for (std::size_t at = 0; at < filtered.size(); at += stride)
        if (filtered[at] > 4)
            return false;
    return true;
}

} // namespace r57::image
