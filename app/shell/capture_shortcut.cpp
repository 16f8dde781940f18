/*
 * Keeps one capture shortcut that works in every program in step with the options file, choosing
 * once per session between an X11 key grab and the desktop portal. follow() reloads the options
 * and applies them, reporting a problem on standard error and in a notification only when it
 * differs from the last one; tryKeys() applies keys from the settings dialog and returns the
 * problem instead. apply() creates the grab or the portal on the first turn-on and keeps it
 * afterwards, releasing rather than destroying it when turned off. A press asks ProgramCommands
 * for a capture and notifies when refused.
 */
#include "shell/capture_shortcut.h"

#include "config/program_options.h"
#include "platform/system/display_session.h"

#include <QDBusConnection>
#include <QDialog>

#include <cstdio>

namespace r57::shell {

namespace {

// On Wayland only the portal counts, even where an X11 grab would be available.
CaptureShortcut::Way wayOfThisSession() {
    if (platform::isWaylandSession())
        return desktop::PortalShortcut::offered(QDBusConnection::sessionBus())
                   ? CaptureShortcut::Way::Portal
                   : CaptureShortcut::Way::None;
    return desktop::X11KeyGrab::available() ? CaptureShortcut::Way::X11Grab
                                            : CaptureShortcut::Way::None;
}

} // namespace

CaptureShortcut::CaptureShortcut(ProgramCommands &commands, QDialog &settings,
                                 std::filesystem::path optionsFile)
    : m_commands(commands), m_optionsFile(std::move(optionsFile)) {
    connect(&settings, &QDialog::finished, this, [this] { follow(); });
    const config::ProgramOptions options = config::loadProgramOptions(m_optionsFile);
    // Asking the bus for the portal may wait: only when the shortcut is on,
    // or when the settings ask (state()).
    if (options.captureShortcutOn)
        follow();
}

CaptureShortcut::~CaptureShortcut() = default;

CaptureShortcut::Way CaptureShortcut::way() const {
    // Cached in the mutable m_way so that the bus query, which may wait, runs at most once.
    if (!m_way)
        m_way = wayOfThisSession();
    return *m_way;
}

void CaptureShortcut::follow() {
    const config::ProgramOptions options = config::loadProgramOptions(m_optionsFile);
    std::optional<QString> problem;
    apply(options.captureShortcutOn, QString::fromStdString(options.captureShortcut), problem);
    // Told once, also without a terminal; the settings show it meanwhile.
    if (problem && *problem != m_problem.value_or(QString())) {
        std::fprintf(stderr, "r57software: the capture shortcut: %s\n", qPrintable(*problem));
        m_notifier.notify(ports::NotificationKind::Failed, "The capture shortcut is not set",
                          problem->toStdString());
    }
    m_problem = problem;
}

std::optional<QString> CaptureShortcut::tryKeys(bool on, const QString &keys) {
    std::optional<QString> problem;
    apply(on, keys, problem);
    return problem;
}

void CaptureShortcut::apply(bool on, const QString &keys, std::optional<QString> &problem) {
    // Created only once while on; with Way::None neither object exists, and the check below
    // reports that.
    if (on && !m_grab && !m_portal) {
        if (way() == Way::X11Grab)
            m_grab = std::make_unique<desktop::X11KeyGrab>([this] { pressed(); });
        else if (way() == Way::Portal)
            m_portal = std::make_unique<desktop::PortalShortcut>(
                QDBusConnection::sessionBus(), [this] { pressed(); }, nullptr);
    }
    if (!on) {
        if (m_grab)
            m_grab->release();
        if (m_portal)
            m_portal->release();
        m_on = false;
        m_problem.reset();
        return;
    }
    const auto parsed = desktop::shortcutKeys(keys);
    if (const auto *why = std::get_if<QString>(&parsed)) {
        problem = *why;
        return;
    }
    const auto &chosen = std::get<desktop::ShortcutKeys>(parsed);
    if (way() == Way::None) {
        problem = QStringLiteral("This desktop lets no program set a shortcut of its own: bind "
                                 "keys to \"r57software --capture\" in its keyboard settings.");
        return;
    }
    // The same keys while already on are neither grabbed nor bound again, so closing the settings
    // without a change keeps the shortcut as it is.
    if (m_on && keys == m_keys)
        return;
    if (m_grab) {
        problem = m_grab->grab(chosen);
        if (problem)
            return;
    } else {
        // Reaching this branch means way() is Portal, so the object made above exists; the
        // portal's answer comes later and shows in state(), not in problem.
        m_portal->bind(chosen, QStringLiteral("Capture the board"));
    }
    m_on = true;
    m_keys = keys;
    m_shown = chosen.shown;
    m_problem.reset();
}

QString CaptureShortcut::state() const {
    if (m_problem)
        return *m_problem;
    if (!m_on)
        return {};
    if (m_grab)
        return QStringLiteral("%1 captures from any program.").arg(m_shown);
    // Reached only with m_on set and no grab, which happens only after a portal bind.
    switch (m_portal->state()) {
    case desktop::PortalShortcut::State::Binding:
        return QStringLiteral("Waiting for the desktop to set up the shortcut.");
    case desktop::PortalShortcut::State::Bound:
        return QStringLiteral("The desktop captures on %1.")
            .arg(m_portal->detail().isEmpty() ? m_shown : m_portal->detail());
    case desktop::PortalShortcut::State::Refused:
        return QStringLiteral("The desktop did not set up the shortcut: %1.")
            .arg(m_portal->detail());
    case desktop::PortalShortcut::State::Off:
        break;
    }
    return {};
}

void CaptureShortcut::pressed() {
    if (const std::optional<std::string> refused = m_commands.request(ProgramCommand::Capture))
        m_notifier.notify(ports::NotificationKind::Failed, "The shortcut did not capture",
                          *refused);
}

} // namespace r57::shell
