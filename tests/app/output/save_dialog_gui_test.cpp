// The Qt save dialog follows the model when the type or folder changes, and
// the PDF progress dialog's Cancel on the first row leaves no file.
#include "gui/output/save_controller.h"
#include "gui/output/save_dialog.h"
#include "gui/output/save_progress_dialog.h"

#include "../shell/qt_app.h"
#include "local_noon.h"
#include "temp_folder.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

TEST(SaveDialogWidget, NameFollowsTypeAndFolder) {
    // Called before any widget is built in this test.
    testApp();
    r57::testing::TempFolder first;
    r57::testing::TempFolder second;
    // A PNG 01 in the second folder makes the renumbered PNG name there 02.
    std::ofstream(second.path() / "R-57_240131_01.PNG") << "x";
    SaveDialogModel model("R-57", [] { return r57::testing::localNoon(2024, 1, 31); });
    const std::string proposed = model.propose(first.path(), FileTypeCode::Jpeg);
    model.setNameStamp(nameStampOf(proposed));
    // The request holds the folder, the proposed name and filter index 1.
    SaveDialog dialog(nullptr, {first.path(), proposed, 1}, model);
    EXPECT_EQ(dialog.currentName().toStdString(), "R-57_240131_01.JPG");
    // A non-native dialog is what lets findChild reach the file-type combo box below.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // One filter per type: JPG, PNG and PDF.
    EXPECT_EQ(dialog.nameFilters().size(), 3);

    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(1);
    // As when the user picks PNG: the combo box announces both.
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    // Runs the events queued by the signals, so the dialog's reaction is finished before the
    // checks.
    QCoreApplication::processEvents();
    // Combo rows count from 0, while filter indexes count from 1, so row 1 is index 2.
    EXPECT_EQ(dialog.currentFilterIndex(), 2);
    EXPECT_EQ(dialog.currentName().toStdString(), "R-57_240131_01.PNG");

    dialog.folderChanged(QString::fromStdString(second.path().string()));
    // The generated name is renumbered past the PNG 01 that exists in the second folder.
    EXPECT_EQ(dialog.currentName().toStdString(), "R-57_240131_02.PNG");

    // A typed name that does not carry the model's stamp.
    dialog.setCurrentName(QStringLiteral("minutes.PNG"));
    types->setCurrentIndex(2);
    emit types->activated(2);
    emit types->textActivated(types->itemText(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.currentName().toStdString(), "minutes.PDF");
    dialog.folderChanged(QString::fromStdString(first.path().string()));
    // A typed name is left alone when the folder changes.
    EXPECT_EQ(dialog.currentName().toStdString(), "minutes.PDF");
}

TEST(SaveControllerWidget, CancelOnTheFirstPdfRowLeavesNoFileAndNoMessage) {
    testApp();
    r57::testing::TempFolder folder;
    config::IniSettings settings;
    ImageSaveState state;
    SaveProgressDialog progress(settings);
    // The controller gets the progress dialog that the test cancels through.
    SaveController controller(settings, state, nullptr, &progress);
    std::vector<std::string> messages;
    controller.setMessageSink(
        [&](const std::string &, const std::string &text) { messages.push_back(text); });
    const std::filesystem::path chosen = folder.path() / "a.PDF";
    controller.setDialog([&](const SaveDialogRequest &, const SaveDialogModel &) {
        // The user presses Cancel as soon as the progress dialog shows.
        QTimer::singleShot(0, progress.cancelButton, [&] { progress.cancelButton->click(); });
        // Index 3 saves as PDF into the test folder.
        return std::optional<SaveDialogChoice>(SaveDialogChoice{chosen, 3});
    });
    std::filesystem::path saveFolder = folder.path();
    FileTypeCode saveType = FileTypeCode::Pdf;
    OutputSource source;
    // A tall raster with 500 rows, so the PDF is written in many rows after the first.
    source.merge = [] { return std::optional<image::Raster>(image::Raster(60, 500)); };
    source.loadedWidth = 60;
    source.loadedHeight = 500;
    // The context holds hasImage, the source, the model text, and the folder and type that the
    // save may change.
    controller.saveButtonClick({true, source, "R-57", saveFolder, saveType});
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_TRUE(folder.names().empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(state.SavedFileName.empty());
    EXPECT_FALSE(progress.isVisible());
    // The bar's value stays at 1 or below, so writing stopped no later than the first row.
    EXPECT_LE(progress.progressBar->value(), 1) << "stopped on the first row";
}

} // namespace
} // namespace r57::output
