/*
 * A non-native save dialog: the constructor sets the three filters, a checked filter index, folder
 * and proposed name, and connects the type and folder signals to handlers that ask the model for a
 * new name and write it into the name box; runSaveDialog runs it and returns the accepted path and
 * filter.
 */
#include "save_dialog.h"

#include <QLineEdit>

namespace r57::output {

namespace {

// Built from the fixed filter table on each call, so filter indices always match that table's
// order.
QStringList filters() {
    QStringList list;
    for (const char *filter : kSaveDialogFilters) {
        list << QString::fromLatin1(filter);
    }
    return list;
}

} // namespace

SaveDialog::SaveDialog(QWidget *parent, const SaveDialogRequest &request,
                       const SaveDialogModel &model)
    : QFileDialog(parent), m_model(model) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(filters());
    // An index outside 1..3, such as 0, falls back to 3.
    const int index =
        request.filterIndex >= 1 && request.filterIndex <= 3 ? request.filterIndex : 3;
    selectNameFilter(filters().at(index - 1));
    setDefaultSuffixFor(index);
    setDirectory(QString::fromStdString(request.folder.string()));
    setCurrentName(QString::fromStdString(request.fileName));
    setSizeGripEnabled(true);
    // Queued: Qt's dialog puts the filter's own (lower-case) suffix into the
    // name box after it announces the filter; our name must come last.
    connect(
        this, &QFileDialog::filterSelected, this, [this](const QString &f) { typeChanged(f); },
        Qt::QueuedConnection);
    // Direct connection: a folder change rewrites the name at once.
    connect(this, &QFileDialog::directoryEntered, this,
            [this](const QString &d) { folderChanged(d); });
}

QLineEdit *SaveDialog::nameBox() const {
    // Looks up the name box of Qt's own widget dialog by its object name; null if none is found.
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QString SaveDialog::currentName() const {
    const QLineEdit *box = nameBox();
    return box != nullptr ? box->text() : QString();
}

void SaveDialog::setCurrentName(const QString &name) {
    if (QLineEdit *box = nameBox()) {
        box->setText(name);
    } else {
        // Without the box, the name is handed to the dialog as a selected file.
        selectFile(name);
    }
}

int SaveDialog::currentFilterIndex() const {
    // A filter not in the list gives indexOf -1, so the result is 0.
    return static_cast<int>(filters().indexOf(selectedNameFilter())) + 1;
}

void SaveDialog::setDefaultSuffixFor(int filterIndex) {
    if (const std::optional<FileTypeCode> type = typeForFilterIndex(filterIndex)) {
        // The extension's first character is dropped before it becomes the default suffix.
        setDefaultSuffix(QString::fromLatin1(fileTypeExtension(*type).substr(1)));
    }
}

void SaveDialog::typeChanged(const QString &filter) {
    // The suffix follows the new filter first; the model then builds the name from the current
    // folder, the current name and the 1-based index.
    const int index = static_cast<int>(filters().indexOf(filter)) + 1;
    setDefaultSuffixFor(index);
    const std::string name = m_model.typeChanged(directory().absolutePath().toStdString(),
                                                 currentName().toStdString(), index);
    setCurrentName(QString::fromStdString(name));
}

void SaveDialog::folderChanged(const QString &folder) {
    // When the model gives no name the box keeps what the user typed.
    if (const std::optional<std::string> name = m_model.folderChanged(
            folder.toStdString(), currentName().toStdString(), currentFilterIndex())) {
        setCurrentName(QString::fromStdString(*name));
    }
}

SaveDialogChoice SaveDialog::choice() const {
    SaveDialogChoice choice;
    // Only the first selected file is used; no selection leaves the path empty.
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        choice.path = files.first().toStdString();
    }
    choice.filterIndex = currentFilterIndex();
    return choice;
}

std::optional<SaveDialogChoice> runSaveDialog(QWidget *parent, const SaveDialogRequest &request,
                                              const SaveDialogModel &model) {
    SaveDialog dialog(parent, request, model);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    SaveDialogChoice choice = dialog.choice();
    // An accepted dialog with an empty path counts as a cancel.
    if (choice.path.empty()) {
        return std::nullopt;
    }
    return choice;
}

} // namespace r57::output
