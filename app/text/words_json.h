#pragma once
// A screenshot's recognised words as JSON: what r57cli ocr prints and what an album page keeps
// in words.json. {"width": W, "height": H, "words": [{"text": "...", "box": [x, y, w, h],
// "confidence": C}, ...]}, boxes in screenshot pixels. Any thread.
#include "text/recognised_word.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace r57::text {

nlohmann::json screenshotTextJson(const ScreenshotText &text);

// Nothing when the JSON is not such a document or not JSON at all; a word whose entries are
// malformed is left out.
std::optional<ScreenshotText> screenshotTextFromJson(std::string_view json);

} // namespace r57::text
