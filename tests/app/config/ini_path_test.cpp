/*
 * Checks where the settings file path is resolved. A given common data folder gets the vendor and
 * program subfolders, and those folders are created. Without one, the program folder holds the
 * file. With no arguments, the base comes from XDG_DATA_HOME, then HOME/.local/share, then the
 * program folder. The special-folder lookup is also checked. TempFolder gives each test a fresh
 * directory, and ScopedEnv sets a variable only for its enclosing block.
 */
#include "config/ini_file_io.h"
#include "config/special_folder.h"
#include "platform/system/folders.h"
#include "scoped_env.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace r57::config {
namespace {

using r57::testing::ScopedEnv;
using r57::testing::TempFolder;

TEST(ResolveIniPath, CommonDataFolderGetsTheVendorAndProgramFolders) {
    TempFolder folder;
    // The common folder is not made beforehand, so resolving must create the whole nested chain
    // itself.
    const auto common = folder.path() / "share"; // missing too, as ~/.local/share may be
    const auto program = folder.path() / "bin";
    const auto path = ResolveIniPath(common, program);
    EXPECT_EQ(path, common / "DARO Glyphboard" / "R57_Software" / "R57Software.ini");
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
    // The program folder is only a fallback, so resolving with a common folder must not create it.
    EXPECT_FALSE(std::filesystem::exists(program));
}

TEST(ResolveIniPath, WithoutCommonDataFolderTheProgramFolderHoldsTheFile) {
    TempFolder folder;
    const auto program = folder.path() / "bin";
    std::filesystem::create_directory(program);
    // Both an absent optional and one holding an empty path count as having no common data folder.
    for (const auto &common : {std::optional<std::filesystem::path>{},
                               std::optional<std::filesystem::path>{std::filesystem::path{}}}) {
        EXPECT_EQ(ResolveIniPath(common, program), program / "R57Software.ini");
    }
    // Read and write go to the same place.
    const auto file = ResolveIniPath(std::nullopt, program);
    ASSERT_TRUE(SaveConnectionSettings(file, 2, "10.1.1.1", 5000).ok);
    IniSettings s;
    LoadIniSettings(s, ResolveIniPath(std::nullopt, program));
    EXPECT_EQ(s.BoardIP, "10.1.1.1");
    // Exactly one entry in the program folder shows that saving and loading used the same resolved
    // path and left nothing else behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ResolveIniPath, FromTheEnvironment) {
    TempFolder folder;
    {
        ScopedEnv data("XDG_DATA_HOME", folder.path().c_str());
        EXPECT_EQ(ResolveIniPath(),
                  folder.path() / "DARO Glyphboard" / "R57_Software" / "R57Software.ini");
    }
    {
        // A relative XDG_DATA_HOME is expected to be skipped, so the path falls back to
        // HOME/.local/share.
        ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", folder.path().c_str());
        EXPECT_EQ(ResolveIniPath(), folder.path() / ".local" / "share" / "DARO Glyphboard" /
                                        "R57_Software" / "R57Software.ini");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        const auto path = ResolveIniPath();
        // With neither variable set, the fallback is the program folder, and its path must not be
        // empty.
        EXPECT_EQ(path, platform::programFolder() / "R57Software.ini");
        EXPECT_FALSE(path.parent_path().empty());
    }
}

TEST(GetSpecialFolderPath, DocumentsAndCommonData) {
    TempFolder folder;
    const auto docs = folder.path() / "Docs";
    // The trailing slash is given on purpose: the returned documents path is expected without it.
    ScopedEnv documents("XDG_DOCUMENTS_DIR", (docs.string() + "/").c_str());
    ScopedEnv data("XDG_DATA_HOME", folder.path().c_str());
    EXPECT_EQ(GetSpecialFolderPath(kCsidlPersonal), docs.string());
    EXPECT_EQ(GetSpecialFolderPath(kCsidlCommonAppData), folder.path().string());
    // An id with no mapping yields an empty string rather than a guessed folder.
    EXPECT_EQ(GetSpecialFolderPath(38), "");
}

} // namespace
} // namespace r57::config
