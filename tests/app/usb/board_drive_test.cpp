/*
 * Checks how UsbChannel picks the board's drive from a faked tree of mounts, and how its delete
 * calls report. Each test hands a DriveTree's or BoardFolder's roots to a channel built over a
 * Program, then checks the returned root and the model text the channel writes.
 */
#include "usb_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using r57::testing::DriveTree;
using r57::testing::FakeClock;
using r57::testing::ScriptUi;
using r57::usb::UsbChannel;

namespace {

struct Program {
    ScriptUi ui;
    FakeClock clock{r57::testing::kChannelYield};
    // Starts as "unchanged" so a test can tell whether the channel wrote to it.
    std::string ModelText = "unchanged";
};

UsbChannel channelFor(Program &program, const r57::platform::DriveRoots &roots) {
    return UsbChannel({program.ui, program.clock, program.ModelText, roots});
}

} // namespace

TEST(BoardDrive, FirstDriveInOrderWinsAndSetsModelText) {
    DriveTree tree;
    // This mount is added first but sits on sdc, while the later one is on sdb. The winner
    // therefore follows the drive order, sdb before sdc, not the order of adding.
    const auto second =
        tree.addMount({.name = "stick-b", .disk = "sdc", .minor = 33, .linkLabel = "R-57"});
    const auto first =
        tree.addMount({.name = "stick-a", .disk = "sdb", .minor = 17, .linkLabel = "R-58"});
    Program program;
    UsbChannel channel = channelFor(program, tree.roots());

    std::string root = "old";
    ASSERT_TRUE(channel.FindBoardDrive(root));
    EXPECT_EQ(root, first);
    // The model text becomes the found label followed by one space.
    EXPECT_EQ(program.ModelText, "R-58 ");

    std::string letter;
    EXPECT_TRUE(channel.GetBoardDriveLetter(letter));
    EXPECT_EQ(letter, first);
    EXPECT_TRUE(channel.CheckBoardDrive());
    (void)second;
}

TEST(BoardDrive, NearMissesAreNotTheBoard) {
    struct Case {
        const char *what;
        DriveTree::Mount mount;
    };
    // Each case differs from a board drive in one way: lower-case label, an escaped trailing space
    // in the link label, a label probed only on a fixed disk, no label at all, or a label that is
    // a prefix of the model name.
    const Case cases[] = {
        {"lower case", {.name = "s", .disk = "sdb", .minor = 17, .linkLabel = "r-57"}},
        {"trailing space", {.name = "s", .disk = "sdb", .minor = 17, .linkLabel = "R-57\\x20"}},
        {"fixed disk",
         {.name = "s", .disk = "sda", .minor = 1, .removable = false, .probeLabel = "R-57"}},
        {"no label", {.name = "s", .disk = "sdb", .minor = 17}},
        {"other model", {.name = "s", .disk = "sdb", .minor = 17, .linkLabel = "R-5"}},
    };
    for (const auto &c : cases) {
        DriveTree tree;
        tree.addMount(c.mount);
        Program program;
        UsbChannel channel = channelFor(program, tree.roots());
        std::string root = "untouched";
        EXPECT_FALSE(channel.FindBoardDrive(root)) << c.what;
        // A failed search leaves the caller's string and the model text as they were.
        EXPECT_EQ(root, "untouched") << c.what;
        EXPECT_EQ(program.ModelText, "unchanged") << c.what;
        EXPECT_FALSE(channel.CheckBoardDrive()) << c.what;
    }
}

TEST(BoardDrive, ProbedLabelOnARemovableDriveCounts) {
    DriveTree tree;
    // There is no link label here, so the label comes only from probing. It counts because the
    // drive is removable, unlike the fixed-disk case above.
    const auto root =
        tree.addMount({.name = "s", .disk = "sdb", .minor = 17, .probeLabel = "R-57"});
    Program program;
    UsbChannel channel = channelFor(program, tree.roots());
    std::string found;
    ASSERT_TRUE(channel.FindBoardDrive(found));
    EXPECT_EQ(found, root);
    EXPECT_EQ(program.ModelText, "R-57 ");
}

TEST(BoardDrive, DeleteOperationsReportWhetherAFileWent) {
    r57::testing::BoardFolder board;
    Program program;
    UsbChannel channel = channelFor(program, board.roots());
    board.write("boardctrl.bin", {1});
    board.write("result.bin", {1});
    board.write("progress.bin", {1});

    EXPECT_TRUE(channel.DeleteProgressFile(board.root()));
    EXPECT_TRUE(channel.DeleteResultFile(board.root()));
    EXPECT_TRUE(channel.DeleteCommandFile(board.root()));
    EXPECT_FALSE(board.exists("boardctrl.bin") || board.exists("result.bin") ||
                 board.exists("progress.bin"));
    // The second calls find nothing to delete and report false.
    EXPECT_FALSE(channel.DeleteProgressFile(board.root()));
    EXPECT_FALSE(channel.DeleteResultFile(board.root()));
    EXPECT_FALSE(channel.DeleteCommandFile(board.root()));
}
