// The settings dialog's Desktop tab: the icon in the desktop's tray.
#include "settings_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace r57::config {

void SettingsDialog::createDesktopTab() {
    m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    desktopTab = new QWidget;
    tabs->addTab(desktopTab, tr("Desktop"));
    trayCheckBox = new QCheckBox(tr("Show an icon in the tray"), desktopTab);
    auto *trayNote = new QLabel(tr("A click on the icon captures. Its menu also feeds the sheet, "
                                   "opens these settings, shows the main window and quits."),
                                desktopTab);
    trayNote->setWordWrap(true);
    auto *shortcutNote =
        new QLabel(tr("A keyboard shortcut of the desktop captures from wherever you are, as the "
                      "main window's button does, with the command below (\"--feed\" instead "
                      "of \"--capture\" scrolls the sheet)."),
                   desktopTab);
    shortcutNote->setWordWrap(true);
    auto *command = new QLabel(QStringLiteral("r57software --capture"), desktopTab);
    command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *page = new QVBoxLayout(desktopTab);
    page->setContentsMargins(64, 16, 64, 16);
    page->addWidget(trayCheckBox);
    page->addWidget(trayNote);
    page->addSpacing(16);
    page->addWidget(shortcutNote);
    page->addWidget(command);
    page->addStretch(1);
}

void SettingsDialog::showDesktopOptions(const ProgramOptions &options) {
    trayCheckBox->setChecked(options.showTrayIcon);
    // Asked on every showing: a panel with a tray may start or go meanwhile.
    const bool tray = m_trayAvailable();
    trayCheckBox->setEnabled(tray);
    trayCheckBox->setToolTip(tray ? QString()
                                  : tr("This desktop has no tray to show the icon in."));
}

void SettingsDialog::takeDesktopOptions(ProgramOptions &options) const {
    // Without a tray the choice cannot be changed; it stays for a desktop
    // that has one.
    if (trayCheckBox->isEnabled())
        options.showTrayIcon = trayCheckBox->isChecked();
}

} // namespace r57::config
