#pragma once
// The board's password entry: the typed text (kept for the next entry), OK
// and Cancel, and a button that asks the board to show its own password.
// The workflow turns the text into the number. Created at start and
// reused. GUI thread only.
#include "config/ini_settings.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace r57::capture {

class PasswordDialog : public QDialog {
public:
    explicit PasswordDialog(const config::IniSettings &settings);

    // Runs the entry modally: the text on OK, nothing on Cancel or the close
    // box. showPassword runs when the user presses Show Password.
    std::optional<std::string> askPassword(const std::function<void()> &showPassword);

    void ButtonShowPassClick();

    QLabel *LabelPassInput = nullptr;
    QLineEdit *EditPassInput = nullptr;
    QPushButton *ButtonShowPass = nullptr;
    QPushButton *ButtonPassOK = nullptr;
    QPushButton *ButtonPassCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> m_showPassword;
    bool m_showPasswordRunning = false;
};

} // namespace r57::capture
