/*
 * Tests saveUnderGeneratedName. Four processes, the parent and three forked children, each save 25
 * tiny PNGs into one folder at the same time. The folder must end up holding exactly the names
 * with counters 01 to 100, each decoding to a full-size image, with no extra or hidden files. A
 * save into a folder below a plain file must fail, name that folder in its failure text and leave
 * nothing behind. renameWithoutReplacing must refuse an existing target with file_exists and keep
 * both files unchanged.
 */
#include "output/auto_save.h"

#include "decoders.h"
#include "local_noon.h"
#include "platform/system/rename_no_replace.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <fstream>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

namespace fs = std::filesystem;

// Small, so that choosing and publishing names takes most of the time and
// the writers' choices collide often.
constexpr int kWidth = 8;
constexpr int kHeight = 6;

// The same pattern raster is shared as both base and handwriting, and the loaded size matches it,
// so the saved image is expected at 8x6.
image::ComposedScan smallScan() {
    image::ComposedScan scan;
    scan.code = 0;
    auto board = std::make_shared<const image::Raster>(r57::testing::makePattern(kWidth, kHeight));
    scan.composition.base = board;
    scan.composition.handwriting = board;
    scan.loadedWidth = kWidth;
    scan.loadedHeight = kHeight;
    scan.settings.wideBoard = true; // kept at the board's own size
    return scan;
}

TEST(AutoSave, ABurstFromFourProcessesGivesDistinctCompleteFilesAndNothingElse) {
    r57::testing::TempFolder folder;
    constexpr int kProcesses = 4;
    constexpr int kEach = 25;
    // The save call sits to the left of &&, so every one of the 25 saves runs even after a
    // failure; the result is true only if all returned a file.
    const auto burst = [&] {
        bool all = true;
        for (int i = 0; i < kEach; ++i) {
            image::ComposedScan scan = smallScan();
            all = !saveUnderGeneratedName(scan, folder.path(), "R-57", FileTypeCode::Png,
                                          r57::testing::localNoon(2026, 12, 13), true)
                       .file.empty() &&
                  all;
        }
        return all;
    };
    std::vector<pid_t> children;
    // The parent forks three children and then writes as the fourth process.
    for (int p = 1; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(burst() ? 0 : 1);
        children.push_back(child);
    }
    EXPECT_TRUE(burst());
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Each child must exit normally with status 0, meaning all of its saves returned a file.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> names;
    // Every entry must decode as an 8x6 PNG, so a partly written or temporary file fails here or
    // shows up as an unexpected name.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder.path())) {
        names.insert(entry.path().filename().string());
        const auto png = test::decodePng(test::readBytes(entry.path()));
        ASSERT_TRUE(png) << entry.path();
        EXPECT_EQ(png->pixels.width(), kWidth);
        EXPECT_EQ(png->pixels.height(), kHeight);
    }
    std::set<std::string> expected;
    // The expected set is 01 to 99 plus 100, one name per save.
    for (int n = 1; n <= kProcesses * kEach; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "R-57_261213_%02d.PNG", n);
        expected.insert(name);
    }
    EXPECT_EQ(names, expected) << "a name lost, doubled, or a hidden file left";
}

TEST(AutoSave, AFailureLeavesNothingAndSaysWhere) {
    r57::testing::TempFolder folder;
    const fs::path file = folder.path() / "plain-file";
    std::ofstream(file) << "x";
    image::ComposedScan scan = smallScan();
    const AutoSaveResult result =
        saveUnderGeneratedName(scan, file / "sub", "R-57", FileTypeCode::Jpeg,
                               r57::testing::localNoon(2026, 12, 13), false);
    EXPECT_TRUE(result.file.empty());
    EXPECT_NE(result.failure.find((file / "sub").string()), std::string::npos) << result.failure;
    // Only the plain file remains: no partial output or temporary file survives the failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(RenameWithoutReplacing, RefusesATakenNameAndLeavesBothFiles) {
    r57::testing::TempFolder folder;
    const fs::path from = folder.path() / "new";
    const fs::path to = folder.path() / "taken";
    std::ofstream(from) << "new";
    std::ofstream(to) << "old";
    // The error is std::errc::file_exists, and the check below shows neither file's contents
    // changed.
    EXPECT_EQ(platform::renameWithoutReplacing(from, to), std::errc::file_exists);
    EXPECT_TRUE(test::holds(from, "new"));
    EXPECT_TRUE(test::holds(to, "old"));
    fs::remove(to);
    // Once the target is removed, the rename returns no error and moves the content.
    EXPECT_FALSE(platform::renameWithoutReplacing(from, to));
    EXPECT_TRUE(test::holds(to, "new"));
    EXPECT_FALSE(fs::exists(from));
}

} // namespace
} // namespace r57::output
