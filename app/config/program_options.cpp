/*
 * Reads and writes the extra program options as an IniDocument. Loading starts from
 * ProgramOptions' defaults and replaces only the values that the file gives and that are well
 * formed. Storing reads the current file first, so keys it does not set stay in place, then writes
 * it back through replaceFileContents.
 */
#include "config/program_options.h"

#include "config/ini_document.h"
#include "platform/system/atomic_file.h"

#include <fstream>
#include <sstream>

namespace r57::config {

namespace {

// 1 MiB; a larger options file is treated as empty.
constexpr std::uintmax_t kLargestFile = 1024 * 1024;

// Returns an empty document when the path is not a regular file, is too large, or its size cannot
// be read. Because of the order of the tests, file_size only runs for a regular file.
IniDocument readDocument(const std::filesystem::path &file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kLargestFile || error)
        return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return IniDocument(bytes.str());
}

// Only these exact lower-case spellings count; anything else, such as "TRUE" or "2", leaves
// `fallback`.
bool readFlag(const IniDocument &document, const char *section, const char *key, bool fallback) {
    const auto value = document.value(section, key);
    if (!value)
        return fallback;
    if (*value == "1" || *value == "true" || *value == "yes" || *value == "on")
        return true;
    if (*value == "0" || *value == "false" || *value == "no" || *value == "off")
        return false;
    return fallback;
}

} // namespace

bool knownAutoSaveType(const std::string &type) {
    return type == "jpg" || type == "png" || type == "pdf";
}

std::filesystem::path optionsFileFor(const std::filesystem::path &settingsFile) {
    return settingsFile.parent_path() / kOptionsFileName;
}

ProgramOptions loadProgramOptions(const std::filesystem::path &file) {
    const IniDocument document = readDocument(file);
    ProgramOptions options;
    options.keepCapturesInAlbum =
        readFlag(document, "Album", "KeepEveryCapture", options.keepCapturesInAlbum);
    options.saveEveryCapture =
        readFlag(document, "AutoSave", "SaveEveryCapture", options.saveEveryCapture);
    // An empty Folder value is taken as given, which clears the folder.
    if (const auto folder = document.value("AutoSave", "Folder"))
        options.autoSaveFolder = *folder;
    // An unknown type, such as "bmp", keeps the default "jpg".
    if (const auto type = document.value("AutoSave", "Type"); type && knownAutoSaveType(*type))
        options.autoSaveType = *type;
    options.showTrayIcon = readFlag(document, "Tray", "ShowIcon", options.showTrayIcon);
    options.captureShortcutOn =
        readFlag(document, "Shortcut", "CaptureOn", options.captureShortcutOn);
    // An empty Capture value keeps the default shortcut.
    if (const auto keys = document.value("Shortcut", "Capture"); keys && !keys->empty())
        options.captureShortcut = *keys;
    options.recogniseText = readFlag(document, "TextRecognition", "Enabled", options.recogniseText);
    if (const auto languages = document.value("TextRecognition", "Languages"))
        options.recognitionLanguages = *languages;
    return options;
}

std::error_code storeProgramOptions(const std::filesystem::path &file,
                                    const ProgramOptions &options) {
    // A line break would end the value and start a line of its own.
    if (options.autoSaveFolder.string().find_first_of("\r\n") != std::string::npos ||
        options.captureShortcut.find_first_of("\r\n") != std::string::npos ||
        options.recognitionLanguages.find_first_of("\r\n") != std::string::npos)
        return std::make_error_code(std::errc::invalid_argument);
    // An oversized or unreadable options file starts from an empty document here, so the rewritten
    // file then holds only the keys set below.
    IniDocument document = readDocument(file);
    // Flags are written as "1" or "0", spellings that readFlag reads back.
    document.setValue("Album", "KeepEveryCapture", options.keepCapturesInAlbum ? "1" : "0");
    document.setValue("AutoSave", "SaveEveryCapture", options.saveEveryCapture ? "1" : "0");
    document.setValue("AutoSave", "Folder", options.autoSaveFolder.string());
    document.setValue("AutoSave", "Type", options.autoSaveType);
    document.setValue("Tray", "ShowIcon", options.showTrayIcon ? "1" : "0");
    document.setValue("Shortcut", "CaptureOn", options.captureShortcutOn ? "1" : "0");
    document.setValue("Shortcut", "Capture", options.captureShortcut);
    document.setValue("TextRecognition", "Enabled", options.recogniseText ? "1" : "0");
    document.setValue("TextRecognition", "Languages", options.recognitionLanguages);
    return platform::replaceFileContents(file, document.bytes());
}

} // namespace r57::config
