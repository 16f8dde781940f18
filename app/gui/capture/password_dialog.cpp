/*
 * Builds the board's password entry with a fixed layout, using the settings' font and captions,
 * and runs it modally through askPassword. askPassword keeps the caller's show-password callback
 * only while exec() runs, so the Show Password button does nothing outside a run.
 * ButtonShowPassClick refuses a second call while the callback is still running. OK and Cancel map
 * to accept and reject, and the edit keeps its text from one run to the next.
 */
#include "password_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace r57::capture {

namespace {

QString text(const std::string &s) {
    return QString::fromStdString(s);
}

} // namespace

// A tool window with only a title and a close box that stays on top. It has no parent, so the
// constructor centres it on the primary screen itself.
PasswordDialog::PasswordDialog(const config::IniSettings &settings)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    QFont font(text(settings.Mode_Font));
    // A size of zero or less keeps the point size the font family has by default.
    if (settings.Mode_Font_Size > 0) {
        font.setPointSize(settings.Mode_Font_Size);
    }
    setFont(font);
    setWindowTitle(text(settings.FormConfirmPassword));
    setFixedSize(274, 107);

    LabelPassInput = new QLabel(text(settings.LabelPasswordinput), this);
    LabelPassInput->move(24, 16);
    LabelPassInput->adjustSize();
    EditPassInput = new QLineEdit(this);
    EditPassInput->setGeometry(24, 32, 121, 20);
    // A number: no input method, a digit keypad where there is one. The text
    // is shown as typed and checked where it is used.
    EditPassInput->setAttribute(Qt::WA_InputMethodEnabled, false);
    EditPassInput->setInputMethodHints(Qt::ImhDigitsOnly);
    ButtonShowPass = new QPushButton(text(settings.ButtonShowPassword), this);
    ButtonShowPass->setGeometry(160, 24, 105, 25);
    // Only OK is the default button, so Enter accepts. The other two buttons have autoDefault off,
    // so they do not take Enter when they have focus.
    ButtonShowPass->setAutoDefault(false);
    ButtonPassOK = new QPushButton(text(settings.ButtonOK), this);
    ButtonPassOK->setGeometry(104, 72, 75, 25);
    ButtonPassOK->setDefault(true);
    ButtonPassCancel = new QPushButton(text(settings.ButtonCancel), this);
    ButtonPassCancel->setGeometry(192, 72, 75, 25);
    ButtonPassCancel->setAutoDefault(false);

    connect(ButtonShowPass, &QPushButton::clicked, this, [this] { ButtonShowPassClick(); });
    connect(ButtonPassOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonPassCancel, &QPushButton::clicked, this, &QDialog::reject);

    // When there is no primary screen, the dialog stays where Qt puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at 0,0 the dialog moves to x = (1920 - 274) / 2 = 823 and y =
        // (1080 - 107) / 2 = 486.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

std::optional<std::string> PasswordDialog::askPassword(const std::function<void()> &showPassword) {
    // The callback is held only for this run and cleared afterwards, so a Show Password click
    // between runs finds it empty and returns.
    m_showPassword = showPassword;
    const int result = exec();
    m_showPassword = nullptr;
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    // The edit is not cleared, so the next run opens with this text still typed.
    return EditPassInput->text().toStdString();
}

void PasswordDialog::ButtonShowPassClick() {
    // The request waits on the board while events run; a second press in
    // the meantime must not start another.
    if (m_showPasswordRunning || !m_showPassword) {
        return;
    }
    m_showPasswordRunning = true;
    m_showPassword();
    m_showPasswordRunning = false;
}

void PasswordDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Each time the dialog is shown, focus goes to the edit so typing lands there, and raise puts
    // the dialog above the other windows.
    EditPassInput->setFocus();
    raise();
}

} // namespace r57::capture
