/*
 * Tests SaveConnectionSettings, which rewrites only ConnectMethod, BoardIP and EditPortNum in the
 * General section and reports the outcome in IniWriteResult. Rewritten files are compared byte for
 * byte, then reloaded with LoadIniSettings to check the values read back. Further tests cover a
 * missing file, line breaks in the address, kept permissions, and failed writes that leave files
 * untouched. Links are followed or refused depending on their owner, and read-only targets are
 * refused. Cases that need root or another user's file are skipped or reported when they cannot be
 * arranged.
 */
#include "config/ini_file_io.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace r57::config {
namespace {

using r57::testing::readBytes;
using r57::testing::TempFolder;
using r57::testing::writeBytes;

// before holds the file bytes written ahead of the save, and after holds the exact bytes expected
// once it has run.
struct WriteCase {
    const char *name;
    std::string before;
    std::string after;
};

TEST(SaveConnectionSettings, ChangesOnlyTheThreeKeysByteForByte) {
    const WriteCase cases[] = {
        {"keys present, other sections and CRLF kept",
         "\xEF\xBB\xBF; translated file\r\n[MenuText]\r\nMenuFile=Datei (&D)\r\n\r\n"
         "[general]\r\n  Version = 2.00 \r\nconnectmethod = 1\r\nBOARDIP=10.0.0.1\r\n"
         "EditPortNum=0x50\r\nCaptureWait=700\r\n\r\n[MessageText]\r\nMsgConfirmation=Hi\r\n",
         "\xEF\xBB\xBF; translated file\r\n[MenuText]\r\nMenuFile=Datei (&D)\r\n\r\n"
         "[general]\r\n  Version = 2.00 \r\nconnectmethod=2\r\nBOARDIP=192.168.0.5\r\n"
         "EditPortNum=60002\r\nCaptureWait=700\r\n\r\n[MessageText]\r\nMsgConfirmation=Hi\r\n"},
        {"keys missing: added after the section's last line, before the blank line",
         "[General]\nVersion=1.00\n\n[Filters]\nFilter0=2\n",
         "[General]\nVersion=1.00\nConnectMethod=2\nBoardIP=192.168.0.5\nEditPortNum=60002\n\n"
         "[Filters]\nFilter0=2\n"},
        {"section missing, no break at the end", "[MenuText]\nMenuFile=Datei",
         "[MenuText]\nMenuFile=Datei\n[General]\nConnectMethod=2\nBoardIP=192.168.0.5\n"
         "EditPortNum=60002\n"},
        {"only the first of repeated sections and keys changes",
         "[General]\nConnectMethod=1\nConnectMethod=0\n[General]\nBoardIP=x\n",
         "[General]\nConnectMethod=2\nConnectMethod=0\nBoardIP=192.168.0.5\nEditPortNum=60002\n"
         "[General]\nBoardIP=x\n"},
        {"a key without '=' takes the value", "[General]\nBoardIP\n",
         "[General]\nBoardIP=192.168.0.5\nConnectMethod=2\nEditPortNum=60002\n"},
    };
    TempFolder folder;
    const auto file = folder.path() / kIniFileName;
    // The same file is overwritten with each case's before bytes, so no case depends on the
    // previous one.
    for (const WriteCase &c : cases) {
        writeBytes(file, c.before);
        const IniWriteResult result = SaveConnectionSettings(file, 2, "192.168.0.5", 60002);
        EXPECT_TRUE(result.ok) << c.name << ": " << result.message;
        EXPECT_EQ(readBytes(file), c.after) << c.name;

        IniSettings s;
        LoadIniSettings(s, file);
        EXPECT_EQ(s.ConnectMethod, 2) << c.name;
        EXPECT_EQ(s.BoardIP, "192.168.0.5") << c.name;
        EXPECT_EQ(s.EditPortNum, 60002) << c.name;
    }
}

TEST(SaveConnectionSettings, NoFileGivesOnlyGeneralWithTheThreeKeys) {
    TempFolder folder;
    const auto file = folder.path() / kIniFileName;
    // With no file at all, the saver creates just the General section, and an empty address is
    // written as a bare BoardIP=.
    const IniWriteResult result = SaveConnectionSettings(file, 0, "", 60001);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(readBytes(file), "[General]\nConnectMethod=0\nBoardIP=\nEditPortNum=60001\n");

    IniSettings s;
    // Cleared before loading, so the check shows that keys absent from the written file take their
    // defaults.
    s.MsgConfirmation.clear();
    LoadIniSettings(s, file);
    EXPECT_EQ(s.MsgConfirmation, "R-57 Software");
    EXPECT_EQ(s.BoardIP, "");

    // No temp file is left beside it.
    int entries = 0;
    // A single directory entry shows the write left no temporary file beside the target.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(SaveConnectionSettings, LineBreaksInTheAddressCannotAddLines) {
    TempFolder folder;
    const auto file = folder.path() / kIniFileName;
    // The address keeps only its text before the first line break, so no section or key can be
    // smuggled into the file.
    ASSERT_TRUE(SaveConnectionSettings(file, 1, "10.0.0.9\n[MenuText]\nMenuFile=x", 80).ok);
    EXPECT_EQ(readBytes(file), "[General]\nConnectMethod=1\nBoardIP=10.0.0.9\nEditPortNum=80\n");
}

TEST(SaveConnectionSettings, KeepsThePermissionsOfTheFile) {
    TempFolder folder;
    const auto file = folder.path() / kIniFileName;
    writeBytes(file, "[General]\n");
    // Mode 0640 must survive the rewrite instead of becoming the default mode of a newly created
    // file.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(SaveConnectionSettings(file, 1, "", 80).ok);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SaveConnectionSettings, AFailedWriteNamesTheFileAndLeavesItAlone) {
    TempFolder folder;
    // Parent is a file: the temp file cannot be made.
    writeBytes(folder.path() / "plain", "x");
    // Using a regular file as the parent makes creating the temporary file beside the target
    // impossible.
    const auto underFile = folder.path() / "plain" / kIniFileName;
    IniWriteResult result = SaveConnectionSettings(underFile, 1, "", 80);
    EXPECT_FALSE(result.ok);
    // The failure message must include the full path of the settings file.
    EXPECT_NE(result.message.find(underFile.string()), std::string::npos) << result.message;
    EXPECT_EQ(readBytes(folder.path() / "plain"), "x");

    // A folder where the file should be.
    const auto asFolder = folder.path() / "dir.ini";
    std::filesystem::create_directory(asFolder);
    result = SaveConnectionSettings(asFolder, 1, "", 80);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(asFolder.string()), std::string::npos) << result.message;
    EXPECT_TRUE(std::filesystem::is_directory(asFolder));

