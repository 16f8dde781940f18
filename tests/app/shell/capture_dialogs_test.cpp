// The capture's progress and password dialogs through the program's Ui, by
// themselves and under the real workflows with a scripted board on virtual
// time, on the offscreen platform.
#include "qt_app.h"
#include "when_shown.h"
#include "workflow_fakes.h"

#include "capture/password_entry.h"
#include "config/ini_file_io.h"
#include "gui/capture/qt_ui.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>

// The board statuses of the tables below.
using enum r57::ports::BoardState;
using enum r57::ports::BoardDetail;

namespace {

using r57::capture::CaptureEnd;
using r57::capture::QtUi;
using r57::ports::ProgressKind;
using r57::ports::ProgressView;

// The workflow fixture with the Qt dialogs in place of the scripted user.
class CaptureDialogs : public r57::testing::WorkflowTest {
protected:
    CaptureDialogs() {
        testApp();
        qtUi.setMessageSink([this](const std::string &m) { messages.push_back(m); });
    }
    // After the base fixture's own checks, each of the three dialogs must be hidden again, so any
    // test that leaves one open fails here rather than in the next test.
    void TearDown() override {
        WorkflowTest::TearDown();
        EXPECT_FALSE(progress.isVisible());
        EXPECT_FALSE(progressF.isVisible());
        EXPECT_FALSE(password.isVisible());
    }
    // Builds the workflow ports from the fixture's fake clock, window, board and USB drive, with
    // qtUi answering in place of the scripted user, so the workflows drive the real dialogs.
    r57::capture::WorkflowPorts qtPorts() {
        return {qtUi, clock, window, lan, usb, texts, values, dataFolder.path(), nullptr};
    }
    // Types `text` and presses OK the next time the entry is shown.
    void answerPassword(const std::string &text) {
        // The text is captured by value because the action runs later, when the entry is shown,
        // after the caller's argument may be gone.
        whenShown(password, [this, text] {
            password.EditPassInput->setText(QString::fromStdString(text));
            password.ButtonPassOK->click();
        });
    }

