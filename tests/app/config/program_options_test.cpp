/*
 * Tests that program options survive a store and load through their file. Loading supplies
 * defaults and falls back when a value is unknown. Storing keeps sections this code does not read
 * and refuses values containing line breaks, leaving the file exactly as it was. contents reads a
 * whole file as text so file states can be compared.
 */
#include "config/program_options.h"

#include "temp_folder.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace r57::config {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path &file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramOptions, RoundTripKeepsWhatThisVersionDoesNotKnow) {
    r57::testing::TempFolder folder;
    const fs::path file = folder.path() / kOptionsFileName;
    // The file holds a section this code does not read and an AutoSave type that is not accepted.
    std::ofstream(file) << "[Later]\nKey=kept\n[AutoSave]\nType=gif\nFolder=/old\n";
    ProgramOptions options = loadProgramOptions(file);
    EXPECT_EQ(options.autoSaveType, "jpg") << "an unknown type falls back";
    EXPECT_EQ(options.autoSaveFolder, "/old");
    EXPECT_FALSE(options.saveEveryCapture);
    EXPECT_FALSE(options.showTrayIcon) << "no icon in the tray unless asked for";
    EXPECT_FALSE(options.captureShortcutOn) << "no key taken from other programs unless asked";
    EXPECT_TRUE(options.recogniseText) << "text recognition is on unless switched off";
    EXPECT_EQ(options.recognitionLanguages, "eng");

    options.recogniseText = false;
    options.recognitionLanguages = "eng+deu";
    options.saveEveryCapture = true;
    options.showTrayIcon = true;
    options.autoSaveFolder = "/home/t/Lessons and more";
    options.autoSaveType = "pdf";
    options.captureShortcutOn = true;
    options.captureShortcut = "Meta+F9";
    // A false result means the store succeeded; on failure, an error value such as
    // invalid_argument is returned.
    ASSERT_FALSE(storeProgramOptions(file, options));
    // Every field changed above must read back equal after the store.
    EXPECT_EQ(loadProgramOptions(file), options);
    // The unknown section's key must still be in the rewritten file.
    EXPECT_NE(contents(file).find("Key=kept"), std::string::npos);

    // A line break in the folder would write a line of its own.
    const std::string before = contents(file);
    options.autoSaveFolder = "/tmp/x\n[Album]\nKeepEveryCapture=0";
    EXPECT_EQ(storeProgramOptions(file, options), std::errc::invalid_argument);
    EXPECT_EQ(contents(file), before);
    // The folder is reset so that only the line break in the languages causes the second refusal.
    options.autoSaveFolder = "/old";
    options.recognitionLanguages = "eng\n[Album]";
    EXPECT_EQ(storeProgramOptions(file, options), std::errc::invalid_argument);
    EXPECT_EQ(contents(file), before);
}

} // namespace
} // namespace r57::config
