#pragma once
// The icon in the desktop's tray, when the options file asks for it and the
// desktop has a tray; read again each time the settings dialog closes. A
// click captures; its menu captures, feeds, opens the settings, shows the
// main window and quits, each through the program's commands. A command
// turned away says why in a message from the icon. GUI thread only; the
// commands and the dialog outlive it.
#include "shell/program_commands.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <filesystem>
#include <functional>
#include <string>

class QAction;
class QDialog;

namespace r57::shell {

class TrayIcon : public QObject {
public:
    TrayIcon(ProgramCommands &commands, QDialog &settings, std::filesystem::path optionsFile);

    // Shown when the options file asks for it and the desktop has a tray,
    // else hidden.
    void follow();
    bool shown() const { return m_icon.isVisible(); }

    // Tests say whether there is a tray, and read what the icon would say.
    void setTrayAvailable(std::function<bool()> available) {
        m_trayAvailable = std::move(available);
    }
    void setRefusalSink(std::function<void(const std::string &)> sink) {
        m_refusalSink = std::move(sink);
    }

    QAction *captureAction = nullptr;
    QAction *feedAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *showMainAction = nullptr;
    QAction *quitAction = nullptr;

private:
    void ask(ProgramCommand command);

    ProgramCommands &m_commands;
    std::filesystem::path m_optionsFile;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    std::function<bool()> m_trayAvailable;
    std::function<void(const std::string &)> m_refusalSink;
};

} // namespace r57::shell
