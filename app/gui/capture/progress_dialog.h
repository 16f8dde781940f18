#pragma once
// The progress dialogs of the capture and the feed: the state in the title,
// a bar from 0 to 100 and a Cancel button. The workflow owns the loop: it
// opens the dialog, shows each poll's view, takes the Cancel presses and
// closes it, so the dialog is modal without running an event loop of its
// own. Created at start and reused. GUI thread only.
#include "config/ini_settings.h"
#include "ports/ui.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace r57::capture {

class BoardProgressDialog : public QDialog {
public:
    // Shows the dialog, centred and modal, with `view`; no Cancel press is
    // pending afterwards.
    void start(const ports::ProgressView &view);
    void showView(const ports::ProgressView &view);
    // True once per press of Cancel since the last call.
    bool takeCancelRequest();
    void finish();

    void pxButton1Click();
    int Percent() const;

    QProgressBar *pxProgressBar1 = nullptr;
    QPushButton *pxButton1 = nullptr;

protected:
    BoardProgressDialog(const config::IniSettings &settings, Qt::WindowFlags extraFlags);
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_cancelRequested = false;
};

// The capture's dialog; it stays above the other windows.
class CaptureProgressDialog : public BoardProgressDialog {
public:
    explicit CaptureProgressDialog(const config::IniSettings &settings);
};

// The feed's dialog.
class FeedProgressDialog : public BoardProgressDialog {
public:
    explicit FeedProgressDialog(const config::IniSettings &settings);
};

} // namespace r57::capture
