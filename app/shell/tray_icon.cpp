/*
 * Builds the tray menu and icon. Every entry except showing the main window goes through
 * ProgramCommands::request, and a refusal goes to a test's sink if one is set, else to a warning
 * balloon from the icon. Visibility is worked out by follow() at construction and after each close
 * of the settings dialog, by reading the options file again.
 */
#include "shell/tray_icon.h"

#include "config/program_options.h"

#include <QAction>
#include <QApplication>
#include <QDialog>

namespace r57::shell {

TrayIcon::TrayIcon(ProgramCommands &commands, QDialog &settings, std::filesystem::path optionsFile)
    : m_commands(commands), m_optionsFile(std::move(optionsFile)),
      m_trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
    captureAction = m_menu.addAction(tr("Capture"));
    feedAction = m_menu.addAction(tr("Feed"));
    settingsAction = m_menu.addAction(tr("Settings…"));
    showMainAction = m_menu.addAction(tr("Show the main window"));
    m_menu.addSeparator();
    quitAction = m_menu.addAction(tr("Quit"));
    connect(captureAction, &QAction::triggered, this, [this] { ask(ProgramCommand::Capture); });
    connect(feedAction, &QAction::triggered, this, [this] { ask(ProgramCommand::Feed); });
    connect(settingsAction, &QAction::triggered, this,
            [this] { ask(ProgramCommand::ShowSettings); });
    // Showing the main window skips request, so it is never refused.
    connect(showMainAction, &QAction::triggered, this, [this] { m_commands.showMainWindow(); });
    connect(quitAction, &QAction::triggered, this, [this] { ask(ProgramCommand::Quit); });

    m_icon.setIcon(QApplication::windowIcon());
    m_icon.setToolTip(QApplication::applicationName() + tr(": click to capture"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a single click (Trigger) captures; double and middle clicks do nothing
                // here.
                if (reason == QSystemTrayIcon::Trigger)
                    ask(ProgramCommand::Capture);
            });
    connect(&settings, &QDialog::finished, this, [this] { follow(); });
    follow();
}

void TrayIcon::follow() {
    m_icon.setVisible(config::loadProgramOptions(m_optionsFile).showTrayIcon && m_trayAvailable());
}

void TrayIcon::ask(ProgramCommand command) {
    const std::optional<std::string> refused = m_commands.request(command);
    // An empty optional means the command was accepted, so nothing is shown.
    if (!refused)
        return;
    if (m_refusalSink) {
        m_refusalSink(*refused);
        return;
    }
    m_icon.showMessage(QApplication::applicationName(), QString::fromStdString(*refused),
                       QSystemTrayIcon::Warning);
}

} // namespace r57::shell
