// A custom mutation for the board image target: inside a PNG, one chunk's
// data is mutated and its length and CRC are set right again, and sometimes
// the image data is inflated, mutated and deflated again, so that most
// mutations get past libpng's checks to the decoder and to our own code
// behind it. Anything that is not a PNG gets libFuzzer's own mutations.
// Built into the libFuzzer program only.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t kPrefix = 2; // the target's flags and footer bytes
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Chunk {
    std::uint8_t type[4];
    std::vector<std::uint8_t> data;
};

std::uint32_t readBig32(const std::uint8_t *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

void putBig32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

bool parseChunks(const std::uint8_t *data, std::size_t size, std::vector<Chunk> &chunks) {
    std::size_t at = sizeof kSignature;
    while (at + 12 <= size) {
        const std::uint32_t length = readBig32(data + at);
        if (length > size - at - 12) {
            return false;
        }
        Chunk c;
        std::memcpy(c.type, data + at + 4, 4);
        c.data.assign(data + at + 8, data + at + 8 + length);
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return !chunks.empty();
}

std::vector<std::uint8_t> inflateAll(const std::vector<std::uint8_t> &in) {
    std::vector<std::uint8_t> out(std::max<std::size_t>(in.size() * 4, 256));
    for (;;) {
        uLongf length = static_cast<uLongf>(out.size());
        const int rc = uncompress(out.data(), &length, in.data(), static_cast<uLong>(in.size()));
        if (rc == Z_OK) {
            out.resize(length);
            return out;
        }
        if (rc != Z_BUF_ERROR || out.size() > (1u << 20)) {
            return {};
        }
        out.resize(out.size() * 2);
    }
}

std::vector<std::uint8_t> deflateAll(const std::vector<std::uint8_t> &in) {
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(in.size())));
    uLongf length = static_cast<uLongf>(out.size());
    if (compress(out.data(), &length, in.data(), static_cast<uLong>(in.size())) != Z_OK) {
        return {};
    }
    out.resize(length);
    return out;
}

void mutateBytes(std::vector<std::uint8_t> &bytes, std::size_t room) {
    const std::size_t size = bytes.size();
    bytes.resize(size + room);
    bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::vector<Chunk> chunks;
    const bool png = size >= kPrefix + sizeof kSignature &&
                     std::memcmp(data + kPrefix, kSignature, sizeof kSignature) == 0 &&
                     parseChunks(data + kPrefix, size - kPrefix, chunks);
    if (!png || seed % 8 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    Chunk &chunk = chunks[(seed / 8) % chunks.size()];
    const bool imageData = std::memcmp(chunk.type, "IDAT", 4) == 0;
    const std::size_t room = maxSize > size ? std::min<std::size_t>(maxSize - size, 64) : 0;
    if (imageData && (seed / 64) % 2 == 0) {
        std::vector<std::uint8_t> raw = inflateAll(chunk.data);
        if (!raw.empty()) {
            mutateBytes(raw, 64);
            chunk.data = deflateAll(raw);
        } else {
            mutateBytes(chunk.data, room);
        }
    } else if ((seed / 64) % 16 == 1) {
        chunk.type[(seed / 1024) % 4] ^= 0x20; // case bits: critical, public, safe to copy
    } else {
        mutateBytes(chunk.data, room);
    }

    std::vector<std::uint8_t> out(data, data + kPrefix + sizeof kSignature);
    for (const Chunk &c : chunks) {
        putBig32(out, static_cast<std::uint32_t>(c.data.size()));
        out.insert(out.end(), c.type, c.type + 4);
        out.insert(out.end(), c.data.begin(), c.data.end());
        uLong crc = crc32(0, c.type, 4);
        crc = crc32(crc, c.data.data(), static_cast<uInt>(c.data.size()));
        putBig32(out, static_cast<std::uint32_t>(crc));
    }
    if (out.size() > maxSize) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