    // A file too large to be a settings file is not rewritten.
    const auto huge = folder.path() / "huge.ini";
    // 5 << 20 is 5 MiB, which the saver is expected to refuse as too large, leaving every byte as
    // it was.
    const std::string hugeBytes(5u << 20, 'z');
    writeBytes(huge, hugeBytes);
    result = SaveConnectionSettings(huge, 1, "", 80);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readBytes(huge), hugeBytes);
}

TEST(SaveConnectionSettings, FollowsASymbolicLink) {
    TempFolder folder;
    const auto target = folder.path() / "real.ini";
    const auto link = folder.path() / kIniFileName;
    writeBytes(target, "[General]\n");
    // Writing through the link updates its target, and the link stays a link rather than being
    // replaced by a regular file.
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(SaveConnectionSettings(link, 2, "", 1).ok);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(target), "[General]\nConnectMethod=2\nBoardIP=\nEditPortNum=1\n");
}

TEST(SaveConnectionSettings, FollowsAChainOfOwnLinksIntoAnotherFolder) {
    // As a dotfiles manager lays them out: relative links, one to another.
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "dotfiles" / "r57");
    std::filesystem::create_directories(folder.path() / "data");
    const auto target = folder.path() / "dotfiles" / "r57" / "settings.ini";
    writeBytes(target, "[General]\r\nBoardIP=1.2.3.4\r\n");
    std::filesystem::create_symlink("r57/settings.ini", folder.path() / "dotfiles" / "current");
    const auto link = folder.path() / "data" / kIniFileName;
    // Each relative link resolves against its own folder: data/../dotfiles/current leads to
    // dotfiles/r57/settings.ini. The appended keys take that file's CRLF endings.
    std::filesystem::create_symlink("../dotfiles/current", link);
    const IniWriteResult result = SaveConnectionSettings(link, 1, "5.6.7.8", 9);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(target),
              "[General]\r\nBoardIP=5.6.7.8\r\nConnectMethod=1\r\nEditPortNum=9\r\n");
}

// Used as owner both for the file made as root and for the link in the root-only test.
constexpr uid_t kOtherUser = 65534; // nobody

// A file in `folder` that belongs to another user: made and given away as
// root; otherwise a system file, which this user cannot change anyway.
std::optional<std::filesystem::path> otherUsersFile(const std::filesystem::path &folder) {
    // As root, a fresh file is made and handed to kOtherUser; if chown fails, the case cannot be
    // arranged.
    if (::geteuid() == 0) {
        const auto file = folder / "other.ini";
        writeBytes(file, "[General]\nBoardIP=other\n");
        if (::chown(file.c_str(), kOtherUser, kOtherUser) != 0) {
            return std::nullopt;
        }
        return file;
    }
    struct stat st {};
    // When not root, /etc/passwd is used only if its owner differs from the effective user.
    if (::stat("/etc/passwd", &st) == 0 && st.st_uid != ::geteuid()) {
        return std::filesystem::path("/etc/passwd");
    }
    return std::nullopt;
}

