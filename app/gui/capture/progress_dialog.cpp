/*
 * Provides the progress dialog shared by the capture and the feed, driven wholly from outside.
 * start shows and centres it, showView sets the title, bar and Cancel state, takeCancelRequest
 * reads and clears the single pending Cancel flag, and finish hides it. The Cancel button, the
 * close box and Escape only set that flag, so the dialog never closes itself. The two subclasses
 * differ only in their window flags.
 */
#include "progress_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace r57::capture {

BoardProgressDialog::BoardProgressDialog(const config::IniSettings &settings,
                                         Qt::WindowFlags extraFlags)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extraFlags) {
    QFont font(QString::fromStdString(settings.Mode_Font));
    if (settings.Mode_Font_Size > 0) {
        font.setPointSize(settings.Mode_Font_Size);
    }
    setFont(font);
    setWindowTitle(QString());
    setFixedSize(500, 150);
    // Application modal and opened with show() rather than exec(): it blocks input to the other
    // windows while the caller keeps its own loop.
    setWindowModality(Qt::ApplicationModal);
    pxProgressBar1 = new QProgressBar(this);
    pxProgressBar1->setRange(0, 100);
    pxProgressBar1->setGeometry(20, 30, 450, 20);
    pxButton1 = new QPushButton(QString::fromStdString(settings.btCancelCaption), this);
    pxButton1->setGeometry(200, 70, 75, 25);
    pxButton1->setAutoDefault(false);
    connect(pxButton1, &QPushButton::clicked, this, [this] { pxButton1Click(); });
}

void BoardProgressDialog::start(const ports::ProgressView &view) {
    m_cancelRequested = false;
    showView(view);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // availableGeometry leaves out the taskbars. With 1920 x 1040 available, the screen centre
        // is (959, 519) and the dialog's rect centre is (249, 74), so the dialog moves to (710,
        // 445).
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void BoardProgressDialog::showView(const ports::ProgressView &view) {
    setWindowTitle(QString::fromStdString(view.title));
    pxProgressBar1->setValue(view.percent);
    pxButton1->setEnabled(view.cancelEnabled);
}

bool BoardProgressDialog::takeCancelRequest() {
    const bool requested = m_cancelRequested;
    // Reading clears the flag, so each request is reported once, and several presses before a read
    // count as one.
    m_cancelRequested = false;
    return requested;
}

void BoardProgressDialog::finish() {
    // Cleared on hiding so that a press made while closing does not carry into the next run.
    m_cancelRequested = false;
    hide();
}

void BoardProgressDialog::pxButton1Click() {
    // While Cancel is disabled, the close box and Escape are ignored too, because they come
    // through here.
    if (pxButton1->isEnabled()) {
        m_cancelRequested = true;
    }
}

int BoardProgressDialog::Percent() const {
    return pxProgressBar1->value();
}

void BoardProgressDialog::closeEvent(QCloseEvent *event) {
    // Only the workflow ends the dialog; a close from outside counts as Cancel.
    pxButton1Click();
    // Ignoring the event keeps the window open; only finish hides it.
    event->ignore();
}

void BoardProgressDialog::reject() {
    // Escape reaches reject; QDialog::reject is not called, so the dialog stays open.
    pxButton1Click();
}

CaptureProgressDialog::CaptureProgressDialog(const config::IniSettings &settings)
    : BoardProgressDialog(settings, Qt::WindowStaysOnTopHint) {
}

FeedProgressDialog::FeedProgressDialog(const config::IniSettings &settings)
    : BoardProgressDialog(settings, {}) {
}

} // namespace r57::capture
