#pragma once
// Options that go beyond the settings file, kept in R57Software.options
// beside it so that the settings file stays as other tools expect it. Same
// ini syntax; keys and sections this version does not know are kept when the
// file is rewritten. Read by the program and r57cli alike.
#include <filesystem>
#include <string>
#include <system_error>

namespace r57::config {

inline constexpr const char *kOptionsFileName = "R57Software.options";

struct ProgramOptions {
    // Every capture also becomes a page of the current album.
    bool keepCapturesInAlbum = true;
    // Every capture is also saved, under the generated name, into
    // `autoSaveFolder` as `autoSaveType`: "jpg", "png" or "pdf".
    bool saveEveryCapture = false;
    std::filesystem::path autoSaveFolder{};
    std::string autoSaveType = "jpg";
    // An icon in the desktop's tray, for a capture without the main window.
    bool showTrayIcon = false;
    // A key combination that captures from every program (QKeySequence's
    // portable text); kept while turned off, for turning it on again.
    bool captureShortcutOn = false;
    std::string captureShortcut = "Ctrl+Alt+S";
    // Text recognition of each capture's projector screenshot, for the PDF's
    // text layer, in these languages (names joined by '+', e.g. "eng+deu").
    bool recogniseText = true;
    std::string recognitionLanguages = "eng";

    friend bool operator==(const ProgramOptions &, const ProgramOptions &) = default;
};

// The types the automatic save knows, as `autoSaveType` spells them.
bool knownAutoSaveType(const std::string &type);

// The options file beside a settings file.
std::filesystem::path optionsFileFor(const std::filesystem::path &settingsFile);

// The defaults for what the file lacks or cannot be read.
ProgramOptions loadProgramOptions(const std::filesystem::path &file);

// Rewrites the file atomically; the old one stays on failure.
std::error_code storeProgramOptions(const std::filesystem::path &file,
                                    const ProgramOptions &options);

} // namespace r57::config
