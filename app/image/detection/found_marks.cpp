/*
 * Turns the four-bit found mask into what is missing, for a list and for the status line. Both
 * functions test bits 0 to 3 in corner order, so each clear bit selects the entry with the same
 * index in kNames or kWords. Bits above the fourth are never tested.
 */
#include "image/detection/found_marks.h"

#include <array>

namespace r57::image {
namespace {

constexpr std::array<std::string_view, 4> kNames = {"top-left", "top-right", "bottom-right",
                                                    "bottom-left"};
constexpr std::array<std::string_view, 4> kWords = {"top left", "top right", "bottom right",
                                                    "bottom left"};
constexpr std::string_view kTail = ": the default area is shown; drag the handles to fit";

} // namespace

std::vector<std::string_view> missingMarkNames(unsigned found) {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < 4; ++i)
        if ((found & (1u << i)) == 0)
            names.push_back(kNames[i]);
    return names;
}

std::string missingMarksSentence(unsigned found) {
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < 4; ++i)
        if ((found & (1u << i)) == 0)
            words.push_back(kWords[i]);
    if (words.empty())
        return {};
    std::string s;
    // When all four bits are clear, the corner words are not listed.
    if (words.size() == 4) {
        s = "No marks found";
    } else {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0)
                s += i + 1 == words.size() ? " and " : ", ";
            s += words[i];
        }
        // Capitalises by ASCII offset, which relies on every kWords entry starting with a
        // lowercase letter: 't' becomes 'T'.
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
        s += words.size() == 1 ? " mark not found" : " marks not found";
    }
    s += kTail;
    return s;
}

} // namespace r57::image
