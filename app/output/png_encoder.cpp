/*
 * Encodes a raster as an 8-bit RGB PNG in two ways. The first runs libpng row by row, catches its
 * errors with a setjmp frame and pushes bytes into a ByteSink through a write callback. The second
 * wraps a zlib stream of already filtered rows in hand-built signature, IHDR, IDAT and IEND
 * chunks. encodePng creates the libpng structs, runs compress and destroys them afterwards whether
 * or not a jump happened. A sink failure is recorded in SinkState instead of being raised, and the
 * result joins the codec's outcome with the sink's.
 */
#include "png_encoder.h"

#include "output/band_deflate.h"

#include <cstdint>
#include <vector>

#include <csetjmp>

#include <png.h>
#include <zlib.h>

namespace r57::output {

namespace {

// A failing sink is remembered and the rest of the bytes dropped, so that
// no jump ever leaves the write callback.
struct SinkState {
    ByteSink *sink;
    bool failed;
};

// Once failed is set, later bytes are skipped, so the sink is not called again after it returned
// false. libpng carries on, and encodePng reads the failure from state.failed.
void writeToSink(png_structp png, png_bytep bytes, png_size_t size) {
    auto *state = static_cast<SinkState *>(png_get_io_ptr(png));
    if (!state->failed && !state->sink->write(bytes, size)) {
        state->failed = true;
    }
}

// Does nothing, because each byte was already handed to the sink in writeToSink.
void flushSink(png_structp) {
}

// libpng errors arrive here and jump back to the frame below.
void onPngError(png_structp png, png_const_charp) {
    // Returns control to the setjmp in compress with value 1, where the encode is reported as
    // failed. The message text is dropped.
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {
}

// Holds no object with a destructor: a libpng error jumps back into it.
bool compress(png_structp png, png_infop info, SinkState *state, const image::Raster *image,
              const PngSettings *settings) {
    // setjmp gives 0 on the first pass. A nonzero value means a libpng error jumped back here from
    // somewhere below.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, state, writeToSink, flushSink);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width()),
                 static_cast<png_uint_32>(image->height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings->filter);
    png_set_compression_level(png, settings->level);
    png_set_compression_strategy(png, settings->strategy);
    // Compressed data collects in this 256 KiB buffer before it reaches writeToSink, so the sink
    // gets fewer and larger writes.
    png_set_compression_buffer_size(png, 256 * 1024);
    png_write_info(png, info);
    for (int y = 0; y < image->height(); ++y) {
        // Each row must hold width RGB triples of 8 bits, as IHDR declares. Exactly height rows go
        // out, top to bottom, before png_write_end.
        png_write_row(png, image->row(y));
    }
    png_write_end(png, info);
    return true;
}

} // namespace

PngSettings defaultPngSettings() {
    return {PNG_FILTER_PAETH, 1, Z_RLE};
}

bool encodePng(const image::Raster &image, ByteSink &sink) {
    return encodePng(image, sink, defaultPngSettings());
}

bool encodePng(const image::Raster &image, ByteSink &sink, const PngSettings &settings) {
    // An empty raster is refused before libpng is touched, since a PNG header cannot hold a zero
    // width or height.
    if (image.empty()) {
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    SinkState state{&sink, false};
    const bool encoded = compress(png, info, &state, &image, &settings);
    // Reached on both the normal and the jumped path, so the structs are freed either way.
    png_destroy_write_struct(&png, &info);
    // True only when libpng finished and every sink write succeeded.
    return encoded && !state.failed;
}

} // namespace r57::output

namespace r57::output {

namespace {

// PNG stores numbers in network order: 13 becomes the bytes 00 00 00 0D.
void putBigEndian(std::vector<unsigned char> &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk is length, type, data, then a CRC over the type and the data but not the length. IEND
// with no data is 12 bytes: 4 for the length, 4 for the type, 4 for the CRC.
bool writeChunk(ByteSink &sink, const char *type, const unsigned char *data, std::size_t size) {
    std::vector<unsigned char> head;
    putBigEndian(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    // crc32 takes at most 4 GiB at a time (a chunk is far smaller), and a
    // null buffer restarts it.
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<unsigned char> tail;
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    // Stops at the first failed write. With a size of zero the data write is skipped.
    return sink.write(head.data(), head.size()) && (size == 0 || sink.write(data, size)) &&
           sink.write(tail.data(), tail.size());
}

} // namespace

bool encodePngInBands(const image::Raster &image, ByteSink &sink) {
    std::vector<unsigned char> idat;
    // The whole IDAT stream is built in memory first. False if either the deflate or the wrapping
    // fails.
    return deflateFilteredRows(image, deflateBandsFor(image), idat) &&
           writePngFromDeflatedRows(image.width(), image.height(), idat, sink);
}

bool writePngFromDeflatedRows(int width, int height, const std::vector<unsigned char> &zlib,
                              ByteSink &sink) {
    // A missing zlib stream would leave a PNG with no image data, so it is refused like a bad
    // size.
    if (width <= 0 || height <= 0 || zlib.empty())
        return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    // With the width and height already in, the IHDR data comes to 13 bytes.
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, adaptive filters, no interlace
    // Signature, IHDR, IDAT and IEND go out in the order PNG requires, with the whole zlib stream
    // as one IDAT chunk.
    return sink.write(signature, sizeof signature) &&
           writeChunk(sink, "IHDR", header.data(), header.size()) &&
           writeChunk(sink, "IDAT", zlib.data(), zlib.size()) &&
           writeChunk(sink, "IEND", nullptr, 0);
}

} // namespace r57::output
