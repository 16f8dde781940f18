// The save dialog's model and the three save commands, with the real save
// core writing into a temporary folder and a scripted dialog.
#include "output/save_commands.h"
#include "output/save_folder_store.h"

#include "local_noon.h"
#include "temp_folder.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

using r57::testing::TempFolder;

using r57::testing::localNoon;

// Writes one byte so that the name counts as taken in the folder. The content is never read, and
// an existing file is truncated.
void touch(const std::filesystem::path &file) {
    std::ofstream(file) << "x";
}

// ---- the dialog model ------------------------------------------------------

struct ProposeCase {
    // Becomes the case's test name through the last lambda of INSTANTIATE_TEST_SUITE_P, so it must
    // stay a valid identifier and be unique across the cases.
    const char *label;
    // These files are created in the empty folder before proposing, so they occupy sequence
    // numbers for their own extension.
    std::vector<std::string> present;
    FileTypeCode type;
    // The month and dayOfMonth go into localNoon with the year fixed at 2024, so they set the date
    // part of the expected name; for example, 1 and 31 give 240131.
    int month;
    int dayOfMonth;
    std::string expected;
};

class Propose : public ::testing::TestWithParam<ProposeCase> {};

TEST_P(Propose, NamesByTypeFolderAndDay) {
    const ProposeCase &c = GetParam();
    // Each case gets its own empty folder, so names made for one case never count in another.
    TempFolder folder;
    for (const std::string &name : c.present) {
        touch(folder.path() / name);
    }
    // The clock is a lambda that captures the case by reference, which is fine because the case
    // outlives the model inside this test body.
    const SaveDialogModel model("R-57", [&] { return localNoon(2024, c.month, c.dayOfMonth); });
    // TakenJpeg: 01 and 02 exist as JPG, so 03 is expected. PngCountsApart: a JPG holding 01
    // leaves 01 free for PNG. NextDayStartsAgain: a file from 240131 does not use up a number on
    // 240201.
    EXPECT_EQ(model.propose(folder.path(), c.type), c.expected);
}

// Each case checks one rule: numbering starts at 01 in an empty folder, it skips every taken
// number, each extension has its own count, and each day has its own count.
INSTANTIATE_TEST_SUITE_P(
    Cases, Propose,
    ::testing::Values(ProposeCase{"EmptyJpeg", {}, FileTypeCode::Jpeg, 1, 31, "R-57_240131_01.JPG"},
                      ProposeCase{"TakenJpeg",
                                  {"R-57_240131_01.JPG", "R-57_240131_02.JPG"},
                                  FileTypeCode::Jpeg,
                                  1,
                                  31,
                                  "R-57_240131_03.JPG"},
                      ProposeCase{"PngCountsApart",
                                  {"R-57_240131_01.JPG"},
                                  FileTypeCode::Png,
                                  1,
                                  31,
                                  "R-57_240131_01.PNG"},
                      ProposeCase{"PdfCountsApart",
                                  {"R-57_240131_01.PNG"},
                                  FileTypeCode::Pdf,
                                  1,
                                  31,
                                  "R-57_240131_01.PDF"},
                      ProposeCase{"NextDayStartsAgain",
                                  {"R-57_240131_01.JPG"},
                                  FileTypeCode::Jpeg,
                                  2,
                                  1,
                                  "R-57_240201_01.JPG"}),
    [](const auto &param) { return std::string(param.param.label); });

struct TypeChangeCase {
    const char *label;
    std::string current; // name box; "<generated>" stands for the proposed JPEG name
    // The cases map 1 to JPG, 2 to PNG and 3 to PDF, which is what the expected extensions show; 7
    // matches no type.
    int filterIndex;
    std::string expected; // "<fresh PNG>" etc. for a freshly generated name
};

class TypeChange : public ::testing::TestWithParam<TypeChangeCase> {};

