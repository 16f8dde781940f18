/*
 * Checks two small file helpers and the mount watcher. WriteThroughFile overwrites a file from
 * offset zero and holds it exclusively while open. readFileStart reads a file's first bytes into a
 * fixed buffer, and MountWatcher waits for changes to a mount table.
 */
#include "platform/drives/mount_watcher.h"
#include "platform/drives/read_file_start.h"
#include "platform/drives/write_through_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using r57::platform::WriteThroughFile;
using r57::testing::readBytes;
using r57::testing::TempFolder;

TEST(WriteThroughFile, CreatesAndOverwritesFromTheStartWithoutTruncating) {
    TempFolder dir;
    const auto file = (dir.path() / "boardctrl.bin").string();
    const std::vector<std::uint8_t> first{'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    const std::vector<std::uint8_t> second{'1', '2', '3'};

    WriteThroughFile out;
    ASSERT_TRUE(out.open(file));
    ASSERT_TRUE(out.writeFromStart(first));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readBytes(file), "abcdefg");

    ASSERT_TRUE(out.open(file));
    ASSERT_TRUE(out.writeFromStart(second));
    ASSERT_TRUE(out.close());
    // The second write replaced only the first three bytes; the old tail "defg" survives because
    // the file is not truncated.
    EXPECT_EQ(readBytes(file), "123defg");
}

TEST(WriteThroughFile, ExclusiveAndFailsCleanly) {
    TempFolder dir;
    const auto file = (dir.path() / "f.bin").string();
    WriteThroughFile holder;
    ASSERT_TRUE(holder.open(file));
    WriteThroughFile other;
    // Refused while holder has the file open; the failed object then refuses write and close too.
    EXPECT_FALSE(other.open(file)) << "a second opener must be refused";
    EXPECT_FALSE(other.writeFromStart(std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(other.close());
    EXPECT_TRUE(holder.close());

    WriteThroughFile missing;
    // Missing parent folders are not created, so open fails.
    EXPECT_FALSE(missing.open((dir.path() / "no/such/folder/f.bin").string()));
}

TEST(ReadFileStart, ReadsUpToTheBufferAndTellsAMissingFileFromAnUnreadableOne) {
    TempFolder dir;
    const auto file = (dir.path() / "result.bin").string();
    std::ofstream(file, std::ios::binary) << "0123456789";

    std::array<std::uint8_t, 4> small{};
    EXPECT_EQ(r57::platform::readFileStart(file, small), 4u);
    EXPECT_EQ(std::string(small.begin(), small.end()), "0123");

    std::array<std::uint8_t, 64> large{};
    EXPECT_EQ(r57::platform::readFileStart(file, large), 10u);
    EXPECT_EQ(std::string(large.begin(), large.begin() + 10), "0123456789");

    // A missing file gives no value at all, unlike a zero count, so absent and unreadable stay
    // apart.
    EXPECT_EQ(r57::platform::readFileStart((dir.path() / "missing.bin").string(), large),
              std::nullopt);
    // A folder opens but cannot be read: nothing counts as read.
    EXPECT_EQ(r57::platform::readFileStart(dir.path().string(), large), 0u);
}

TEST(MountWatcher, QuietTableAndUnreadableTable) {
    r57::platform::MountWatcher watcher;
    ASSERT_TRUE(watcher.valid());
    // The table is always readable; only a change may be reported.
    EXPECT_FALSE(watcher.waitForChange(std::chrono::milliseconds(0)));

    // A path that cannot be watched makes the watcher invalid, and waiting on it reports no change
    // instead of failing.
    r57::platform::MountWatcher broken("/nonexistent/mountinfo");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.waitForChange(std::chrono::milliseconds(0)));
}
