#pragma once
// One page of an album: what a capture needs to be composed again, kept in
// its own folder (pages/NNNN/) as the board's scan as received, the projector
// screenshot and page.json. page.json is written last, so a folder without it
// is a page still being written, or one a crash cut short; readers skip it.
#include "image/composition/compose_projection.h"
#include "image/composition/compose_scan.h"
#include "image/composition/load_board_image.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace r57::album {

struct PageRecord {
    int number = 0;             // the folder's number: stable, not the position in the album
    std::string captured;       // local time with its offset: 2026-12-13T10:42:05+01:00
    std::string boardFile;      // file names inside the page's folder
    std::string screenshotFile; // empty: the capture had no screenshot
    image::BoardLoadOptions strips;
    image::ComposeSettings compose;
    image::ProjectionCorners detected; // all zero: no marks found
    unsigned foundMarks = 0;
    // Where the projection is, as captured and then adjusted by hand; none
    // when the capture could not be composed.
    std::optional<image::ProjectionLook> look;
    // page.json as read, fields this version does not know included, so that
    // rewriting a page keeps them.
    nlohmann::json document = nlohmann::json::object();
};

// "HH:MM" of the capture as its clock showed it; "" when not readable.
std::string captureClockTime(const std::string &captured);
// The local time of `when` with its offset from UTC.
std::string localTimestamp(std::chrono::system_clock::time_point when);

// page.json's text for a record; its `document` keeps unknown fields.
std::string pageJson(const PageRecord &page);
// Reads page.json's text; nothing with `error` set when it is damaged.
std::optional<PageRecord> parsePageJson(const std::string &text, int number, std::string &error);

} // namespace r57::album
