#pragma once
// Readers for the files the writers produce, built on the codec libraries
// directly so that the tests do not trust the code under test.
#include "raster/raster.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace r57::output::test {

std::vector<unsigned char> readBytes(const std::filesystem::path &file);
// True when the file holds exactly `text` (no dump of a large file on failure).
bool holds(const std::filesystem::path &file, const std::string &text);

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    std::array<int, 3> hSamp{};
    std::array<int, 3> vSamp{};
    bool progressive = false;
    bool arithmetic = false;
    bool hasComment = false;
    // Quantisation tables 0 (luma) and 1 (chroma) in natural order.
    std::array<std::array<unsigned, 64>, 2> quant{};
    std::array<int, 3> quantTableOf{};
    image::Raster pixels;
};

std::optional<JpegInfo> decodeJpeg(const std::vector<unsigned char> &bytes);

struct PngInfo {
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    image::Raster pixels;
};

std::optional<PngInfo> decodePng(const std::vector<unsigned char> &bytes);

// libjpeg's standard tables scaled for a quality, as jpeg_set_quality sets them.
std::array<std::array<unsigned, 64>, 2> standardQuantTables(int quality);

// Largest per-channel difference and the mean absolute difference.
struct Difference {
    int largest = 0;
    double mean = 0.0;
};
Difference compare(const image::Raster &a, const image::Raster &b);

} // namespace r57::output::test