    // Members are built in declaration order, so the three dialogs exist before qtUi, which is
    // handed them on construction.
    r57::capture::CaptureProgressDialog progress{texts};
    r57::capture::FeedProgressDialog progressF{texts};
    r57::capture::PasswordDialog password{texts};
    QtUi qtUi{texts, {progress, progressF, password}, nullptr};
    std::vector<std::string> messages;
};

// The capture kind shows only the capture dialog, modal and on top, with fixed sizes; cancel
// presses are latched until polled.
TEST_F(CaptureDialogs, ProgressShowsTitleAndPercentAndTakesEachCancelOnce) {
    const std::string title = texts.MsgStatusScanPC + " 45% " + texts.MsgComplete;
    qtUi.openProgress(ProgressKind::Capture, {title, 45, true});
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(progressF.isVisible());
    EXPECT_TRUE(progress.isModal());
    EXPECT_TRUE(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(progress.windowTitle().toStdString(), title);
    EXPECT_EQ(progress.pxProgressBar1->value(), 45);
    EXPECT_EQ(progress.size(), QSize(500, 150));
    EXPECT_EQ(progress.pxProgressBar1->geometry(), QRect(20, 30, 450, 20));
    EXPECT_EQ(progress.pxButton1->geometry(), QRect(200, 70, 75, 25));
    EXPECT_EQ(progress.pxButton1->text(), "Cancel");

    // No press yet, so the first poll finds nothing.
    EXPECT_FALSE(qtUi.takeCancelRequest());
    progress.pxButton1->click();
    progress.pxButton1->click();
    // The poll both reports and clears the latched request, so the second poll is false.
    EXPECT_TRUE(qtUi.takeCancelRequest());
    EXPECT_FALSE(qtUi.takeCancelRequest()) << "two presses before one poll are one request";

    // From 80 % the workflow disables Cancel: presses then ask for nothing.
    qtUi.updateProgress({texts.MsgStatusTransImage + " 80% " + texts.MsgComplete, 80, false});
    EXPECT_EQ(progress.pxProgressBar1->value(), 80);
    // Opening with the flag false disables the button, so the click below reaches no handler.
    EXPECT_FALSE(progress.pxButton1->isEnabled());
    progress.pxButton1->click();
    EXPECT_FALSE(qtUi.takeCancelRequest());

    // Closing the dialog from outside is a Cancel, not an end.
    qtUi.updateProgress({title, 80, true});
    progress.close();
    // The close attempt is refused: the dialog stays visible and the attempt is recorded as a
    // cancel request.
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(qtUi.takeCancelRequest());

    // This press is dropped by closeProgress, as the feed dialog's first poll shows.
    progress.pxButton1->click();
    qtUi.closeProgress();
    EXPECT_FALSE(progress.isVisible());
    qtUi.openProgress(ProgressKind::Feed, {texts.MsgStatusFeed, 0, true});
    EXPECT_TRUE(progressF.isVisible());
    // Unlike the capture dialog, the feed dialog is not kept on top.
    EXPECT_FALSE(progressF.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(qtUi.takeCancelRequest()) << "nothing carries over from the last dialog";
    EXPECT_EQ(progressF.windowTitle().toStdString(), "Sheet-scroll is in progress...");
    qtUi.closeProgress();
}

TEST_F(CaptureDialogs, CancelInTheCaptureDialogStopsTheBoard) {
    // Three Working answers keep the capture running long enough for the press at the dialog's
    // first showing, at 0 %, to be seen and sent to the board as one cancel.
    lan.statuses = {
        {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 20}};
    std::string titleSeen;
    whenShown(progress, [&] {
        titleSeen = progress.windowTitle().toStdString();
        progress.pxButton1->click();
    });
    EXPECT_EQ(r57::capture::CaptureWorkflow(qtPorts())
                  .run(request(r57::capture::ConnectionMode::Network))
                  .end,
              CaptureEnd::Cancelled);
    EXPECT_EQ(titleSeen, "Acquiring image is in progress 0% Completed.");
    EXPECT_EQ(lan.cancels, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(CaptureDialogs, FeedDialogRunsByTheClockUntilTheBoardIsIdle) {
    lan.statuses = {{Idle, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}};
    // The board works until the bar has reached 50 %.
    int seenPercent = -1;
    // Re-posts itself with a zero-delay timer on each pass of the event loop until the feed bar
    // reaches 50 %, then leaves only Idle for the board, which ends the feed. It refers to itself,
    // so it must outlive run, which it does as a local here.
    std::function<void()> watch = [&] {
        if (progressF.isVisible() && progressF.pxProgressBar1->value() >= 50) {
            seenPercent = progressF.pxProgressBar1->value();
            lan.statuses = {{Idle, NoDetail, 0, 0, 0}};
            return;
        }
        QTimer::singleShot(0, watch);
    };
    QTimer::singleShot(0, watch);
    EXPECT_EQ(r57::capture::FeedWorkflow(qtPorts())
                  .run(request(r57::capture::ConnectionMode::Network))
                  .end,
              r57::capture::FeedEnd::Done);
    // The check requires the first value seen at or above 50 to be exactly 50.
    EXPECT_EQ(seenPercent, 50);
    EXPECT_EQ(lan.feeds, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CaptureDialogs, PasswordEntryGivesTheTypedTextOrNothing) {
    EXPECT_EQ(password.windowTitle(), "Password Authentication");
    EXPECT_EQ(password.size(), QSize(274, 107));
    EXPECT_TRUE(password.ButtonPassOK->isDefault());
    // The answer is set up before asking, because askPassword does not return until the entry is
    // answered.
    answerPassword("0042");
    EXPECT_EQ(qtUi.askPassword([] {}), "0042");

    // The close box and Cancel both give nothing; the text stays for the next entry.
    for (QPushButton *cancel : {static_cast<QPushButton *>(nullptr), password.ButtonPassCancel}) {
        whenShown(password, [&] {
            EXPECT_EQ(password.EditPassInput->text(), "0042");
            if (cancel != nullptr) {
                cancel->click();
            } else {
                password.close();
            }
        });
        EXPECT_EQ(qtUi.askPassword([] {}), std::nullopt);
    }
}

TEST_F(CaptureDialogs, ShowPasswordRunsTheRequestOnceAtATime) {
    int requests = 0;
    // The nested press comes while a request is running and must not start another, so only the
    // two presses made while the entry is shown count.
    const std::function<void()> showPassword = [&] {
        ++requests;
        password.ButtonShowPass->click(); // a second press while the first runs
    };
    whenShown(password, [&] {
        password.ButtonShowPass->click();
        password.ButtonShowPass->click();
        password.ButtonPassCancel->click();
    });
    EXPECT_EQ(qtUi.askPassword(showPassword), std::nullopt);
    EXPECT_EQ(requests, 2);
    password.ButtonShowPass->click(); // no entry open: nothing to run
    EXPECT_EQ(requests, 2);
}

TEST_F(CaptureDialogs, WrongPasswordThenTheRightOneThroughTheDialog) {
    // The board accepts only 42, so the first answer, 7, is refused.
    lan.lockPassword = 42;
    answerPassword("7");
    // The refusal's message comes between the entries.
    qtUi.setMessageSink([this](const std::string &m) {
        messages.push_back(m);
        whenShown(password, [this] {
            password.ButtonShowPass->click();
            password.EditPassInput->setText("42");
            password.ButtonPassOK->click();
        });
    });
    r57::ports::BoardStatus status;
    auto p = qtPorts();
    window.EnableMainButtons(false);
    EXPECT_TRUE(r57::capture::enterBoardPassword(p, status));
    EXPECT_EQ(messages, std::vector<std::string>{texts.MsgPasswordNotFine});
    EXPECT_EQ(values.BoardPassword, 42);
    EXPECT_EQ(lan.showPasswordRequests, 1);
    EXPECT_FALSE(window.buttonsAttached) << "the show-password request leaves them detached";
    window.EnableMainButtons(true);
}

} // namespace
