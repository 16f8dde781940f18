#pragma once
// What the board workflows do to the main window: detach and attach its
// buttons, stop and start its keep-visible timer, show the board model.
// GUI thread only.
#include <string>

namespace r57::ports {

class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual void EnableMainButtons(bool enable) = 0;
    virtual bool MainButtonsEnabled() const = 0;
    virtual void StartKeepVisibleTimer() = 0;
    virtual void StopKeepVisibleTimer() = 0;
    // The device label: the product word, a space and the model text.
    virtual void ShowDeviceLabel(const std::string &text) = 0;
};

} // namespace r57::ports
