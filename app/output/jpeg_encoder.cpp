#include "jpeg_encoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace r57::output {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
// It jumps back to the one frame below that holds only trivial objects.
struct ErrorAdapter {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void exitOnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorAdapter *>(cinfo->err)->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {
}
void ignoreOutput(j_common_ptr) {
}

constexpr std::size_t kDestinationSize = 64 * 1024;

// A failing sink is remembered rather than reported to libjpeg, so that
// no jump ever leaves this callback; the encoder finishes and fails.
struct Destination {
    jpeg_destination_mgr manager;
    ByteSink *sink;
    bool failed;
    JOCTET buffer[kDestinationSize];
};

void initDestination(j_compress_ptr cinfo) {
    auto *d = reinterpret_cast<Destination *>(cinfo->dest);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kDestinationSize;
}

boolean emptyDestination(j_compress_ptr cinfo) {
    auto *d = reinterpret_cast<Destination *>(cinfo->dest);
    if (!d->failed && !d->sink->write(d->buffer, kDestinationSize)) {
        d->failed = true;
    }
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kDestinationSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto *d = reinterpret_cast<Destination *>(cinfo->dest);
    const std::size_t used = kDestinationSize - d->manager.free_in_buffer;
    if (!d->failed && used > 0 && !d->sink->write(d->buffer, used)) {
        d->failed = true;
    }
}

// Fixed-point BT.601 full-range conversion with 16 fraction bits, the
// coefficients libjpeg uses.
constexpr std::int32_t kRY = 19595, kGY = 38470, kBY = 7471;
constexpr std::int32_t kRCb = -11059, kGCb = -21709, kBCb = 32768;
constexpr std::int32_t kRCr = 32768, kGCr = -27439, kBCr = -5329;

// One band of eight rows in the layout jpeg_write_raw_data wants: luma at
// full width, chroma at a quarter, each row padded to whole 8-sample blocks
// by repeating its last sample.
class RawBand {
public:
    explicit RawBand(int width)
        : m_width(width), m_chromaWidth((width + 3) / 4), m_lumaStride(roundUp8(width)),
          m_chromaStride(roundUp8(m_chromaWidth)),
          m_storage(static_cast<std::size_t>(8) * (m_lumaStride + 2 * m_chromaStride)) {
        for (int r = 0; r < 8; ++r) {
            m_luma[r] = m_storage.data() + static_cast<std::size_t>(r) * m_lumaStride;
            m_cb[r] =
                m_storage.data() + 8 * m_lumaStride + static_cast<std::size_t>(r) * m_chromaStride;
            m_cr[r] = m_storage.data() + 8 * m_lumaStride + 8 * m_chromaStride +
                      static_cast<std::size_t>(r) * m_chromaStride;
        }
        m_planes[0] = m_luma;
        m_planes[1] = m_cb;
        m_planes[2] = m_cr;
    }

    // Fills the band with rows y0 .. y0 + 7; rows past the bottom repeat the
    // last one.
    void fill(const image::Raster &image, int y0) {
        for (int r = 0; r < 8; ++r) {
            const int y = std::min(y0 + r, image.height() - 1);
            convertRow(image.row(y), m_luma[r], m_cb[r], m_cr[r]);
        }
    }

    JSAMPIMAGE planes() { return m_planes; }

private:
    static std::size_t roundUp8(int n) {
        return (static_cast<std::size_t>(n) + 7) & ~std::size_t{7};
    }

