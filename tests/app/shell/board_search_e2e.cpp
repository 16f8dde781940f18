// The settings dialog's board search through the real board library, against
// the simulated board that xvfb_e2e.sh starts on R57_E2E_BOARD (in a network
// namespace of its own). Not registered with CTest by itself.
#include "qt_app.h"

#include "gui/config/settings_dialog.h"
#include "gui/image/image_window.h"
#include "shell/main_window.h"
#include "shell/window_set.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(BoardSearchE2E, TheSettingsDialogListsTheSimulatedBoard) {
    const char *board = std::getenv("R57_E2E_BOARD");
    ASSERT_NE(board, nullptr) << "set R57_E2E_BOARD to the simulated board's address";
    testApp();
    r57::shell::WindowSet windows(std::filesystem::temp_directory_path() / "r57-e2e-absent" /
                                  "R57Software.ini");
    r57::shell::MainWindow &main = windows.formMain;
    r57::config::SettingsDialog &dialog = windows.formSettings;
    main.show();
    QCoreApplication::processEvents();

    main.values().LastBoardCommandTime = 0;
    dialog.show();
    dialog.ButtonUpdateList->click();
    QElapsedTimer clock;
    clock.start();
    while (dialog.searchRunning() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_FALSE(dialog.searchRunning());
    std::vector<std::string> entries;
    for (int i = 0; i < dialog.ListBoxBoardList->count(); ++i) {
        entries.push_back(dialog.ListBoxBoardList->item(i)->text().toStdString());
    }
    // boardsim's default model, whole, as the board answers it.
    EXPECT_EQ(entries, std::vector<std::string>{std::string(board) + " (R-57S)"});
    dialog.close();
}

} // namespace
