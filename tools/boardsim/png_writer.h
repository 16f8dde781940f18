#pragma once
// PNG encoding for the board's images, with libpng's errors caught inside.
// Runs on the calling thread.
#include <cstdint>
#include <span>
#include <vector>

namespace r57::boardsim {

// 8-bit RGB rows, top to bottom, no padding. Empty result on any error.
std::vector<std::uint8_t> encodePngRgb(int width, int height, std::span<const std::uint8_t> rgb);

// True when bytes start with the PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> bytes);

} // namespace r57::boardsim
