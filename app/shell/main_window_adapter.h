#pragma once
// The main window as the board workflows see it. GUI thread only; the
// window outlives the adapter.
#include "ports/main_window.h"
#include "shell/main_window.h"

namespace r57::shell {

class MainWindowAdapter final : public ports::MainWindow {
public:
    explicit MainWindowAdapter(shell::MainWindow &main) : m_main(main) {}

    void EnableMainButtons(bool enable) override { m_main.EnableMainButtons(enable); }
    bool MainButtonsEnabled() const override { return m_main.MainButtonsEnabled(); }
    void StartKeepVisibleTimer() override { m_main.keepVisibleTimer().start(); }
    void StopKeepVisibleTimer() override { m_main.keepVisibleTimer().stop(); }
    void ShowDeviceLabel(const std::string &text) override { m_main.ShowDeviceLabel(text); }

private:
    shell::MainWindow &m_main;
};

} // namespace r57::shell
