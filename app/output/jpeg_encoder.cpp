/*
 * Encodes an RGB raster as baseline JPEG, doing the colour conversion and the 4 x 1 chroma
 * averaging itself and handing libjpeg raw YCbCr planes. encodeJpeg allocates the destination and
 * a RawBand, then calls compress. compress configures libjpeg and, eight rows at a time, has
 * RawBand convert rows (by SSSE3 where the CPU has it, scalar code for the rest) before passing
 * them to jpeg_write_raw_data. Output collects in the destination buffer and goes to the ByteSink
 * each time the buffer fills, and once more at the end. A fatal libjpeg error longjmps back into
 * compress, which destroys the codec and returns false.
 */
#include "jpeg_encoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace r57::output {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
// It jumps back to the one frame below that holds only trivial objects.
struct ErrorAdapter {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void exitOnError(j_common_ptr cinfo) {
    // Valid because jpeg_error_mgr is the adapter's first member, so cinfo->err points at the
    // adapter itself; compress arms `jump` before any libjpeg call can reach here.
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
    // First member, so the cinfo->dest pointer that libjpeg hands back can be cast to the whole
    // Destination.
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

// libjpeg calls this only when the buffer is full, so the whole buffer is written whatever
// free_in_buffer says. After a failed write the bytes are dropped, but the buffer is still reset
// and TRUE returned, so compression goes on without suspending.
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
    // Flushes the partly filled last buffer when jpeg_finish_compress ends; an empty remainder
    // writes nothing.
    const std::size_t used = kDestinationSize - d->manager.free_in_buffer;
    if (!d->failed && used > 0 && !d->sink->write(d->buffer, used)) {
        d->failed = true;
    }
}

// Fixed-point BT.601 full-range conversion with 15 fraction bits, so that
// every coefficient fits a signed 16-bit lane of the vector path; each row
// of coefficients sums to exactly 1 (luma) or 0 (chroma), so greys stay
// exact. Chroma is computed from the sum of four pixels (two more fraction
// bits), which is the 4 x 1 average.
constexpr std::int32_t kRY = 9798, kGY = 19235, kBY = 3735;
constexpr std::int32_t kRCb = -5529, kGCb = -10855, kBCb = 16384;
constexpr std::int32_t kRCr = 16384, kGCr = -13720, kBCr = -2664;
constexpr std::int32_t kLumaRound = 1 << 14;
// Worked grey: the luma coefficients sum to 32768, so r = g = b = 128 gives (32768 * 128 + 16384)
// >> 15 = 128. The chroma coefficients cancel, leaving ((128 << 17) + (1 << 16)) >> 17 = 128; the
// added half rounds to the nearest value.
constexpr std::int32_t kChromaOffset = (128 << 17) + (1 << 16);

inline JSAMPLE lumaOf(std::int32_t r, std::int32_t g, std::int32_t b) {
    return static_cast<JSAMPLE>((kRY * r + kGY * g + kBY * b + kLumaRound) >> 15);
}

inline JSAMPLE chromaOf(std::int32_t cr, std::int32_t cg, std::int32_t cb, std::int32_t sr,
                        std::int32_t sg, std::int32_t sb) {
    // Each s argument is a sum of four samples, at most 1020, so the products stay well inside 32
    // bits, and >> 17 removes the 15 fraction bits and the divide by four.
    return static_cast<JSAMPLE>((cr * sr + cg * sg + cb * sb + kChromaOffset) >> 17);
}

// Converts whole groups of four pixels from `src` (groups [0, groups)).
void convertGroupsScalar(const std::uint8_t *src, int firstGroup, int groups, JSAMPLE *luma,
                         JSAMPLE *cb, JSAMPLE *cr) {
    // Starts at firstGroup so that the scalar code picks up where the vector path stopped. Group g
    // covers pixels 4g .. 4g + 3, which are bytes 12g .. 12g + 11 of the packed RGB row.
    for (int g = firstGroup; g < groups; ++g) {
        const std::uint8_t *p = src + 12 * g;
        std::int32_t sr = 0, sg = 0, sb = 0;
        for (int k = 0; k < 4; ++k) {
            const std::int32_t r = p[3 * k], gg = p[3 * k + 1], b = p[3 * k + 2];
            luma[4 * g + k] = lumaOf(r, gg, b);
            sr += r;
            sg += gg;
            sb += b;
        }
        cb[g] = chromaOf(kRCb, kGCb, kBCb, sr, sg, sb);
        cr[g] = chromaOf(kRCr, kGCr, kBCr, sr, sg, sb);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define R57_JPEG_SSSE3 1

// 16 pixels per step: shuffle the 48 bytes into R, G and B vectors, then
// multiply-add pairs of 16-bit lanes into 32-bit sums.
__attribute__((target("ssse3"))) int convertSsse3(const std::uint8_t *src, int width, JSAMPLE *luma,
                                                  JSAMPLE *cb, JSAMPLE *cr) {
    // Each channel has three masks, one per 16-byte load. pshufb writes zero wherever a mask byte
    // is negative, so OR-ing the three shuffles gives that channel's 16 samples in pixel order.
    const __m128i rA = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i rB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i rC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i gA = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i gB = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i gC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i bA = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i bB = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i bC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i yRG = _mm_set1_epi32((kGY << 16) | kRY);
    // Pairing B with a constant 1 lets one multiply-add supply B * kBY + kLumaRound, so the
    // rounding needs no extra add.
    const __m128i yB1 = _mm_set1_epi32((kLumaRound << 16) | kBY);
    // Negative coefficients are cut to 16 bits before packing so that their sign bits do not spill
    // into the G lane. crB holds kBCr in its low lane and zero above, which matches sb's zero high
    // halves.
    const __m128i cbRG = _mm_set1_epi32(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(kGCb) << 16) | static_cast<std::uint16_t>(kRCb)));
    const __m128i cbB = _mm_set1_epi32(kBCb);
    const __m128i crRG = _mm_set1_epi32(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(kGCr) << 16) | static_cast<std::uint16_t>(kRCr)));
    const __m128i crB = _mm_set1_epi32(static_cast<std::uint16_t>(kBCr));
    const __m128i chromaOffset = _mm_set1_epi32(kChromaOffset);

    int x = 0;
    // Only whole 16-pixel steps, so the three loads read no further than byte 3 * width;
    // convertRow handles the rest of the row.
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t *p = src + 3 * x;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
        const __m128i r8 =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, rA), _mm_shuffle_epi8(b, rB)),
                         _mm_shuffle_epi8(c, rC));
        const __m128i g8 =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, gA), _mm_shuffle_epi8(b, gB)),
                         _mm_shuffle_epi8(c, gC));
        const __m128i b8 =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, bA), _mm_shuffle_epi8(b, bB)),
                         _mm_shuffle_epi8(c, bC));
        const __m128i rLo = _mm_unpacklo_epi8(r8, zero), rHi = _mm_unpackhi_epi8(r8, zero);
        const __m128i gLo = _mm_unpacklo_epi8(g8, zero), gHi = _mm_unpackhi_epi8(g8, zero);
        const __m128i bLo = _mm_unpacklo_epi8(b8, zero), bHi = _mm_unpackhi_epi8(b8, zero);

        // Luma of four pixels from their R, G pairs and B, 1 pairs.
        const auto luma4 = [&](__m128i rg, __m128i b1) {
            return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rg, yRG), _mm_madd_epi16(b1, yB1)),
                                  15);
        };
        const __m128i y0 = luma4(_mm_unpacklo_epi16(rLo, gLo), _mm_unpacklo_epi16(bLo, ones));
        const __m128i y1 = luma4(_mm_unpackhi_epi16(rLo, gLo), _mm_unpackhi_epi16(bLo, ones));
        const __m128i y2 = luma4(_mm_unpacklo_epi16(rHi, gHi), _mm_unpacklo_epi16(bHi, ones));
        const __m128i y3 = luma4(_mm_unpackhi_epi16(rHi, gHi), _mm_unpackhi_epi16(bHi, ones));
        // The signed pack to 16 bits and then the unsigned-saturating pack to bytes clamp each
        // luma to 0 .. 255, kept in pixel order.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(luma + x),
                         _mm_packus_epi16(_mm_packs_epi32(y0, y1), _mm_packs_epi32(y2, y3)));

        // Sums of four neighbours: pairs by multiply-add with ones, then
        // neighbouring pairs by a horizontal add.
        const __m128i sr = _mm_hadd_epi32(_mm_madd_epi16(rLo, ones), _mm_madd_epi16(rHi, ones));
        const __m128i sg = _mm_hadd_epi32(_mm_madd_epi16(gLo, ones), _mm_madd_epi16(gHi, ones));
        const __m128i sb = _mm_hadd_epi32(_mm_madd_epi16(bLo, ones), _mm_madd_epi16(bHi, ones));
        // A four-pixel sum is at most 1020, so R fits the low and G the high 16 bits of a lane;
        // one multiply-add then gives R and G times their coefficients for each group.
        const __m128i srg = _mm_or_si128(sr, _mm_slli_epi32(sg, 16));
        const __m128i cbs = _mm_srai_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(srg, cbRG), _mm_madd_epi16(sb, cbB)),
                          chromaOffset),
            17);
        const __m128i crs = _mm_srai_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(srg, crRG), _mm_madd_epi16(sb, crB)),
                          chromaOffset),
            17);
        // The low eight bytes hold this step's four Cb values, then its four Cr values; they are
        // copied to chroma positions x / 4 .. x / 4 + 3.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(cbs, crs), zero);
        const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(packed));
        std::memcpy(cb + x / 4, &both, 4);
        std::memcpy(cr + x / 4, reinterpret_cast<const unsigned char *>(&both) + 4, 4);
    }
    // The number of pixels converted, always a multiple of 16.
    return x;
}

