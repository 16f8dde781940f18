#pragma once
// The capture's shortcut that works in every program, as the options file
// asks: on an X11 session a key grab of the program's own; on a Wayland
// session the desktop portal's global shortcuts where the desktop has them
// (a grab through XWayland would only see keys while one of our windows has
// the focus). Read again each time the settings dialog closes; the dialog
// tries new keys through it before it stores them, so keys another program
// holds are told there. A press runs the program's capture command; one
// turned away says why in a desktop notification. GUI thread only; the
// commands and the dialog outlive it.
#include "gui/desktop/desktop_notifier.h"
#include "gui/desktop/portal_shortcut.h"
#include "gui/desktop/x11_key_grab.h"
#include "shell/program_commands.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class QDialog;

namespace r57::shell {

class CaptureShortcut : public QObject {
public:
    enum class Way { X11Grab, Portal, None };

    CaptureShortcut(ProgramCommands &commands, QDialog &settings,
                    std::filesystem::path optionsFile);
    ~CaptureShortcut() override;

    // Takes or lets go of the keys as the options file says.
    void follow();
    // Takes `keys` now, when on: nothing when they are taken or their answer
    // comes later (the portal's); else why not.
    std::optional<QString> tryKeys(bool on, const QString &keys);
    // One or two sentences on where the shortcut stands, for the settings.
    QString state() const;
    // How this session lets a program have such a shortcut (asked once).
    Way way() const;

private:
    void pressed();
    void apply(bool on, const QString &keys, std::optional<QString> &problem);

    ProgramCommands &m_commands;
    std::filesystem::path m_optionsFile;
    mutable std::optional<Way> m_way;
    std::unique_ptr<desktop::X11KeyGrab> m_grab;
    std::unique_ptr<desktop::PortalShortcut> m_portal;
    desktop::BusNotifier m_notifier{desktop::BusNotifier::Delivery::Queued};
    bool m_on = false;
    QString m_keys;
    QString m_shown;
    std::optional<QString> m_problem;
};

} // namespace r57::shell
