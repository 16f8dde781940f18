#pragma once
// The recogniser's language data: where it is installed, which languages it holds, and the
// Debian package that brings a missing one. Any thread.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace r57::text {

// The folder of the language files: TESSDATA_PREFIX when set, else the one the system's
// recogniser was installed with.
std::filesystem::path languageDataFolder();

// The languages installed in `folder` (the names of its *.traineddata files), sorted; the
// script and orientation data ("osd") is no language to read.
std::vector<std::string> installedLanguages(const std::filesystem::path &folder);

// A language list as the settings and the command line give it: names joined by '+' (also ','
// or spaces). Names are kept only when made of letters, digits and '_' (as the data's file
// names are), so that no name reaches outside the folder; duplicates are dropped.
std::vector<std::string> parseLanguages(std::string_view text);

// The names joined by '+', as the recogniser takes them.
std::string joinLanguages(const std::vector<std::string> &languages);

// The Debian package with a language's data: tesseract-ocr-<name>, '_' turned to '-' and
// lower case (chi_sim -> tesseract-ocr-chi-sim).
std::string languagePackage(std::string_view language);

// "Text recognition needs the language data for fra: install the package tesseract-ocr-fra."
// for each missing language, joined by a space.
std::string missingLanguagesMessage(const std::vector<std::string> &missing);

} // namespace r57::text
