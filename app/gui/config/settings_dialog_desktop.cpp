// The settings dialog's Desktop tab: the icon in the desktop's tray and the
// capture's shortcut in every program.
#include "settings_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace r57::config {

// Builds the Desktop tab's widgets and stores the tray check in m_trayAvailable. It must run
// before showDesktopOptions, takeDesktopOptions and tryChosenShortcut, which all use the members
// it sets.
void SettingsDialog::createDesktopTab() {
    // The check is kept as a function, not as a value, so that showDesktopOptions can ask it again
    // each time the dialog is shown.
    m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    desktopTab = new QWidget;
    tabs->addTab(desktopTab, tr("Desktop"));
    trayCheckBox = new QCheckBox(tr("Show an icon in the tray"), desktopTab);
    auto *trayNote = new QLabel(tr("A click on the icon captures. Its menu also feeds the sheet, "
                                   "opens these settings, shows the main window and quits."),
                                desktopTab);
    trayNote->setWordWrap(true);

    shortcutCheckBox = new QCheckBox(tr("Capture from any program with"), desktopTab);
    shortcutEdit = new QKeySequenceEdit(desktopTab);
    shortcutEdit->setAccessibleName(tr("Capture shortcut"));
    // One combination: the edit would otherwise gather up to four.
    connect(shortcutEdit, &QKeySequenceEdit::keySequenceChanged, this,
            [this](const QKeySequence &keys) {
                // Only the first combination is kept: Ctrl+S followed by Alt+X becomes Ctrl+S. If
                // setting the sequence signals again, the new sequence has one combination, so
                // this branch does not run a second time.
                if (keys.count() > 1)
                    shortcutEdit->setKeySequence(QKeySequence(keys[0]));
            });
    // This only follows later toggles; showDesktopOptions sets the edit's enabled state directly
    // when it fills the tab.
    connect(shortcutCheckBox, &QCheckBox::toggled, shortcutEdit, &QWidget::setEnabled);
    shortcutStateLabel = new QLabel(desktopTab);
    shortcutStateLabel->setWordWrap(true);
    auto *commandNote =
        new QLabel(tr("A keyboard shortcut of the desktop does the same with the command "
                      "below (\"--feed\" instead of \"--capture\" scrolls the sheet)."),
                   desktopTab);
    commandNote->setWordWrap(true);
    auto *command = new QLabel(QStringLiteral("r57software --capture"), desktopTab);
    command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The command text can be selected, so the user can copy it into the desktop's own keyboard
    // settings.
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *page = new QVBoxLayout(desktopTab);
    page->setContentsMargins(32, 12, 32, 12);
    page->addWidget(trayCheckBox);
    page->addWidget(trayNote);
    page->addSpacing(12);
    auto *shortcutRow = new QHBoxLayout;
    shortcutRow->addWidget(shortcutCheckBox);
    shortcutRow->addWidget(shortcutEdit, 1);
    page->addLayout(shortcutRow);
    page->addWidget(shortcutStateLabel);
    page->addSpacing(12);
    page->addWidget(commandNote);
    page->addWidget(command);
    page->addStretch(1);
}

// Fills the tab from the options and disables whatever this desktop cannot do. takeDesktopOptions
// relies on those disabled states to leave the stored values alone.
void SettingsDialog::showDesktopOptions(const ProgramOptions &options) {
    trayCheckBox->setChecked(options.showTrayIcon);
    // Asked on every showing: a panel with a tray may start or go meanwhile.
    const bool tray = m_trayAvailable();
    trayCheckBox->setEnabled(tray);
    trayCheckBox->setToolTip(tray ? QString()
                                  : tr("This desktop has no tray to show the icon in."));

    shortcutCheckBox->setChecked(options.captureShortcutOn);
    shortcutEdit->setKeySequence(QKeySequence::fromString(
        QString::fromStdString(options.captureShortcut), QKeySequence::PortableText));
    // An empty m_shortcut.possible counts as possible, so the check box stays usable when no test
    // was supplied.
    const bool possible = !m_shortcut.possible || m_shortcut.possible();
    shortcutCheckBox->setEnabled(possible);
    // The edit is usable only when the shortcut is possible and switched on; the toggled
    // connection keeps this in step afterwards.
    shortcutEdit->setEnabled(possible && options.captureShortcutOn);
    // Any state text is replaced by the explanation when the shortcut is not possible, and the
    // label is hidden when no text is left.
    QString state = m_shortcut.state ? m_shortcut.state() : QString();
    if (!possible)
        state = tr("This desktop lets no program set a shortcut of its own: bind keys to the "
                   "command below in the desktop's keyboard settings.");
    shortcutStateLabel->setText(state);
    shortcutStateLabel->setVisible(!state.isEmpty());
}

void SettingsDialog::takeDesktopOptions(ProgramOptions &options) const {
    // Without a tray the choice cannot be changed; it stays for a desktop
    // that has one. The same for the shortcut.
    if (trayCheckBox->isEnabled())
        options.showTrayIcon = trayCheckBox->isChecked();
    // A disabled shortcut check box keeps both the on flag and the keys. An empty edit keeps the
    // previous keys as well.
    if (!shortcutCheckBox->isEnabled())
        return;
    options.captureShortcutOn = shortcutCheckBox->isChecked();
    const QKeySequence keys = shortcutEdit->keySequence();
    if (!keys.isEmpty())
        options.captureShortcut = keys.toString(QKeySequence::PortableText).toStdString();
}

// Returns true when there is nothing to try, or when the keys were accepted. It returns false
// after showing a message, leaving the dialog open for a correction. The current widgets are
// applied to a copy of m_shownOptions, so the stored options are not touched.
bool SettingsDialog::tryChosenShortcut() {
    ProgramOptions chosen = m_shownOptions;
    takeDesktopOptions(chosen);
    if (!m_shortcut.tryKeys || (chosen.captureShortcutOn == m_shownOptions.captureShortcutOn &&
                                chosen.captureShortcut == m_shownOptions.captureShortcut))
        return true;
    // Switching the shortcut on with an empty edit changes only the on flag, so the test above
    // lets it through and it is caught here.
    if (chosen.captureShortcutOn && shortcutEdit->keySequence().isEmpty()) {
        // The keep-visible timer is paused around the message box, for the same reason as in
        // browseAutoSaveFolder.
        m_host.stopKeepVisibleTimer();
        m_host.showMessage(tr("Press the keys for the capture shortcut first.").toStdString());
        m_host.startKeepVisibleTimer();
        return false;
    }
    const std::optional<QString> problem = m_shortcut.tryKeys(
        chosen.captureShortcutOn, QString::fromStdString(chosen.captureShortcut));
    // An empty optional means the desktop took the keys.
    if (!problem)
        return true;
    // The tab and the edit are brought forward, so the user sees the field that needs new keys.
    tabs->setCurrentWidget(desktopTab);
    shortcutEdit->setFocus();
    m_host.stopKeepVisibleTimer();
    m_host.showMessage(problem->toStdString());
    m_host.startKeepVisibleTimer();
    return false;
}

} // namespace r57::config