struct RefusedCase {
    const char *name;
    // Makes the settings path in the folder; returns the file whose bytes
    // and mode must survive, or nothing when the case cannot be arranged.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path &ini)> arrange;
    const char *reason;
};

TEST(SaveConnectionSettings, RefusesLinksToOthersAndReadOnlyFilesAndKeepsThem) {
    // Each case's reason is a substring the error message must contain, alongside the settings
    // path.
    const RefusedCase cases[] = {
        {"link to another user's file",
         [](const std::filesystem::path &ini) -> std::optional<std::filesystem::path> {
             const auto other = otherUsersFile(ini.parent_path());
             if (other) {
                 std::filesystem::create_symlink(*other, ini);
             }
             return other;
         },
         "is a link to"},
        {"read-only file (0444), which root could still open for writing",
         [](const std::filesystem::path &ini) -> std::optional<std::filesystem::path> {
             writeBytes(ini, "[General]\nBoardIP=kept\n");
             ::chmod(ini.c_str(), 0444);
             return ini;
         },
         "read-only"},
        {"unreadable and unwritable file (0000)",
         [](const std::filesystem::path &ini) -> std::optional<std::filesystem::path> {
             // Mode 0000 blocks even reading for a normal user, yet the refusal must still name
             // the file read-only.
             writeBytes(ini, "[General]\nBoardIP=kept\n");
             ::chmod(ini.c_str(), 0);
             return ini;
         },
         "read-only"},
        {"own link to an own read-only file",
         [](const std::filesystem::path &ini) -> std::optional<std::filesystem::path> {
             const auto target = ini.parent_path() / "real.ini";
             writeBytes(target, "[General]\nBoardIP=kept\n");
             ::chmod(target.c_str(), 0400);
             // The link itself belongs to this user, so the refusal must come from the target's
             // mode, not from the link check.
             std::filesystem::create_symlink("real.ini", ini);
             return target;
         },
         "read-only"},
    };
    for (const RefusedCase &c : cases) {
        // A fresh folder per case keeps links and files from earlier cases out of the way.
        TempFolder folder;
        const auto ini = folder.path() / kIniFileName;
        const std::optional<std::filesystem::path> kept = c.arrange(ini);
        // Cases that cannot be set up are reported and skipped rather than counted as failures.
        if (!kept) {
            std::cout << "not arranged here: " << c.name << "\n";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::stat(kept->c_str(), &before), 0) << c.name;
        const std::string bytes = readBytes(*kept);
        // The folder listing is compared afterwards to prove no temporary or new file was left.
        const auto namesBefore = folder.names();

        const IniWriteResult result = SaveConnectionSettings(ini, 2, "10.9.8.7", 60009);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.message.find(ini.string()), std::string::npos) << c.name;
        EXPECT_NE(result.message.find(c.reason), std::string::npos)
            << c.name << ": " << result.message;
        struct stat after {};
        ASSERT_EQ(::stat(kept->c_str(), &after), 0) << c.name;
        EXPECT_EQ(readBytes(*kept), bytes) << c.name;
        // An unchanged inode shows the file was not swapped for a newly written copy.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": the file was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
        EXPECT_EQ(folder.names(), namesBefore) << c.name;
    }
}

TEST(SaveConnectionSettings, ALinkLeadingNowhereCreatesNothing) {
    TempFolder folder;
    const auto ini = folder.path() / kIniFileName;
    // The link points at a file that does not exist, inside a folder made only afterwards.
    std::filesystem::create_symlink("elsewhere/new.ini", ini);
    std::filesystem::create_directory(folder.path() / "elsewhere");
    const IniWriteResult result = SaveConnectionSettings(ini, 2, "", 1);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("is a link to"), std::string::npos) << result.message;
    // The saver must not create the missing target of a link that leads nowhere.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere" / "new.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
}

TEST(SaveConnectionSettings, ALinkAnotherUserPlacedIsNotFollowedIntoOurFile) {
    // Running as root in a folder another user can write, that user's link
    // to a root file must not steer the write there.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    TempFolder folder;
    const auto ours = folder.path() / "system.conf";
    writeBytes(ours, "root's own\n");
    const auto ini = folder.path() / kIniFileName;
    std::filesystem::create_symlink(ours, ini);
    // lchown changes the owner of the link itself, so the link belongs to another user while its
    // target stays root's.
    ASSERT_EQ(::lchown(ini.c_str(), kOtherUser, kOtherUser), 0);
    const IniWriteResult result = SaveConnectionSettings(ini, 2, "", 1);
    EXPECT_FALSE(result.ok);
    // The message must name the resolved target after "is a link to ", not only the link's own
    // path.
    EXPECT_NE(result.message.find("is a link to " + ours.string()), std::string::npos)
        << result.message;
    EXPECT_EQ(readBytes(ours), "root's own\n");
}

} // namespace
} // namespace r57::config
