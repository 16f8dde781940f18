/*
 * Builds the generated output name and probes the folder for clashes. MakeAutoFileName counts up
 * from 01 and asks FileNameExists about each candidate. FileNameExists lists the whole folder once
 * per call and compares names in capitals.
 */
#include "auto_file_name.h"

#include <cctype>
#include <cstdio>
#include <system_error>

namespace r57::output {

namespace {

std::string toCapitals(std::string text) {
    for (char &c : text) {
        // Going through unsigned char keeps std::toupper defined for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool hasExtension(const std::string &capitalName, std::string_view extension) {
    return capitalName.size() >= extension.size() &&
           capitalName.compare(capitalName.size() - extension.size(), extension.size(),
                               extension) == 0;
}

} // namespace

bool FileNameExists(const std::filesystem::path &folder, std::string_view candidate,
                    FileTypeCode type) {
    const std::string_view extension = fileTypeExtension(type);
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return false;
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            return false;
        }
        std::error_code statError;
        // An entry whose type cannot be read gives false here and is then compared like a file.
        if (it->is_directory(statError)) {
            continue;
        }
        const std::string name = toCapitals(it->path().filename().string());
        if (hasExtension(name, extension) && name == candidate) {
            return true;
        }
    }
    return false;
}

std::string MakeAutoFileName(std::string_view modelText, const std::filesystem::path &folder,
                             FileTypeCode type, std::time_t now) {
    std::tm local{};
    // localtime_r fills a caller's struct instead of the static buffer of localtime, so calls from
    // several threads do not clash.
    localtime_r(&now, &local);
    char date[48];
    std::snprintf(date, sizeof date, "%02d%02d%02d_", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday);
    const std::string stem = std::string(modelText.substr(0, 4)) + "_" + date;
    const std::string_view extension = fileTypeExtension(type);
    for (unsigned long long n = 1;; ++n) {
        char counter[24];
        // The counter has at least two digits: 1 gives 01 and 100 gives 100.
        std::snprintf(counter, sizeof counter, "%02llu", n);
        std::string candidate = stem + counter + std::string(extension);
        if (!FileNameExists(folder, candidate, type)) {
            return candidate;
        }
    }
}

} // namespace r57::output