bool hasSsse3() {
    static const bool supported = __builtin_cpu_supports("ssse3") != 0;
    return supported;
}
#endif

// One band of eight rows in the layout jpeg_write_raw_data wants: luma at
// full width, chroma at a quarter, each row padded to whole 8-sample blocks
// by repeating its last sample.
class RawBand {
public:
    // Example: width 10 gives chroma width 3, luma stride 16 and chroma stride 8. The storage is
    // then 8 * (16 + 2 * 8) = 256 samples: eight luma rows, then eight Cb rows, then eight Cr
    // rows.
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
            // Clamping keeps reads inside the image when the height is not a multiple of eight.
            // For height 10, the second band reads rows 8, 9, 9, 9, 9, 9, 9, 9.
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
        int done = 0;
#ifdef R57_JPEG_SSSE3
        if (hasSsse3()) {
            // The vector path's pixel count divided by four is the number of whole groups it
            // finished; without SSSE3, done stays 0 and the scalar loop converts every group.
            done = convertSsse3(src, m_width, luma, cb, cr) / 4;
        }
#endif
        convertGroupsScalar(src, done, groups, luma, cb, cr);
        const int x = 4 * groups;
        // Example: width 10 has two whole groups. Pixels 8 and 9 get their own luma, and the
        // chroma sum uses pixels 8, 9, 9 and 9, stored as chroma sample 2.
        if (x < m_width) {
            // A last partial group repeats the row's last pixel.
            std::int32_t sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t *p = src + 3 * std::min(x + k, m_width - 1);
                if (x + k < m_width) {
                    luma[x + k] = lumaOf(p[0], p[1], p[2]);
                }
                sr += p[0];
                sg += p[1];
                sb += p[2];
            }
            cb[groups] = chromaOf(kRCb, kGCb, kBCb, sr, sg, sb);
            cr[groups] = chromaOf(kRCr, kGCr, kBCr, sr, sg, sb);
        }
        // Copies the last real sample to the end of the stride; for width 10, luma 10 .. 15 repeat
        // luma[9] and Cb 3 .. 7 repeat Cb[2].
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
    // The error manager and exitOnError are installed before jpeg_create_compress, so even a
    // failure during creation jumps back here instead of going to libjpeg's default handler, which
    // exits the process.
    cinfo->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = exitOnError;
    errors->manager.emit_message = ignoreMessage;
    errors->manager.output_message = ignoreOutput;
    // setjmp returns 0 when it is armed and 1 after exitOnError jumps. Nothing in this frame has a
    // destructor, so the jump skips no cleanup.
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
    // jpeg_set_defaults reads in_color_space, so the input fields must be set first.
    // jpeg_set_colorspace resets the sampling factors, so the 4 x 1 and 1 x 1 factors are set
    // after it.
    jpeg_set_defaults(cinfo);
    jpeg_set_colorspace(cinfo, JCS_YCbCr);
    jpeg_set_quality(cinfo, kJpegQuality, TRUE);
    cinfo->comp_info[0].h_samp_factor = 4;
    cinfo->comp_info[0].v_samp_factor = 1;
    for (int c = 1; c < 3; ++c) {
        cinfo->comp_info[c].h_samp_factor = 1;
        cinfo->comp_info[c].v_samp_factor = 1;
    }
    // Raw input skips libjpeg's colour conversion and downsampling, so RawBand's planes must
    // already be YCbCr at the component sizes set above.
    cinfo->raw_data_in = TRUE;
    cinfo->dct_method = JDCT_ISLOW;
    jpeg_start_compress(cinfo, TRUE);
    for (int y = 0; y < image->height(); y += 8) {
        band->fill(*image, y);
        // Every vertical factor is 1, so one iMCU row is eight rows, the smallest amount
        // jpeg_write_raw_data takes; any other returned count is treated as failure.
        if (jpeg_write_raw_data(cinfo, band->planes(), 8) != 8) {
            jpeg_destroy_compress(cinfo);
            return false;
        }
    }
    // Writes the end-of-image marker and calls termDestination to flush the last buffer.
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
    // Allocated on the heap because Destination carries the 64 KiB output buffer.
    auto destination = std::make_unique<Destination>();
    destination->sink = &sink;
    destination->failed = false;
    RawBand band(image.width());
    const bool encoded = compress(&cinfo, &errors, destination.get(), &band, &image);
    // A sink failure does not stop libjpeg, so it is checked only after the encode.
    return encoded && !destination->failed;
}

} // namespace r57::output
