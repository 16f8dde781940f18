/*
 * Adapts the workflows' Ui port to Qt. Messages and questions go to the injected hooks when these
 * are set, otherwise to stay-on-top message boxes owned by the active modal widget. The password
 * goes to PasswordDialog. Progress calls go to whichever of the two progress dialogs is open,
 * tracked in m_open, so at most one of them is open at a time.
 */
#include "qt_ui.h"

#include <QApplication>
#include <QMessageBox>

namespace r57::capture {

QtUi::QtUi(const config::IniSettings &texts, QtUiDialogs dialogs, QWidget *owner)
    : m_texts(texts), m_dialogs(dialogs), m_owner(owner) {
}

QWidget *QtUi::messageOwner() const {
    // Owning the box by the active modal dialog, such as an open progress dialog, keeps the box
    // above that dialog and usable during its modality.
    QWidget *modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : m_owner;
}

void QtUi::showMessage(const std::string &text) {
    if (m_messageSink) {
        m_messageSink(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromStdString(m_texts.MsgConfirmation),
                    QString::fromStdString(text), QMessageBox::Ok, messageOwner());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool QtUi::askYesNo(const std::string &text) {
    if (m_askYesNo) {
        return m_askYesNo(text);
    }
    QMessageBox box(QMessageBox::Question, QString::fromStdString(m_texts.MsgConfirmation),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    messageOwner());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtUi::askPassword(const std::function<void()> &showPassword) {
    return m_dialogs.password.askPassword(showPassword);
}

void QtUi::processPendingEvents() {
    // Lets queued events, Cancel clicks among them, be handled while the workflow runs its loop on
    // the GUI thread.
    QCoreApplication::processEvents();
}

void QtUi::openProgress(ports::ProgressKind kind, const ports::ProgressView &view) {
    // Opening while another dialog is open first hides the old one, so only one progress dialog is
    // ever shown.
    if (m_open != nullptr) {
        m_open->finish();
    }
    // Any kind other than Capture selects the feed dialog.
    m_open = kind == ports::ProgressKind::Capture
                 ? static_cast<BoardProgressDialog *>(&m_dialogs.capture)
                 : static_cast<BoardProgressDialog *>(&m_dialogs.feed);
    m_open->start(view);
}

void QtUi::updateProgress(const ports::ProgressView &view) {
    if (m_open != nullptr) {
        m_open->showView(view);
    }
}

bool QtUi::takeCancelRequest() {
    // False when no dialog is open; the dialogs' flags are not touched then.
    return m_open != nullptr && m_open->takeCancelRequest();
}

void QtUi::closeProgress() {
    if (m_open != nullptr) {
        m_open->finish();
        m_open = nullptr;
    }
}

} // namespace r57::capture
