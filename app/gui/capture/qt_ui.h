#pragma once
// The workflows' Ui in the program: message boxes titled with the
// confirmation caption, the password dialog and the two progress dialogs.
// GUI thread only; the dialogs and the owner outlive it.
#include "config/ini_settings.h"
#include "gui/capture/password_dialog.h"
#include "gui/capture/progress_dialog.h"
#include "ports/ui.h"

#include <functional>
#include <string>

class QWidget;

namespace r57::capture {

struct QtUiDialogs {
    CaptureProgressDialog &capture;
    FeedProgressDialog &feed;
    PasswordDialog &password;
};

class QtUi final : public ports::Ui {
public:
    // Message boxes belong to the open modal dialog, else to `owner`.
    QtUi(const config::IniSettings &texts, QtUiDialogs dialogs, QWidget *owner);

    // Messages and questions go here instead of a box when set (the main
    // window routes them through its own, which tests answer).
    void setMessageSink(std::function<void(const std::string &)> sink) {
        m_messageSink = std::move(sink);
    }
    void setAskYesNo(std::function<bool(const std::string &)> ask) { m_askYesNo = std::move(ask); }

    void showMessage(const std::string &text) override;
    bool askYesNo(const std::string &text) override;
    std::optional<std::string> askPassword(const std::function<void()> &showPassword) override;
    void processPendingEvents() override;
    void openProgress(ports::ProgressKind kind, const ports::ProgressView &view) override;
    void updateProgress(const ports::ProgressView &view) override;
    bool takeCancelRequest() override;
    void closeProgress() override;

    // The progress dialog that is open, or nullptr.
    BoardProgressDialog *openDialog() const { return m_open; }

private:
    QWidget *messageOwner() const;

    const config::IniSettings &m_texts;
    QtUiDialogs m_dialogs;
    QWidget *m_owner;
    BoardProgressDialog *m_open = nullptr;
    std::function<void(const std::string &)> m_messageSink;
    std::function<bool(const std::string &)> m_askYesNo;
};

} // namespace r57::capture
