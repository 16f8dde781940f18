/*
 * Opens a path as a regular file and reads its first 26 bytes to choose PNG or JPEG by content. It
 * then hands the rewound file to that codec's adapter. A PNG too short for its declared size is
 * refused before any decoding.
 */
#include "image/codecs/read_image_file.h"
#include "image/codecs/codec_adapters.h"
#include "image/codecs/png_data_bound.h"
#include "image/codecs/png_format.h"
#include "image/codecs/stdio_file.h"
#include "platform/system/regular_file.h"

#include <cerrno>

#include <cstdio>
#include <cstring>

namespace r57::image {

ReadResult readImageFile(const std::filesystem::path &path, Raster &out) {
    FileHandle file(platform::openRegularFile(path));
    if (!file) {
        // Taken at once, because the string work below may change errno.
        const int error = errno;
        if (error == EISDIR)
            return {ReadStatus::CannotOpen, "cannot open " + path.string() + ": it is a folder"};
        if (error == EINVAL)
            return {ReadStatus::CannotOpen,
                    "cannot open " + path.string() + ": it is not a regular file"};
        return {ReadStatus::CannotOpen,
                "cannot open " + path.string() + ": " + std::strerror(error)};
    }
    // 26 bytes reach the signature and the header chunk up to its colour type, which is what
    // pngLongEnough needs.
    unsigned char magic[26] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.get());
    // Rewound so that each decoder reads from the file's start.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0)
        return {ReadStatus::CannotOpen, "cannot read " + path.string()};
    if (got >= 8 && std::memcmp(magic, kPngSignature, 8) == 0) {
        // Where the length cannot be found, the largest value lets the check pass and leaves the
        // judgement to the decoder.
        if (!pngLongEnough(magic, got, fileLength(file.get()).value_or(UINTMAX_MAX)))
            return {ReadStatus::Corrupt, "damaged PNG image: " + path.string() +
                                             " is too short for the size it declares"};
        return detail::readPng(file.get(), out);
    }
    if (got >= 3 && magic[0] == 0xff && magic[1] == 0xd8 && magic[2] == 0xff)
        return detail::readJpeg(file.get(), out);
    return {ReadStatus::NotAnImage, path.string() + " is neither a PNG nor a JPEG image"};
}

} // namespace r57::image
