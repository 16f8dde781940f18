/*
 * Tests where the program finds and creates its folders: the executable's folder, a data folder
 * under a common share folder, a private temporary folder, the documents folder from XDG settings,
 * and the help file beside or above the program. HOME, TMPDIR and the XDG variables are pointed at
 * a TempFolder through ScopedEnv and restored when each scope ends.
 */
#include "platform/system/folders.h"
#include "platform/system/help_file.h"
#include "scoped_env.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace r57::platform {
namespace {

using r57::testing::ScopedEnv;
using r57::testing::TempFolder;
using r57::testing::writeBytes;

TEST(ProgramFolder, HoldsTheRunningExecutable) {
    const auto folder = programFolder();
    ASSERT_FALSE(folder.empty());
    // The running executable is this test binary, so its folder must contain it by that name.
    EXPECT_TRUE(std::filesystem::exists(folder / "r57_platform_system_tests"));
}

TEST(DataFolder, CreatedUnderTheCommonFolderOrElseTheProgramFolder) {
    TempFolder temp;
    const auto common = temp.path() / "a" / "share";
    // The missing parents "a" and "share" are created along with the data folder.
    const auto data = dataFolder(common, temp.path() / "bin");
    EXPECT_EQ(data, common / "DARO Glyphboard" / "R57_Software");
    EXPECT_TRUE(std::filesystem::is_directory(data));
    // With no common folder the program folder is returned as given.
    EXPECT_EQ(dataFolder(std::nullopt, temp.path() / "bin"), temp.path() / "bin");

    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    // Without XDG_DATA_HOME and HOME no common folder is found, so the overload without arguments
    // falls back to the program folder.
    EXPECT_FALSE(commonDataFolder().has_value());
    EXPECT_EQ(dataFolder(), programFolder());
}

// The received image waits there: a fresh folder each time, the user's alone,
// under TMPDIR; none when that cannot hold it.
TEST(PrivateTempFolder, FreshAndOwnersOnly) {
    TempFolder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
    // Two calls with one prefix must give distinct folders, both directly under TMPDIR.
    const auto first = makePrivateTempFolder("r57cli.");
    const auto second = makePrivateTempFolder("r57cli.");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), temp.path());
    // rfind with position 0 returning 0 is a starts-with test.
    EXPECT_EQ(first.filename().string().rfind("r57cli.", 0), 0u);
    namespace fs = std::filesystem;
    // Owner read, write and execute only, nothing for group or others: mode 0700.
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);

    const std::string missing = (temp.path() / "gone").string();
    ScopedEnv gone("TMPDIR", missing.c_str());
    // A TMPDIR that does not exist gives an empty path, not some other location.
    EXPECT_TRUE(makePrivateTempFolder("r57cli.").empty());
}

TEST(DocumentsFolder, XdgChoicesInOrder) {
    TempFolder temp;
    const auto home = temp.path() / "home";
    const auto config = home / ".config";
    std::filesystem::create_directories(config);
    ScopedEnv homeEnv("HOME", home.c_str());
    // With XDG_CONFIG_HOME unset, user-dirs.dirs is read from HOME/.config.
    ScopedEnv configEnv("XDG_CONFIG_HOME", nullptr);
    ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", nullptr);

    // With no Documents folder and no settings file the answer is HOME itself.
    EXPECT_EQ(documentsFolder(), home); // nothing else known

    std::filesystem::create_directory(home / "Documents");
    EXPECT_EQ(documentsFolder(), home / "Documents");

    struct Case {
        const char *line;
        std::filesystem::path expected;
    };
    // Each row rewrites user-dirs.dirs: $HOME is expanded, comment lines and leading blanks are
    // skipped, an absolute path is kept; a relative value, a name that only starts with HOME, or a
    // missing closing quote is not used, and the existing HOME/Documents wins.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home / "Dokumente"},
        {"# c\n  XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", home / "Documents"},
    };
    for (const Case &c : cases) {
        writeBytes(config / "user-dirs.dirs", c.line);
        EXPECT_EQ(documentsFolder(), c.expected) << c.line;
    }

    const auto otherConfig = temp.path() / "cfg";
    std::filesystem::create_directory(otherConfig);
    writeBytes(otherConfig / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromOther\"\n");
    {
        // XDG_CONFIG_HOME takes precedence over HOME/.config.
        ScopedEnv configHome("XDG_CONFIG_HOME", otherConfig.c_str());
        EXPECT_EQ(documentsFolder(), home / "FromOther");
    }
    {
        ScopedEnv docs("XDG_DOCUMENTS_DIR", "/media/docs");
        // The variable wins over whatever the settings file holds.
        EXPECT_EQ(documentsFolder(), "/media/docs");
    }
    ScopedEnv noHome("HOME", nullptr);
    // Without HOME, and with the documents variable unset again, no folder is known.
    EXPECT_EQ(documentsFolder(), "");
}

TEST(HelpFile, FoundBesideTheProgramInOrder) {
    TempFolder temp;
    EXPECT_FALSE(findHelpFile(temp.path()).has_value());
    EXPECT_FALSE(findHelpFile("").has_value());
    // A folder bearing the help file's name is passed over; only regular files count.
    std::filesystem::create_directory(temp.path() / "R57Software.chm"); // not a file
    EXPECT_FALSE(findHelpFile(temp.path()).has_value());
    std::filesystem::create_directory(temp.path() / "help");
    writeBytes(temp.path() / "help" / "index.html", "<html></html>");
    EXPECT_EQ(findHelpFile(temp.path()), temp.path() / "help" / "index.html");
    writeBytes(temp.path() / "R57Software.html", "<html></html>");
    // Once the HTML file beside the program exists it is preferred over help/index.html.
    EXPECT_EQ(findHelpFile(temp.path()), temp.path() / "R57Software.html");
}

TEST(HelpFile, InstalledUnderThePrefixUnlessOneIsBesideTheProgram) {
    TempFolder temp;
    const std::filesystem::path bin = temp.path() / "bin";
    std::filesystem::create_directory(bin);
    EXPECT_FALSE(helpFileFor(bin).has_value());
    EXPECT_FALSE(helpFileFor("").has_value());

    // lexically_normal removes the "bin/.." that installedDataFolder adds, so the path compares
    // equal to what helpFileFor returns.
    const std::filesystem::path data = (bin / installedDataFolder()).lexically_normal();
    std::filesystem::create_directories(data / "help");
    writeBytes(data / "help" / "index.html", "<html></html>");
    // A path without "bin/..", as the desktop and a message show it.
    EXPECT_EQ(helpFileFor(bin), data / "help" / "index.html");
    EXPECT_EQ(helpFileFor(bin)->string().find(".."), std::string::npos);

    writeBytes(bin / "R57Software.html", "<html></html>");
    // A help file beside the program takes precedence over the installed one.
    EXPECT_EQ(helpFileFor(bin), bin / "R57Software.html");
}

} // namespace
} // namespace r57::platform
