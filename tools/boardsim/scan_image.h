#pragma once
// A generated scan of the board's sheet: near-white paper with light noise,
// the projected monitor filling 90 % of the sheet's width or height
// (slightly keystoned, showing a light slide), a few handwriting strokes
// inside it, and the four ring marks that the program shows at the corners
// of the projector monitor, as they land on the sheet.
//
// Coordinates are pixels with (0, 0) the top-left corner, x to the right and
// y down; "monitor" coordinates are pixels of the projector monitor, "scan"
// coordinates pixels of the generated image. Pure functions, any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace r57::boardsim {

struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb8 &, const Rgb8 &) = default;
};

// The program's five mark colours by name or index: white, red, green,
// blue, black (0 to 4).
std::optional<Rgb8> markColourByName(std::string_view name);

struct ScanSpec {
    int width = 2400;
    int height = 1800;
    int monitorWidth = 1024;
    int monitorHeight = 768;
    Rgb8 markColour{255, 0, 0};
    std::uint32_t seed = 1;
};

// Empty when the spec can be generated, else why not.
std::string checkScanSpec(const ScanSpec &spec);

// The ring marks on the monitor, in monitor pixels: ring size (outer
// diameter), ring width, inset from the top and bottom edges, and each
// ring's top-left corner in the order top-left, top-right, bottom-right,
// bottom-left.
struct MarkGeometry {
    int size = 0;
    int ringWidth = 0;
    int inset = 0;
    std::array<std::array<int, 2>, 4> origin{};
};

MarkGeometry markGeometry(int monitorWidth, int monitorHeight);

struct PointF {
    double x = 0;
    double y = 0;
};

// Where the monitor lands on the sheet, in scan pixels: the monitor's
// corners and the centres of the four rings (top-left, top-right,
// bottom-right, bottom-left).
struct ScanLayout {
    std::array<PointF, 4> monitorCorners{};
    std::array<PointF, 4> markCentres{};
};

ScanLayout scanLayout(const ScanSpec &spec);
// Maps a monitor point into scan pixels.
PointF monitorToScan(const ScanSpec &spec, PointF monitorPoint);

struct ScanImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom, 3 bytes per pixel, no padding

    Rgb8 pixel(int x, int y) const;
};

// Deterministic for a given spec. An invalid spec gives an empty image.
ScanImage generateScan(const ScanSpec &spec);

// The PNG file bytes of generateScan(spec); empty for an invalid spec.
std::vector<std::uint8_t> generateScanPng(const ScanSpec &spec);

} // namespace r57::boardsim
