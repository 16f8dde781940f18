/*
 * Converts a screenshot's recognised words to and from the JSON document. The writer emits every
 * word with its box and a confidence rounded to one decimal. The reader accepts only an object
 * with integer width and height above zero and a words array. It then skips, rather than rejects,
 * any word lacking a string text or a box of four integers; a missing or non-numeric confidence
 * leaves the word's default.
 */
#include "text/words_json.h"

#include <algorithm>
#include <cmath>

namespace r57::text {

nlohmann::json screenshotTextJson(const ScreenshotText &text) {
    nlohmann::json words = nlohmann::json::array();
    for (const RecognisedWord &word : text.words) {
        const WordBox &b = word.box;
        // Rounded to a tenth, as the recogniser rates no finer.
        const double confidence = static_cast<double>(std::lround(word.confidence * 10.0F)) / 10.0;
        // For example, a confidence of 0.87 becomes lround(8.7) = 9, then 0.9.
        words.push_back({{"text", word.text},
                         {"box", {b.x, b.y, b.width, b.height}},
                         {"confidence", confidence}});
    }
    return {{"width", text.width}, {"height", text.height}, {"words", std::move(words)}};
}

std::optional<ScreenshotText> screenshotTextFromJson(std::string_view json) {
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // object, so it ends in nullopt below.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object() || !document.contains("width") || !document.contains("height") ||
        !document["width"].is_number_integer() || !document["height"].is_number_integer() ||
        !document.contains("words") || !document["words"].is_array()) {
        return std::nullopt;
    }
    ScreenshotText text;
    text.width = document["width"].get<int>();
    text.height = document["height"].get<int>();
    if (text.width <= 0 || text.height <= 0) {
        return std::nullopt;
    }
    for (const nlohmann::json &word : document["words"]) {
        if (!word.is_object() || !word.contains("text") || !word["text"].is_string() ||
            !word.contains("box") || !word["box"].is_array() || word["box"].size() != 4) {
            continue;
        }
        const nlohmann::json &box = word["box"];
        // A box such as [1, 2.5, 3, 4] fails here because 2.5 is not an integer, and only that
        // word is dropped.
        if (!std::all_of(box.begin(), box.end(),
                         [](const nlohmann::json &n) { return n.is_number_integer(); })) {
            continue;
        }
        RecognisedWord read;
        read.text = word["text"].get<std::string>();
        read.box = {box[0].get<int>(), box[1].get<int>(), box[2].get<int>(), box[3].get<int>()};
        if (word.contains("confidence") && word["confidence"].is_number()) {
            read.confidence = word["confidence"].get<float>();
        }
        text.words.push_back(std::move(read));
    }
    return text;
}

} // namespace r57::text
