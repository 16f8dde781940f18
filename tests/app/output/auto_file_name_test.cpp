/*
 * Parameterised tests of MakeAutoFileName. Each case creates the listed files in a temporary
 * folder and expects a name made of the model's first four characters, the date as yymmdd, the
 * lowest free counter of at least two digits and an upper-case extension for the file type.
 * Existing names match regardless of case, and only names with the same extension count as taken.
 * Two further tests show that FileNameExists ignores a directory of that name and treats a missing
 * folder as free.
 */
#include "output/auto_file_name.h"

#include "local_noon.h"
#include "temp_folder.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

// Only the file's existence matters; its one byte of content is never read.
void touch(const std::filesystem::path &file) {
    std::ofstream(file) << "x";
}

// label names the generated test; present lists the files created beforehand; expected is the
// exact name to be returned.
struct NameCase {
    const char *label;
    std::vector<std::string> present;
    std::string model;
    FileTypeCode type;
    std::string expected;
};

class AutoFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(AutoFileName, PicksLowestFreeCounter) {
    const NameCase &c = GetParam();
    r57::testing::TempFolder folder;
    for (const std::string &name : c.present) {
        touch(folder.path() / name);
    }
    // A fixed local noon on 2024-01-31 yields 240131 in every expected name.
    EXPECT_EQ(
        MakeAutoFileName(c.model, folder.path(), c.type, r57::testing::localNoon(2024, 1, 31)),
        c.expected);
}

// %02d pads 1 to 9 to two digits but leaves 100 with three, which the HundredAfterNinetyNine case
// relies on.
std::vector<std::string> counted(int first, int last, const char *extension) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "R-57_240131_%02d%s", n, extension);
        names.push_back(name);
    }
    return names;
}

// Cases include a gap (01 and 03 taken gives 02), a lower-case existing name blocking 01, the
// undefined type code 7 falling back to PDF, R-58W cut to R-58, and a blank model used as it
// stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoFileName,
    ::testing::Values(
        NameCase{"EmptyFolder", {}, "R-57", FileTypeCode::Jpeg, "R-57_240131_01.JPG"},
        NameCase{"TwoTaken",
                 {"R-57_240131_01.JPG", "R-57_240131_02.JPG"},
                 "R-57",
                 FileTypeCode::Jpeg,
                 "R-57_240131_03.JPG"},
        NameCase{"GapIsReused",
                 {"R-57_240131_01.JPG", "R-57_240131_03.JPG"},
                 "R-57",
                 FileTypeCode::Jpeg,
                 "R-57_240131_02.JPG"},
        NameCase{"PngDoesNotBlockJpg",
                 {"R-57_240131_01.PNG"},
                 "R-57",
                 FileTypeCode::Jpeg,
                 "R-57_240131_01.JPG"},
        NameCase{"PngCountsForPng",
                 {"R-57_240131_01.PNG"},
                 "R-57",
                 FileTypeCode::Png,
                 "R-57_240131_02.PNG"},
        NameCase{"LowerCaseIsTaken",
                 {"r-57_240131_01.jpg"},
                 "R-57",
                 FileTypeCode::Jpeg,
                 "R-57_240131_02.JPG"},
        NameCase{"AnyOtherCodeIsPdf",
                 {"R-57_240131_01.PDF"},
                 "R-57",
                 static_cast<FileTypeCode>(7),
                 "R-57_240131_02.PDF"},
        NameCase{"HundredAfterNinetyNine", counted(1, 99, ".JPG"), "R-57", FileTypeCode::Jpeg,
                 "R-57_240131_100.JPG"},
        NameCase{
            "PrefixIsFirstFourCharacters", {}, "R-58W", FileTypeCode::Pdf, "R-58_240131_01.PDF"},
        NameCase{"ModelNotYetKnown", {}, "  ", FileTypeCode::Jpeg, "  _240131_01.JPG"}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(AutoFileNameFolders, FolderOfThatNameDoesNotCount) {
    r57::testing::TempFolder folder;
    // A directory bearing the candidate name is not treated as taken.
    std::filesystem::create_directory(folder.path() / "R-57_240131_01.JPG");
    EXPECT_FALSE(FileNameExists(folder.path(), "R-57_240131_01.JPG", FileTypeCode::Jpeg));
    EXPECT_EQ(MakeAutoFileName("R-57", folder.path(), FileTypeCode::Jpeg,
                               r57::testing::localNoon(2024, 1, 31)),
              "R-57_240131_01.JPG");
}

TEST(AutoFileNameFolders, MissingFolderCountsAsFree) {
    r57::testing::TempFolder folder;
    // The folder is never created; it counts as empty, so counter 01 is chosen.
    const auto missing = folder.path() / "not-there";
    EXPECT_FALSE(FileNameExists(missing, "R-57_240131_01.JPG", FileTypeCode::Jpeg));
    EXPECT_EQ(
        MakeAutoFileName("R-57", missing, FileTypeCode::Jpeg, r57::testing::localNoon(2024, 1, 31)),
        "R-57_240131_01.JPG");
}

} // namespace
} // namespace r57::output
