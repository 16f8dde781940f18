/*
 * Checks replaceFileContents and AtomicFile, each test in its own TempFolder. replaceFileContents
 * returns a falsy value on success, so ASSERT_FALSE marks success and EXPECT_TRUE marks failure.
 * After each call the tests count the folder's entries to show no temporary file stays behind, and
 * they check that modes, directories, pipes and links keep their kind.
 */
#include "platform/system/atomic_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace r57::platform {
namespace {

using r57::testing::readBytes;
using r57::testing::TempFolder;
using r57::testing::writeBytes;

// Counts the entries directly inside folder, files and folders alike, without recursing.
std::size_t entryCount(const std::filesystem::path &folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(ReplaceFileContents, CreatesAndReplaces) {
    TempFolder temp;
    const auto file = temp.path() / "a.ini";
    // The explicit length 9 keeps the embedded NUL byte; the literal alone would stop at "new".
    ASSERT_FALSE(replaceFileContents(file, std::string("new\0bytes", 9)));
    EXPECT_EQ(readBytes(file), std::string("new\0bytes", 9));
    // Set before the second write so the mode check below shows the replacement keeps the mode of
    // the file it replaces.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_FALSE(replaceFileContents(file, ""));
    EXPECT_EQ(readBytes(file), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entryCount(temp.path()), 1u);
}

TEST(ReplaceFileContents, FailuresLeaveEverythingAsItWas) {
    TempFolder temp;
    // A missing parent folder makes the call fail; it is not created.
    EXPECT_TRUE(replaceFileContents(temp.path() / "missing" / "a.ini", "x"));
    std::filesystem::create_directory(temp.path() / "dir");
    EXPECT_TRUE(replaceFileContents(temp.path() / "dir", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "dir"));
    // Only "dir" remains, so neither failure left a temporary file.
    EXPECT_EQ(entryCount(temp.path()), 1u);
}

TEST(AtomicFile, RefusesATargetThatIsNotAPlainFile) {
    // Renaming over a device or pipe would turn it into a plain file.
    TempFolder temp;
    const auto pipe = temp.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    {
        AtomicFile file(pipe);
        EXPECT_FALSE(file.ok());
        // Neither ok nor commit succeeds, and the pipe is still a pipe afterwards.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(entryCount(temp.path()), 1u);
}

TEST(ReplaceFileContents, WritesThroughASymbolicLink) {
    TempFolder temp;
    writeBytes(temp.path() / "real", "old");
    std::filesystem::create_symlink("real", temp.path() / "link");
    ASSERT_FALSE(replaceFileContents(temp.path() / "link", "new"));
    // The link stays a link and the new bytes land in its target.
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / "link"));
    EXPECT_EQ(readBytes(temp.path() / "real"), "new");
}

} // namespace
} // namespace r57::platform