    void convertRow(const std::uint8_t *src, JSAMPLE *luma, JSAMPLE *cb, JSAMPLE *cr) const {
        const int groups = m_width / 4;
        for (int g = 0; g < groups; ++g) {
            const std::uint8_t *p = src + 12 * g;
            std::int32_t sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const std::int32_t r = p[3 * k], gg = p[3 * k + 1], b = p[3 * k + 2];
                luma[4 * g + k] =
                    static_cast<JSAMPLE>((kRY * r + kGY * gg + kBY * b + 32768) >> 16);
                sr += r;
                sg += gg;
                sb += b;
            }
            // Four samples summed: two more fraction bits; offset 128 and
            // rounding as libjpeg does for a single sample.
            cb[g] = static_cast<JSAMPLE>(
                (kRCb * sr + kGCb * sg + kBCb * sb + (128 << 18) + (1 << 17) - 1) >> 18);
            cr[g] = static_cast<JSAMPLE>(
                (kRCr * sr + kGCr * sg + kBCr * sb + (128 << 18) + (1 << 17) - 1) >> 18);
        }
        int x = 4 * groups;
        if (x < m_width) {
            // A last partial group repeats the row's last pixel.
            std::int32_t sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const int xx = std::min(x + k, m_width - 1);
                const std::uint8_t *p = src + 3 * xx;
                const std::int32_t r = p[0], gg = p[1], b = p[2];
                if (x + k < m_width) {
                    luma[x + k] =
                        static_cast<JSAMPLE>((kRY * r + kGY * gg + kBY * b + 32768) >> 16);
                }
                sr += r;
                sg += gg;
                sb += b;
            }
            cb[groups] = static_cast<JSAMPLE>(
                (kRCb * sr + kGCb * sg + kBCb * sb + (128 << 18) + (1 << 17) - 1) >> 18);
            cr[groups] = static_cast<JSAMPLE>(
                (kRCr * sr + kGCr * sg + kBCr * sb + (128 << 18) + (1 << 17) - 1) >> 18);
        }
        std::fill(luma + m_width, luma + m_lumaStride, luma[m_width - 1]);
        std::fill(cb + m_chromaWidth, cb + m_chromaStride, cb[m_chromaWidth - 1]);
        std::fill(cr + m_chromaWidth, cr + m_chromaStride, cr[m_chromaWidth - 1]);
    }

    int m_width;
    int m_chromaWidth;
    std::size_t m_lumaStride;
    std::size_t m_chromaStride;
    std::vector<JSAMPLE> m_storage;
    JSAMPROW m_luma[8];
    JSAMPROW m_cb[8];
    JSAMPROW m_cr[8];
    JSAMPARRAY m_planes[3];
};

// Holds no object with a destructor: a libjpeg error jumps back into it.
bool compress(jpeg_compress_struct *cinfo, ErrorAdapter *errors, Destination *destination,
              RawBand *band, const image::Raster *image) {
    cinfo->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = exitOnError;
    errors->manager.emit_message = ignoreMessage;
    errors->manager.output_message = ignoreOutput;
    if (setjmp(errors->jump) != 0) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &destination->manager;
    destination->manager.init_destination = initDestination;
    destination->manager.empty_output_buffer = emptyDestination;
    destination->manager.term_destination = termDestination;

    cinfo->image_width = static_cast<JDIMENSION>(image->width());
    cinfo->image_height = static_cast<JDIMENSION>(image->height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_colorspace(cinfo, JCS_YCbCr);
    jpeg_set_quality(cinfo, kJpegQuality, TRUE);
    cinfo->comp_info[0].h_samp_factor = 4;
    cinfo->comp_info[0].v_samp_factor = 1;
    for (int c = 1; c < 3; ++c) {
        cinfo->comp_info[c].h_samp_factor = 1;
        cinfo->comp_info[c].v_samp_factor = 1;
    }
    cinfo->raw_data_in = TRUE;
    cinfo->dct_method = JDCT_ISLOW;
    jpeg_start_compress(cinfo, TRUE);
    for (int y = 0; y < image->height(); y += 8) {
        band->fill(*image, y);
        if (jpeg_write_raw_data(cinfo, band->planes(), 8) != 8) {
            jpeg_destroy_compress(cinfo);
            return false;
        }
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

bool encodeJpeg(const image::Raster &image, ByteSink &sink) {
    // JPEG sides are at most 65500 samples.
    if (image.empty() || image.width() > 65500 || image.height() > 65500) {
        return false;
    }
    jpeg_compress_struct cinfo{};
    ErrorAdapter errors{};
    auto destination = std::make_unique<Destination>();
    destination->sink = &sink;
    destination->failed = false;
    RawBand band(image.width());
    const bool encoded = compress(&cinfo, &errors, destination.get(), &band, &image);
    return encoded && !destination->failed;
}

} // namespace r57::output
