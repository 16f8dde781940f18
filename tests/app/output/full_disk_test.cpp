// A save onto a really full filesystem: a 256 KiB tmpfs mounted in a child
// process's own mount namespace. Needs the right to mount (root in CI);
// skipped elsewhere.
#include "output/pdf_writer.h"
#include "output/raster_writer.h"

#include "decoders.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace r57::output {
namespace {

// Exit status the child returns when it cannot set up its own mount; it differs from the 0 and 1
// that saveOntoFullDisk returns otherwise, so the parent can turn it into a skip instead of a
// failure.
constexpr int kCannotMount = 77;

// Runs in the child: 0 when every save failed cleanly, 1 otherwise.
int saveOntoFullDisk(const std::filesystem::path &folder) {
    // The child first gets its own mount namespace, then marks every mount under "/" private so
    // the tmpfs does not show up outside it, and only then mounts a 256 KiB tmpfs over the folder.
    // If any of the three steps fails, the test is skipped.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
        return kCannotMount;
    }
    // At 3 bytes per pixel, 1200 × 900 is about 3.2 MB of raw noise, which cannot fit in 256 KiB
    // once compressed.
    const image::Raster big = r57::testing::noise(1200, 900, 1);
    int faults = 0;
    // A save counts as a fault unless it returns kWriteFailed and the earlier contents are still
    // in place.
    const auto check = [&](const char *name, int result) {
        if (result != kWriteFailed || !test::holds(folder / name, "earlier contents")) {
            std::fprintf(stderr, "%s: result %d, earlier contents %s\n", name, result,
                         test::holds(folder / name, "earlier contents") ? "kept" : "lost");
            ++faults;
        }
    };
    // These files are written after the mount, so they live on the small tmpfs, which hides
    // whatever the folder held before.
    for (const char *name : {"a.JPG", "a.PNG", "a.PDF"}) {
        std::ofstream(folder / name) << "earlier contents";
    }
    check("a.JPG", WriteRasterFile(folder / "a.JPG", big, FileTypeCode::Jpeg));
    check("a.PNG", WriteRasterFile(folder / "a.PNG", big, FileTypeCode::Png));
    check("a.PDF", WritePdfFile(folder / "a.PDF", big));
    // Any name besides the three targets is a file the writer left behind, such as a temporary
    // file.
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "a.JPG" && name != "a.PNG" && name != "a.PDF") {
            std::fprintf(stderr, "left behind: %s\n", name.c_str());
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}

// The mount is made in a forked child, so it vanishes with the child's namespace. The parent's
// TempFolder then cleans up the real directory.
TEST(FullDisk, FailedSavesKeepEarlierFilesAndLeaveNoTemporaryFile) {
    r57::testing::TempFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips atexit handlers and static destructors, and it does not unwind the child's copy
    // of the stack, so the child's copy of the folder is not removed.
    if (child == 0) {
        ::_exit(saveOntoFullDisk(folder.path()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Only the mount status is read as a skip. Any other status, or a crash caught by WIFEXITED,
    // is a failure.
    if (WEXITSTATUS(status) == kCannotMount) {
        GTEST_SKIP() << "no right to mount a small filesystem here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace r57::output
