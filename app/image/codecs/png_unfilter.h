#pragma once
// PNG row filters undone (None, Sub, Up, Average, Paeth), for whole-byte
// pixels of 1 to 4 bytes.
#include <cstddef>
#include <cstdint>

namespace r57::image::detail {

// `in`: the row's filtered bytes after its filter byte; `prior`: the row
// above, unfiltered (all zeros for the first row). `out` may be `in` or lie
// before it in the same buffer (each byte is read before any write reaches
// it), but must not overlap `prior`.
// `filter` is 0 to 4 (checked by the caller).
void unfilterRow(int filter, const std::uint8_t *in, const std::uint8_t *prior, std::uint8_t *out,
                 std::size_t rowBytes, int bytesPerPixel);

} // namespace r57::image::detail
