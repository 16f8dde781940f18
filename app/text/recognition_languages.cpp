/*
 * Finds and names the recogniser's language data. The folder comes from the environment or a
 * build-time path. installedLanguages lists the folder's data files, and parseLanguages and
 * joinLanguages convert between a typed list and the '+' form. The package and message helpers
 * turn missing names into install advice. validName checks every name taken from a file or from
 * text.
 */
#include "text/recognition_languages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace r57::text {

namespace {

constexpr std::string_view kDataSuffix = ".traineddata";

bool validName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        // The cast to unsigned char keeps std::isalnum defined for negative char values.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

} // namespace

std::filesystem::path languageDataFolder() {
    if (const char *prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != 0) {
        return prefix;
    }
    return R57_TESSDATA_FOLDER;
}

std::vector<std::string> installedLanguages(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing or unreadable folder sets error and ends the loop with what was found so far,
    // without throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        // A file named just ".traineddata" has no language name and is skipped.
        if (file.size() <= kDataSuffix.size() || !file.ends_with(kDataSuffix)) {
            continue;
        }
        std::string name = file.substr(0, file.size() - kDataSuffix.size());
        if (validName(name) && name != "osd") {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> parseLanguages(std::string_view text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // The <= lets a trailing empty piece be read. Empty pieces fail validName, so "eng++fra" gives
    // eng and fra and then stops at 9.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("+, \t", at), text.size());
        const std::string_view name = text.substr(at, end - at);
        if (validName(name) && std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
        at = end + 1;
    }
    return names;
}

std::string joinLanguages(const std::vector<std::string> &languages) {
    std::string joined;
    for (const std::string &name : languages) {
        joined += (joined.empty() ? "" : "+") + name;
    }
    return joined;
}

std::string languagePackage(std::string_view language) {
    std::string package = "tesseract-ocr-";
    for (const char c : language) {
        package += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return package;
}

std::string missingLanguagesMessage(const std::vector<std::string> &missing) {
    std::string text;
    for (const std::string &name : missing) {
        text += (text.empty() ? "" : " ") +
                std::string("Text recognition needs the language data for ") + name +
                ": install the package " + languagePackage(name) + ".";
    }
    return text;
}

} // namespace r57::text