// Each case starts from a generated JPEG name whose stamp the model knows, then changes the file
// type while the name box holds either that name or a typed one.
TEST_P(TypeChange, StampKeptOrReplaced) {
    const TypeChangeCase &c = GetParam();
    TempFolder folder;
    touch(folder.path() / "R-57_240131_01.PNG"); // the fresh PNG name must skip it
    SaveDialogModel model("R-57", [] { return localNoon(2024, 1, 31); });
    // The folder holds only a PNG, so the JPEG proposal is R-57_240131_01.JPG.
    const std::string proposed = model.propose(folder.path(), FileTypeCode::Jpeg);
    // Without a stamp the model treats every name as typed, as EmptyStampNeverMatches shows, and
    // then the generated cases would only swap the extension.
    model.setNameStamp(nameStampOf(proposed));
    const std::string current = c.current == "<generated>" ? proposed : c.current;
    // GeneratedToPng expects 02 because the file touched above already holds PNG 01.
    // GeneratedToPdf gets 01 because no PDF exists. Typed names keep their stem, and the
    // upper-case extension replaces only what follows the last dot. TypedCutAtLastDot shows that
    // "v1.2 plan.jpg" keeps "v1.2 plan". UnknownIndexLeavesName shows that index 7 changes
    // nothing.
    EXPECT_EQ(model.typeChanged(folder.path(), current, c.filterIndex), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeChange,
    ::testing::Values(TypeChangeCase{"GeneratedToPng", "<generated>", 2, "R-57_240131_02.PNG"},
                      TypeChangeCase{"GeneratedToPdf", "<generated>", 3, "R-57_240131_01.PDF"},
                      TypeChangeCase{"TypedKeepsStem", "meeting notes.JPG", 2, "meeting notes.PNG"},
                      TypeChangeCase{"TypedWithoutDotGetsExtension", "notes", 3, "notes.PDF"},
                      TypeChangeCase{"TypedCutAtLastDot", "v1.2 plan.jpg", 1, "v1.2 plan.JPG"},
                      TypeChangeCase{"UnknownIndexLeavesName", "notes.JPG", 7, "notes.JPG"}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(SaveDialogModel, EmptyStampNeverMatches) {
    TempFolder folder;
    const SaveDialogModel model("R-57", [] { return localNoon(2024, 1, 31); });
    // Before the save button proposed anything, even a generated-looking
    // name counts as typed.
    EXPECT_EQ(model.typeChanged(folder.path(), "R-57_240131_01.JPG", 2), "R-57_240131_01.PNG");
    // For a name the model treats as typed, the folder change gives a result that tests false, so
    // the name box is left alone.
    EXPECT_FALSE(model.folderChanged(folder.path(), "R-57_240131_01.JPG", 1));
}

TEST(SaveDialogModel, FolderChangeRenumbersGeneratedNamesOnly) {
    TempFolder first;
    TempFolder second;
    // The second folder already holds JPG 01 and 02, so a JPG renumbered there must become 03.
    touch(second.path() / "R-57_240131_01.JPG");
    touch(second.path() / "R-57_240131_02.JPG");
    SaveDialogModel model("R-57", [] { return localNoon(2024, 1, 31); });
    const std::string proposed = model.propose(first.path(), FileTypeCode::Jpeg);
    // The later expectations assume that the proposal in the empty first folder is 01.
    ASSERT_EQ(proposed, "R-57_240131_01.JPG");
    model.setNameStamp(nameStampOf(proposed));

    // The third argument is the filter index. Index 1 keeps JPG, so the name skips past the two
    // files to 03.
    EXPECT_EQ(model.folderChanged(second.path(), proposed, 1), "R-57_240131_03.JPG");
    // Index 2 turns the name into a PNG, and the second folder has no PNG, so the count restarts
    // at 01.
    EXPECT_EQ(model.folderChanged(second.path(), proposed, 2), "R-57_240131_01.PNG");
    // A typed name gives no replacement when the folder changes.
    EXPECT_FALSE(model.folderChanged(second.path(), "minutes.JPG", 1));
    // A folder named like a generated name does not make a typed name ours.
    EXPECT_FALSE(model.folderChanged(second.path() / proposed, "minutes.JPG", 1));
}

// ---- the commands ----------------------------------------------------------

// A small image whose layers "merge" into a flat picture.
OutputSource source() {
    OutputSource s;
    // merge always succeeds with a 40 by 30 raster of a single colour.
    // FailedMergeReportsAndWritesNothing replaces it with an empty optional.
    s.merge = [] { return std::optional<image::Raster>(image::Raster(40, 30, {10, 200, 30})); };
    // The loaded size matches the merged raster's size.
    s.loadedWidth = 40;
    s.loadedHeight = 30;
    return s;
}

// Answers the dialog from a script and records what it was asked.
struct ScriptedDialog {
    // Every request, in call order, including those answered with nullopt.
    std::vector<SaveDialogRequest> asked;
    // Used front first. Once the list runs out, each call gets nullopt, which the tests use as a
    // cancelled dialog.
    std::vector<std::optional<SaveDialogChoice>> answers;
    // The returned function captures this, so it is valid only while this ScriptedDialog lives;
    // inside a Harness, that is the Harness's lifetime.
    RunSaveDialog function() {
        return [this](const SaveDialogRequest &request, const SaveDialogModel &) {
            asked.push_back(request);
            std::optional<SaveDialogChoice> answer;
            if (!answers.empty()) {
                answer = answers.front();
                // Removing the front keeps the remaining answers in the order the test pushed
                // them.
                answers.erase(answers.begin());
            }
            return answer;
        };
    }
};

// Owns everything a SaveCommandContext refers to. The tests expect the commands to change
// saveFolder, saveFileType and state through the context, and they read the results back from
// these members.
struct Harness {
    std::filesystem::path saveFolder;
    FileTypeCode saveFileType = FileTypeCode::Jpeg;
    ImageSaveState state;
    ScriptedDialog dialog;
    std::vector<std::string> messages;
    // One entry per call to enableMainButtons, so {false, true} means the buttons were turned off
    // for the save and on again afterwards.
    std::vector<bool> buttons;
    int pdfRowsBeforeCancel = -1; // -1: never cancel
    // Holds a fresh copy of source(); a test may replace its merge before calling context().
    OutputSource imageSource = source();

    // Every lambda here captures this, so the Harness must outlive the context and must not be
    // moved or copied while the context is in use.
    SaveCommandContext context() {
        SaveCommandContext c{.hasImage = true,
                             .modelText = "R-57",
                             .saveFolder = saveFolder,
                             .saveFileType = saveFileType,
                             .state = state,
                             .dialog = dialog.function(),
                             .save = {},
                             .enableMainButtons = [this](bool on) { buttons.push_back(on); },
                             .saveFolderChanged = {},
                             .now = [] { return localNoon(2024, 1, 31); }};
        // Each save builds new hooks and calls the real SaveImageFile, so files really land on
        // disk and the messages are recorded in order.
        c.save = [this](const std::filesystem::path &path, FileTypeCode type) {
            SaveHooks hooks;
            hooks.message = [this](const std::string &m) { messages.push_back(m); };
            // The "PDF:" prefix keeps errors from the PDF writer apart from general messages, so
            // the failure cases can check both and their order.
            hooks.pdfError = [this](const std::string &m) { messages.push_back("PDF:" + m); };
            // A false answer is what the cancel test relies on to stop a PDF. With
            // pdfRowsBeforeCancel at 1, any report of one or more rows returns false; at -1, every
            // report returns true.
            hooks.pdfProgress = [this](int rows, int) {
                return pdfRowsBeforeCancel < 0 || rows < pdfRowsBeforeCancel;
            };
            // The failure tests compare messages against this text as a prefix.
            return SaveImageFile(imageSource, path, type, "Image file save failed", hooks);
        };
        return c;
    }
};

TEST(SaveCommands, FirstSaveAsksThenTheButtonOverwritesWithoutAsking) {
    TempFolder folder;
    TempFolder other;
    Harness h;
    h.saveFolder = folder.path();
    const std::filesystem::path chosen = other.path() / "R-57_240131_01.PNG";
    // The user picks PNG, index 2, in a different folder from the one offered.
    h.dialog.answers.push_back(SaveDialogChoice{chosen, 2});
    SaveCommandContext c = h.context();

    // Nothing has been saved yet, so the button has to open the dialog.
    saveButtonClick(c);
    ASSERT_EQ(h.dialog.asked.size(), 1U);
    // The dialog is offered the current save folder, a JPEG name for 2024-01-31 and filter index
    // 1.
    EXPECT_EQ(h.dialog.asked[0].folder, folder.path());
    EXPECT_EQ(h.dialog.asked[0].fileName, "R-57_240131_01.JPG");
    EXPECT_EQ(h.dialog.asked[0].filterIndex, 1);
    // The button records the proposal's stamp, which is what lets a later type or folder change
    // treat that name as generated.
    EXPECT_EQ(h.state.NameStamp, "R-57_24013");
    EXPECT_EQ(h.state.SavedFileName, chosen.string());
    EXPECT_EQ(h.state.SavedFileType, FileTypeCode::Png);
    // The chosen type becomes the default for the next save.
    EXPECT_EQ(h.saveFileType, FileTypeCode::Png);
    // A successful save moves the remembered folder to the chosen file's folder.
    EXPECT_EQ(h.saveFolder, other.path());
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(h.buttons, (std::vector<bool>{false, true}));

    // The file is removed, so the existence check below can only pass if something wrote it again.
    std::filesystem::remove(chosen);
    saveButtonClick(c);
    // Both the button and Overwrite write to SavedFileName. There are no answers left, so any
    // dialog call would show up in the asked count below.
    overwriteActionClick(c);
    EXPECT_EQ(h.dialog.asked.size(), 1U) << "a saved image is written again without a dialog";
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_TRUE(h.messages.empty());
}

TEST(SaveCommands, NoImageDoesNothing) {
    Harness h;
    SaveCommandContext c = h.context();
    // With no image, every command is expected to return before asking or touching the buttons.
    c.hasImage = false;
    saveButtonClick(c);
    overwriteActionClick(c);
    saveActionClick(c);
    EXPECT_TRUE(h.dialog.asked.empty());
    EXPECT_TRUE(h.buttons.empty());
}

TEST(SaveCommands, CancelledDialogWritesNothing) {
    TempFolder folder;
    Harness h;
    h.saveFolder = folder.path();
    // nullopt plays the user pressing Cancel.
    h.dialog.answers.push_back(std::nullopt);
    SaveCommandContext c = h.context();
    saveButtonClick(c);
    EXPECT_TRUE(h.state.SavedFileName.empty());
    EXPECT_TRUE(folder.names().empty());
    // The buttons are turned on again even after a cancel.
    EXPECT_EQ(h.buttons, (std::vector<bool>{false, true}));
}

// Places no one can write to, not even root.
struct FailureCase {
    const char *label;
    // The file's path as the dialog returns it.
    std::filesystem::path path;
    int filterIndex;
    // Each entry is a prefix that the recorded message with the same index must start with.
    std::vector<std::string> messages;
};

class SaveFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SaveFailure, ReportsAndLeavesTheImageUnsaved) {
    const FailureCase &c = GetParam();
    TempFolder folder;
    Harness h;
    h.saveFolder = folder.path();
    // The first answer points at a place that cannot be written. The nullopt answers the second
    // press below.
    h.dialog.answers.push_back(SaveDialogChoice{c.path, c.filterIndex});
    h.dialog.answers.push_back(std::nullopt);
    SaveCommandContext c2 = h.context();

    saveButtonClick(c2);
    ASSERT_EQ(h.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
        // Only the prefix is fixed by the case, so only the first characters of each message are
        // compared.
        EXPECT_EQ(h.messages[i].substr(0, c.messages[i].size()), c.messages[i]) << i;
    }
    // A failed save records no file, so the next press goes through the dialog again instead of
    // overwriting.
    EXPECT_TRUE(h.state.SavedFileName.empty());
    // The next press asks again.
    saveButtonClick(c2);
    EXPECT_EQ(h.dialog.asked.size(), 2U);
}

// /proc refuses new files, and /dev/null is not a folder. The PDF case expects the writer's own
// error first, then the general failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailure,
    ::testing::Values(FailureCase{"ReadOnlyFolder", "/proc/r57.JPG", 1, {"Image file save failed"}},
                      FailureCase{"NotAFolder", "/dev/null/r57.PNG", 2, {"Image file save failed"}},
                      FailureCase{"PdfErrorFirst",
                                  "/proc/r57.PDF",
                                  3,
                                  {"PDF:ERROR: error_no=", "Image file save failed"}}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(SaveCommands, NonFileTargetFailsTheSaveAndSurvives) {
    // A device or pipe is refused rather than replaced by a plain file.
    TempFolder folder;
    const std::filesystem::path pipe = folder.path() / "pipe.JPG";
    // mkfifo creates a named pipe with mode 0600; the ASSERT stops the test if it cannot be made.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Harness h;
    // A saved name is set up in advance, so Overwrite writes straight to the pipe without a
    // dialog.
    h.state.SavedFileName = pipe.string();
    h.state.SavedFileType = FileTypeCode::Jpeg;
    SaveCommandContext c = h.context();
    overwriteActionClick(c);
    EXPECT_EQ(h.messages, (std::vector<std::string>{"Image file save failed"}));
    // The failed overwrite clears the saved name.
    EXPECT_TRUE(h.state.SavedFileName.empty());
    // The pipe is still a pipe, so the save did not delete it and put a plain file in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(SaveCommands, FailedMergeReportsAndWritesNothing) {
    TempFolder folder;
    Harness h;
    // An empty optional from merge is how a failed merge is reported to the save.
    h.imageSource.merge = [] { return std::optional<image::Raster>(); };
    h.dialog.answers.push_back(SaveDialogChoice{folder.path() / "x.JPG", 1});
    SaveCommandContext c = h.context();
    saveActionClick(c);
    EXPECT_EQ(h.messages, (std::vector<std::string>{"Image file save failed"}));
    EXPECT_TRUE(h.state.SavedFileName.empty());
    // The dialog answer named a file in this folder, yet nothing was created.
    EXPECT_TRUE(folder.names().empty());
}

TEST(SaveCommands, PdfCancelOnTheFirstRowLeavesNoFileNoMessageUnsaved) {
    TempFolder folder;
    TempFolder start;
    Harness h;
    h.saveFolder = start.path();
    h.saveFileType = FileTypeCode::Pdf;
    // Cancels at the first reported row; see the pdfProgress hook in Harness.
    h.pdfRowsBeforeCancel = 1;
    // Index 3 picks PDF, in a different folder from the starting one.
    h.dialog.answers.push_back(SaveDialogChoice{folder.path() / "R-57_240131_01.PDF", 3});
    SaveCommandContext c = h.context();
    saveActionClick(c);
    EXPECT_TRUE(folder.names().empty());
    EXPECT_TRUE(h.messages.empty());
    EXPECT_TRUE(h.state.SavedFileName.empty());
    // The save counts as finished: Save as still moves the folder.
    EXPECT_EQ(h.saveFolder, folder.path());
}

TEST(SaveCommands, SaveAsAlwaysAsksAndKeepsItsNameForTheSameImage) {
    TempFolder folder;
    Harness h;
    h.saveFolder = folder.path();
    // The first Save as writes notes.JPG. The two nullopt answers cancel the second Save as and
    // the one after startNewImage.
    h.dialog.answers.push_back(SaveDialogChoice{folder.path() / "notes.JPG", 1});
    h.dialog.answers.push_back(std::nullopt);
    h.dialog.answers.push_back(std::nullopt);
    SaveCommandContext c = h.context();
    saveActionClick(c);
    saveActionClick(c);
    ASSERT_EQ(h.dialog.asked.size(), 2U);
    EXPECT_EQ(h.dialog.asked[0].fileName, "R-57_240131_01.JPG");
    // For the same image, Save as offers the last saved name instead of a new proposal.
    EXPECT_EQ(h.dialog.asked[1].fileName, "notes.JPG");
    EXPECT_TRUE(h.state.NameStamp.empty()) << "Save as leaves the stamp alone";
    EXPECT_EQ(h.state.SavedFileName, (folder.path() / "notes.JPG").string());

    // After startNewImage the last saved name no longer counts, so the next dialog is offered a
    // generated name again.
    h.state.startNewImage();
    saveActionClick(c);
    EXPECT_EQ(h.dialog.asked[2].fileName, "R-57_240131_01.JPG") << "a new image gets a new name";
}

TEST(SaveCommands, SaveAsMovesTheFolderOnlyOnSuccess) {
    TempFolder folder;
    Harness h;
    h.saveFolder = folder.path();
    // This path cannot be written, so the save fails.
    h.dialog.answers.push_back(SaveDialogChoice{"/proc/x.JPG", 1});
    SaveCommandContext c = h.context();
    saveActionClick(c);
    EXPECT_EQ(h.saveFolder, folder.path());
}

// ---- the remembered folder -------------------------------------------------

TEST(SaveFolderStore, RoundTripAndStaleFolders) {
    TempFolder data;
    TempFolder target;
    // The state file sits in its own temporary folder, so every store and load here reads one
    // known file.
    const std::filesystem::path file = data.path() / kStateFileName;
    // No file yet, so nothing is loaded.
    EXPECT_FALSE(LoadSaveFolder(file));
    ASSERT_TRUE(StoreSaveFolder(file, target.path()));
    EXPECT_EQ(LoadSaveFolder(file), target.path());
    // A folder name containing a newline is refused.
    EXPECT_FALSE(StoreSaveFolder(file, "/tmp/two\nlines"));
    EXPECT_EQ(LoadSaveFolder(file), target.path()) << "a refused store keeps the old file";
    // Storing a folder that does not exist succeeds, but loading then rejects it.
    ASSERT_TRUE(StoreSaveFolder(file, target.path() / "gone"));
    EXPECT_FALSE(LoadSaveFolder(file)) << "a folder that no longer exists is not proposed";
    // A state file that cannot be written makes the store report failure.
    EXPECT_FALSE(StoreSaveFolder("/proc/r57.state", target.path()));
}

TEST(SaveFolderStore, CommandsReportTheNewFolder) {
    TempFolder folder;
    TempFolder other;
    Harness h;
    h.saveFolder = folder.path();
    h.dialog.answers.push_back(SaveDialogChoice{other.path() / "a.JPG", 1});
    SaveCommandContext c = h.context();
    std::vector<std::filesystem::path> stored;
    // Installed after context(), which leaves this handler empty.
    c.saveFolderChanged = [&](const std::filesystem::path &f) { stored.push_back(f); };
    saveButtonClick(c);
    saveButtonClick(c);
    // Only one report: the first click moves the folder to other, and the second click overwrites
    // the same file without a dialog, so the folder does not change again.
    EXPECT_EQ(stored, (std::vector<std::filesystem::path>{other.path()}));
}

} // namespace
} // namespace r57::output
