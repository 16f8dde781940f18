#pragma once
// The main window as the board workflows see it. GUI thread only; the
// window outlives the adapter.
#include "ports/main_window.h"
#include "shell/form_main.h"

namespace r57::shell {

class MainWindowAdapter final : public ports::MainWindow {
public:
    explicit MainWindowAdapter(TFormMain &main) : m_main(main) {}

    void EnableMainButtons(bool enable) override { m_main.EnableMainButtons(enable); }
    bool MainButtonsEnabled() const override { return m_main.MainButtonsEnabled(); }
    void StartTimer4() override { m_main.Timer4().start(); }
    void StopTimer4() override { m_main.Timer4().stop(); }
    void ShowDeviceLabel(const std::string &text) override { m_main.ShowDeviceLabel(text); }

private:
    TFormMain &m_main;
};

} // namespace r57::shell
