/*
 * Tests checkRewrite, which judges whether a settings file may be rewritten and reports in target
 * the path it resolved. The verdict follows the permission bits of the single class the process
 * falls in, owner, group or others, and a link to a missing file or a loop of links is refused as
 * ForeignLink. Rows that give the file to another owner or group need root and are reported and
 * skipped otherwise.
 */
#include "platform/system/rewrite_check.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace r57::platform {
namespace {

using r57::testing::TempFolder;
using r57::testing::writeBytes;

// Ids the file is handed to; chown to them needs root.
constexpr uid_t kOtherUser = 65534; // nobody
constexpr gid_t kOtherGroup = 65534;

// One row: whether owner and group are given away, the mode set, and the verdict expected.
struct ModeCase {
    const char *name;
    bool otherOwner;
    bool otherGroup;
    mode_t mode;
    RewriteVerdict verdict;
};

// The bits of the class the file puts us in decide, never root's exemption.
TEST(CheckRewrite, TheModeBitsOfOurClassDecide) {
    // For example 0466 on our own file: the owner bits r-- decide, so ReadOnly although others may
    // write; with another owner and our group, 0464 gives group rw- and Allowed.
    const ModeCase cases[] = {
        {"own file", false, false, 0644, RewriteVerdict::Allowed},
        {"own file made read-only", false, false, 0444, RewriteVerdict::ReadOnly},
        {"own file, others may write but we may not", false, false, 0466, RewriteVerdict::ReadOnly},
        {"other owner, our group may write", true, false, 0464, RewriteVerdict::Allowed},
        {"other owner, our group may not, others may", true, false, 0646, RewriteVerdict::ReadOnly},
        {"other owner and group, others may write", true, true, 0666, RewriteVerdict::Allowed},
        {"other owner and group, others may not", true, true, 0664, RewriteVerdict::ReadOnly},
    };
    for (const ModeCase &c : cases) {
        // Printed and skipped rather than failed, so unprivileged runs still cover the own-file
        // rows.
        if ((c.otherOwner || c.otherGroup) && ::geteuid() != 0) {
            std::cout << "needs root to give the file away: " << c.name << "\n";
            continue;
        }
        TempFolder folder;
        const auto file = folder.path() / "settings.ini";
        writeBytes(file, "x");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0) << c.name;
        if (c.otherOwner || c.otherGroup) {
            // Whichever of owner and group is not given away keeps our own id.
            ASSERT_EQ(::chown(file.c_str(), c.otherOwner ? kOtherUser : ::geteuid(),
                              c.otherGroup ? kOtherGroup : ::getegid()),
                      0)
                << c.name;
        }
        const RewriteCheck check = checkRewrite(file);
        EXPECT_EQ(check.verdict, c.verdict) << c.name;
        // With no link involved, target is the path asked for.
        EXPECT_EQ(check.target, file) << c.name;
    }
}

TEST(CheckRewrite, AMissingFileMayBeCreatedButNotAtTheEndOfALink) {
    TempFolder folder;
    const auto file = folder.path() / "new.ini";
    // A file that does not exist yet may be created, so it is Allowed.
    RewriteCheck check = checkRewrite(file);
    EXPECT_EQ(check.verdict, RewriteVerdict::Allowed);
    EXPECT_EQ(check.target, file);

    const auto link = folder.path() / "link.ini";
    std::filesystem::create_symlink("new.ini", link);
    check = checkRewrite(link);
    EXPECT_EQ(check.verdict, RewriteVerdict::ForeignLink);
    // The verdict refuses the link, yet target still names the missing file at its end.
    EXPECT_EQ(check.target, file);
}

TEST(CheckRewrite, ALoopOfLinksIsRefused) {
    TempFolder folder;
    std::filesystem::create_symlink("b", folder.path() / "a");
    std::filesystem::create_symlink("a", folder.path() / "b");
    EXPECT_EQ(checkRewrite(folder.path() / "a").verdict, RewriteVerdict::ForeignLink);
}

} // namespace
} // namespace r57::platform
