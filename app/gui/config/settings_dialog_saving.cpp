// The settings dialog's Saving tab: the automatic save of every capture.
#include "settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace r57::config {

namespace {

// Pairs the label shown in the combo box with the key stored in the options file.
struct SaveType {
    const char *label;
    const char *key; // as the options file spells it
};
// The order here sets the combo box's order. Index 0 (JPEG) is the fallback that showSavingOptions
// uses for an unknown key.
constexpr std::array<SaveType, 3> kSaveTypes{{{"JPEG", "jpg"}, {"PNG", "png"}, {"PDF", "pdf"}}};

} // namespace

void SettingsDialog::createSavingTab() {
    savingTab = new QWidget;
    tabs->addTab(savingTab, tr("Saving"));
    autoSaveCheckBox = new QCheckBox(tr("Save every capture automatically"), savingTab);
    autoSaveFolderEdit = new QLineEdit(savingTab);
    autoSaveFolderEdit->setPlaceholderText(tr("The Documents folder"));
    autoSaveBrowseButton = new QPushButton(tr("Browse…"), savingTab);
    // This stops the Return key from opening the folder dialog when the Browse button has focus.
    autoSaveBrowseButton->setAutoDefault(false);
    autoSaveTypeBox = new QComboBox(savingTab);
    for (const SaveType &type : kSaveTypes)
        autoSaveTypeBox->addItem(QString::fromLatin1(type.label), QString::fromLatin1(type.key));
    auto *note = new QLabel(tr("Each capture is saved under a name of its own, such as "
                               "R-57_261213_01.JPG, without asking; a file already there is "
                               "never replaced. The image window's status line shows where."),
                            savingTab);
    note->setWordWrap(true);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(autoSaveFolderEdit, 1);
    folderRow->addWidget(autoSaveBrowseButton);
    auto *form = new QFormLayout;
    form->addRow(tr("Folder:"), folderRow);
    form->addRow(tr("Type:"), autoSaveTypeBox);
    auto *page = new QVBoxLayout(savingTab);
    page->setContentsMargins(64, 16, 64, 16);
    page->addWidget(autoSaveCheckBox);
    page->addLayout(form);
    page->addWidget(note);
    page->addStretch(1);

    // Enables the folder, Browse and type controls only while automatic saving is checked.
    const auto follow = [this](bool on) {
        autoSaveFolderEdit->setEnabled(on);
        autoSaveBrowseButton->setEnabled(on);
        autoSaveTypeBox->setEnabled(on);
    };
    connect(autoSaveCheckBox, &QCheckBox::toggled, this, follow);
    // The check box starts unchecked and emits toggled only when it changes, so the controls are
    // disabled once here. The setChecked call in showSavingOptions then switches them on when
    // needed.
    follow(false);
    connect(autoSaveBrowseButton, &QPushButton::clicked, this, [this] { browseAutoSaveFolder(); });
}

void SettingsDialog::showSavingOptions(const ProgramOptions &options) {
    autoSaveCheckBox->setChecked(options.saveEveryCapture);
    autoSaveFolderEdit->setText(QString::fromStdString(options.autoSaveFolder.string()));
    // An unknown key such as "gif" gives -1, which std::max turns into index 0 (JPEG).
    const int type = autoSaveTypeBox->findData(QString::fromStdString(options.autoSaveType));
    autoSaveTypeBox->setCurrentIndex(std::max(type, 0));
}

void SettingsDialog::takeSavingOptions(ProgramOptions &options) const {
    options.saveEveryCapture = autoSaveCheckBox->isChecked();
    // Surrounding spaces are dropped. An empty field is stored as an empty path.
    options.autoSaveFolder = autoSaveFolderEdit->text().trimmed().toStdString();
    options.autoSaveType = autoSaveTypeBox->currentData().toString().toStdString();
}

void SettingsDialog::browseAutoSaveFolder() {
    // The dialog stays on top of everything; the folder dialog must not
    // open behind it.
    m_host.stopKeepVisibleTimer();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder for the captures"),
                                                             autoSaveFolderEdit->text());
    m_host.startKeepVisibleTimer();
    // A cancelled folder dialog returns an empty string, and the field keeps its previous text.
    if (!folder.isEmpty())
        autoSaveFolderEdit->setText(folder);
}

} // namespace r57::config
