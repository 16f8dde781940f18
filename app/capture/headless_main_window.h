#pragma once
// The main window's part for a front end without one (r57cli) and for
// tests: it only keeps the state the workflows set.
#include "ports/main_window.h"

#include <string>

namespace r57::capture {

class HeadlessMainWindow final : public ports::MainWindow {
public:
    void EnableMainButtons(bool enable) override { buttonsAttached = enable; }
    bool MainButtonsEnabled() const override { return buttonsAttached; }
    void StartKeepVisibleTimer() override { keepVisibleTimerRunning = true; }
    void StopKeepVisibleTimer() override { keepVisibleTimerRunning = false; }
    void ShowDeviceLabel(const std::string &text) override { deviceLabel = text; }

    bool buttonsAttached = true;
    bool keepVisibleTimerRunning = true;
    std::string deviceLabel;
};

} // namespace r57::capture
