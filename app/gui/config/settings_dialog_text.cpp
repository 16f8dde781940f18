// The settings dialog's Text tab: the recognition of the projector screenshot's printed text
// for the PDFs' invisible text layer, and its languages (those whose data is installed).
#include "settings_dialog.h"

#include "text/recognition_languages.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace r57::config {

void SettingsDialog::createTextTab() {
    textTab = new QWidget;
    tabs->addTab(textTab, tr("Text"));
    // Short: a check box does not wrap its text.
    textCheckBox = new QCheckBox(tr("Recognise the slide's text, for searchable PDFs"), textTab);
    auto *languagesLabel = new QLabel(tr("Languages of the slides:"), textTab);
    textLanguageList = new QListWidget(textTab);
    textLanguageList->setToolTip(tr("Several may be chosen; each one more costs time."));
    auto *note = new QLabel(tr("Handwriting is not recognised, only the projected slide's printed "
                               "text. Another language comes with its Debian package, "
                               "tesseract-ocr-<code> (e.g. tesseract-ocr-fra)."),
                            textTab);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    connect(textCheckBox, &QCheckBox::toggled, textLanguageList, &QWidget::setEnabled);

    auto *page = new QVBoxLayout(textTab);
    page->setContentsMargins(64, 16, 64, 16);
    page->addWidget(textCheckBox);
    page->addSpacing(8);
    page->addWidget(languagesLabel);
    page->addWidget(textLanguageList, 1);
    page->addWidget(note);
}

namespace {

// "German (deu)" for the recogniser's "deu": its names are ISO 639-2 codes,
// with a script or variant after an underscore ("chi_sim").
QString languageTitle(const std::string &name) {
    const QString code = QString::fromStdString(name);
    const QLocale::Language language =
        QLocale::codeToLanguage(code.section(QLatin1Char('_'), 0, 0), QLocale::ISO639Part2);
    if (language == QLocale::AnyLanguage)
        return code;
    return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(language), code);
}

} // namespace

void SettingsDialog::showTextOptions(const ProgramOptions &options) {
    textCheckBox->setChecked(options.recogniseText);
    textLanguageList->setEnabled(options.recogniseText);
    textLanguageList->clear();
    const std::vector<std::string> chosen = text::parseLanguages(options.recognitionLanguages);
    const std::vector<std::string> installed = text::installedLanguages(text::languageDataFolder());
    std::vector<std::string> listed = installed;
    // A chosen language whose data went stays listed, with the package that brings it back.
    for (const std::string &name : chosen) {
        if (std::find(listed.begin(), listed.end(), name) == listed.end())
            listed.push_back(name);
    }
    for (const std::string &name : listed) {
        const bool present = std::find(installed.begin(), installed.end(), name) != installed.end();
        auto *item = new QListWidgetItem(
            present ? languageTitle(name)
                    : tr("%1, not installed: %2")
                          .arg(languageTitle(name),
                               QString::fromStdString(text::languagePackage(name))),
            textLanguageList);
        item->setData(Qt::UserRole, QString::fromStdString(name));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool on = std::find(chosen.begin(), chosen.end(), name) != chosen.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void SettingsDialog::takeTextOptions(ProgramOptions &options) const {
    options.recogniseText = textCheckBox->isChecked();
    std::vector<std::string> chosen;
    for (int i = 0; i < textLanguageList->count(); ++i) {
        const QListWidgetItem *item = textLanguageList->item(i);
        if (item->checkState() == Qt::Checked)
            chosen.push_back(item->data(Qt::UserRole).toString().toStdString());
    }
    // No language at all would read nothing: the earlier choice stays.
    if (!chosen.empty())
        options.recognitionLanguages = text::joinLanguages(chosen);
}

} // namespace r57::config
