/*
 * Converts a page record to and from the text of page.json with nlohmann::json. Small helpers read
 * and write points, four-corner lists, kernels and file names, and throw std::runtime_error for
 * any shape they reject. parsePageJson catches these errors and the library's own exceptions for
 * missing keys or wrong types, and reports each one as an error string with no record. pageJson
 * starts from the document the record was read from, so keys it does not set are written back
 * unchanged.
 */
#include "album/album_page.h"

#include <cstdio>
#include <ctime>

namespace r57::album {

namespace {

using nlohmann::json;

json pointJson(image::Point p) {
    return json::array({p.x, p.y});
}

// Each coordinate must be a JSON integer, so a value such as 1.5 or "3" is rejected rather than
// converted.
image::Point readPoint(const json &value) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
        !value[1].is_number_integer())
        throw std::runtime_error("a point is not two whole numbers");
    return {value[0].get<int>(), value[1].get<int>()};
}

std::array<image::Point, 4> readFour(const json &value) {
    if (!value.is_array() || value.size() != 4)
        throw std::runtime_error("a corner list does not have four points");
    std::array<image::Point, 4> points{};
    for (std::size_t i = 0; i < 4; ++i)
        points[i] = readPoint(value[i]);
    return points;
}

json fourJson(const std::array<image::Point, 4> &points) {
    json list = json::array();
    for (const image::Point &p : points)
        list.push_back(pointJson(p));
    return list;
}

json kernelJson(const image::Kernel3x3 &kernel) {
    return {{"weights", kernel.weights}, {"divisor", kernel.divisor}};
}

// The nine weights are read in order. A divisor of zero is rejected here, so no kernel read from a
// page reaches composition with one.
image::Kernel3x3 readKernel(const json &value) {
    image::Kernel3x3 kernel;
    const json &weights = value.at("weights");
    if (!weights.is_array() || weights.size() != 9)
        throw std::runtime_error("a smoothing kernel does not have nine weights");
    for (std::size_t i = 0; i < 9; ++i)
        kernel.weights[i] = weights[i].get<int>();
    kernel.divisor = value.at("divisor").get<int>();
    if (kernel.divisor == 0)
        throw std::runtime_error("a smoothing kernel divides by zero");
    return kernel;
}

// A file name that stays inside the page's folder.
std::string readFileName(const json &value) {
    std::string name = value.get<std::string>();
    // The name must not be empty, ".", ".." or contain '/' or NUL, so that joining the folder and
    // the name points straight at a file in the page's folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw std::runtime_error("a file name leaves the page's folder");
    return name;
}

} // namespace

// Only the 'T' at index 10 and the ':' at index 13 are checked. Then five characters are taken
// from index 11, which gives "10:42" for the example below.
std::string captureClockTime(const std::string &captured) {
    // 2026-12-13T10:42:05+01:00
    if (captured.size() < 16 || captured[10] != 'T' || captured[13] != ':')
        return {};
    return captured.substr(11, 5);
}

std::string localTimestamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r converts for the process's time zone, so the offset written is that zone's
    // offset at `when`.
    localtime_r(&seconds, &local);
    char text[40];
    // strftime returns 0 when the text does not fit in the 40 bytes, and the stamp is then empty.
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
        return {};
    std::string stamp = text;
    // +0100 to +01:00
    if (stamp.size() >= 5)
        stamp.insert(stamp.size() - 2, ":");
    return stamp;
}

std::string pageJson(const PageRecord &page) {
    // A record whose document is not an object starts from an empty one instead.
    json document = page.document.is_object() ? page.document : json::object();
    document["version"] = 1;
    document["captured"] = page.captured;
    document["board"] = page.boardFile;
    // Optional keys are erased when the record lacks them, so a screenshot or adjustment still
    // held in the read document does not outlive its removal.
    if (page.screenshotFile.empty())
        document.erase("screenshot");
    else
        document["screenshot"] = page.screenshotFile;
    document["strips"] = {{"shown", page.strips.stripMode},
                          {"header", page.strips.headerHeight},
                          {"footer", page.strips.footerHeight}};
    const image::ComposeSettings &c = page.compose;
    document["composition"] = {{"markColour", c.markColour},
                               {"wideBoard", c.wideBoard},
                               {"screen", json::array({c.screen.width, c.screen.height})},
                               {"largeKernel", kernelJson(c.kernels.large)},
                               {"smallKernel", kernelJson(c.kernels.small)}};
    document["detected"] = {{"corners", fourJson(page.detected.p)},
                            {"marksFound", page.foundMarks}};
    if (page.look)
        document["adjusted"] = {{"quad", fourJson(page.look->quad)},
                                {"position", pointJson(page.look->position)}};
    else
        document.erase("adjusted");
    // composedPageFile hashes this exact text, so any change in the output, down to indentation or
    // the final newline, renames every kept composition.
    return document.dump(2) + "\n";
}

std::optional<PageRecord> parsePageJson(const std::string &text, int number, std::string &error) {
    try {
        PageRecord page;
        // The number comes from the caller, because pageJson does not write one.
        page.number = number;
        page.document = json::parse(text);
        const json &d = page.document;
        if (!d.is_object())
            throw std::runtime_error("not a JSON object");
        // at() throws for a missing key and get() throws for a wrong type. Both end in the catch
        // below.
        page.captured = d.at("captured").get<std::string>();
        page.boardFile = readFileName(d.at("board"));
        // Only screenshot and adjusted may be absent; every other key is required.
        if (d.contains("screenshot"))
            page.screenshotFile = readFileName(d.at("screenshot"));
        const json &strips = d.at("strips");
        page.strips = {strips.at("shown").get<bool>(), strips.at("header").get<int>(),
                       strips.at("footer").get<int>()};
        const json &c = d.at("composition");
        page.compose.markColour = c.at("markColour").get<int>();
        page.compose.wideBoard = c.at("wideBoard").get<bool>();
        // The screen size is stored as a two-integer array and read as a point, with x as the
        // width and y as the height.
        const image::Point screen = readPoint(c.at("screen"));
        page.compose.screen = {screen.x, screen.y};
        page.compose.kernels.large = readKernel(c.at("largeKernel"));
        page.compose.kernels.small = readKernel(c.at("smallKernel"));
        const json &detected = d.at("detected");
        page.detected.p = readFour(detected.at("corners"));
        page.foundMarks = detected.at("marksFound").get<unsigned>();
        if (d.contains("adjusted")) {
            const json &adjusted = d.at("adjusted");
            page.look = image::ProjectionLook{readFour(adjusted.at("quad")),
                                              readPoint(adjusted.at("position"))};
        }
        return page;
    } catch (const std::exception &e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace r57::album
