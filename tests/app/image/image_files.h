#pragma once
// Writers of small PNG files for the loading tests, straight through
// libpng so that every colour type can be produced.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace r57::image::test {

struct PngSpec {
    int width = 0, height = 0;
    int colourType = 2; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> pixels;  // packed rows as the PNG stores them
    std::vector<std::uint8_t> palette; // RGB triples
    std::vector<std::uint8_t> trns;
};

std::vector<std::uint8_t> encodePng(const PngSpec &spec);

void writeBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

} // namespace r57::image::test
