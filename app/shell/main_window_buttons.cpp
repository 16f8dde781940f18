// The main window: what its buttons do, and keeping it and the marks in view.
#include "main_window.h"

#include "gui/config/settings_dialog.h"
#include "gui/image/image_window.h"
#include "gui/image/projector_marks.h"
#include "gui/screen/enumerate_monitors.h"
#include "platform/system/folders.h"
#include "platform/system/help_file.h"
#include "shell/main_window_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <ctime>

namespace r57::shell {

// Every call first drops all five click connections. Enabling twice never connects a button twice,
// and disabling leaves those clicks doing nothing. Slots 0 to 4 are scan, feed, settings, close
// and marks.
void MainWindow::EnableMainButtons(bool enable) {
    for (QMetaObject::Connection &c : m_buttonConnections) {
        disconnect(c);
    }
    m_buttonsEnabled = enable;
    if (!enable) {
        return;
    }
    m_buttonConnections[0] =
        connect(scanButton, &QToolButton::clicked, this, [this] { scanButtonClick(); });
    m_buttonConnections[1] =
        connect(feedButton, &QToolButton::clicked, this, [this] { feedButtonClick(); });
    m_buttonConnections[2] =
        connect(settingsButton, &QToolButton::clicked, this, [this] { settingsButtonClick(); });
    m_buttonConnections[3] =
        connect(closeButton, &QToolButton::clicked, this, [this] { closeButtonClick(); });
    m_buttonConnections[4] =
        connect(marksButton, &QToolButton::clicked, this, [this] { marksButtonClick(); });
}

// Processes events at least once, even for zero or negative milliseconds, and sleeps 1 ms between
// passes. Clicks and timers can run inside the wait.
void MainWindow::WaitWithMessages(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed >= milliseconds) {
            return;
        }
        QThread::msleep(1);
    }
}

void MainWindow::ToggleMarks() {
    // An empty result means nothing changes. The marks are shown only if the peer exists, and the
    // window is raised after the marks.
    const std::optional<MarkerRequest> request = toggleMarksState(m_values);
    if (!request) {
        return;
    }
    if (m_peers.markers != nullptr) {
        m_peers.markers->ShowMarkers(request->show, request->colour);
    }
    raise();
}

// Skipped while minimised. When another window is active and no dialog is visible, or the full
// window is visible, it raises the marks and then the window.
void MainWindow::KeepVisibleCheck() {
    if (isMinimized()) {
        return;
    }
    const bool dialogShown = (m_peers.image != nullptr && m_peers.image->isVisible()) ||
                             (m_peers.msg != nullptr && m_peers.msg->isVisible()) ||
                             (m_peers.settings != nullptr && m_peers.settings->isVisible());
    const bool fullShown = m_peers.full != nullptr && m_peers.full->isVisible();
    if (QApplication::activeWindow() != this && (!dialogShown || fullShown)) {
        if (m_peers.markers != nullptr) {
            m_peers.markers->raiseMarkers();
        }
        raise();
    }
    const image::MonitorTable &table = monitorTable();
    const int index = image::monitorContaining(table, x(), y());
    // A negative index means the window's corner is on no known monitor.
    if (index < 0) {
        return;
    }
    QScreen *screen = QGuiApplication::screenAt(QPoint(x(), y()));
    if (screen == nullptr) {
        return;
    }
    // Only the pixel under the window's corner is compared, so only it is grabbed.
    const image::MonitorEntry &entry = table.entries[static_cast<std::size_t>(index)];
    // grabWindow takes coordinates relative to the screen, so the monitor's origin is subtracted.
    // A window at x 2000 on a monitor starting at 1920 grabs at x 80.
    const QImage pixel = screen->grabWindow(0, x() - entry.left, y() - entry.top, 1, 1).toImage();
    if (pixel.isNull()) {
        return;
    }
    const QRgb seen = pixel.pixel(0, 0);
    const image::Rgb colour{static_cast<std::uint8_t>(qRed(seen)),
                            static_cast<std::uint8_t>(qGreen(seen)),
                            static_cast<std::uint8_t>(qBlue(seen))};
    // A mismatch means something was drawn over the corner, so the window repaints.
    if (!(colour == m_values.CornerColour)) {
        update();
    }
}

void MainWindow::scanButtonClick() {
    if (m_captureHandler) {
        m_captureHandler();
    }
}

void MainWindow::feedButtonClick() {
    if (m_feedHandler) {
        m_feedHandler();
    }
}

void MainWindow::settingsButtonClick() {
    if (m_peers.settings != nullptr) {
        // Runs the settings dialog modally; the call returns when it closes.
        m_peers.settings->exec();
    }
}

void MainWindow::helpButtonClick() {
    const std::filesystem::path folder = platform::programFolder();
    // An empty program folder leaves the working folder unchanged.
    if (!folder.empty()) {
        QDir::setCurrent(QString::fromStdString(folder.string()));
    }
    const auto help = platform::helpFileFor(folder);
    if (!help) {
        // Without a word the button would look broken.
        const std::filesystem::path installed =
            (folder / platform::installedDataFolder() / "help" / "index.html").lexically_normal();
        showMessage("The user guide was not found. It is installed with the program as " +
                    installed.string() + "; reinstall the program to get it back.");
        return;
    }
    // openUrl returns false when the desktop has no program to open the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help->string())))) {
        showMessage("The user guide could not be opened: the desktop has no program set for web "
                    "pages (xdg-open). Open " +
                    help->string() + " in a web browser.");
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event) {
    // The album has no button of its own: the row is full.
    QMenu menu(this);
    menu.addAction(showAlbumAction);
    menu.addAction(newAlbumAction);
    menu.exec(event->globalPos());
}

void MainWindow::minimiseButtonClick() {
    showMinimized();
}

image::MonitorTable &MainWindow::monitorTable() {
    // Uses the image window's table once that peer is set, and its own table until then.
    return m_peers.image != nullptr ? m_peers.image->monitorTable() : m_ownMonitorTable;
}

// Rebuilds whichever table monitorTable currently returns.
void MainWindow::rebuildMonitorTable() {
    if (m_peers.image != nullptr) {
        m_peers.image->EnumerateMonitors();
    } else {
        image::EnumerateMonitors(m_ownMonitorTable);
    }
}

void MainWindow::raiseMainAndMarks() {
    // Raises the window first, then the marks.
    raise();
    if (m_peers.markers != nullptr) {
        m_peers.markers->raiseMarkers();
    }
}

} // namespace r57::shell
