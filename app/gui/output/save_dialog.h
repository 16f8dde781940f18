#pragma once
// The save dialog: Qt's own file dialog (not the desktop's, whose signals
// would not reach us) with the three type filters, asking before it
// replaces a file, and keeping a proposed name in step with the type and
// the folder the user picks. GUI thread only.
#include "output/save_commands.h"
#include "output/save_dialog_model.h"

#include <QFileDialog>

#include <optional>

class QLineEdit;

namespace r57::output {

class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget *parent, const SaveDialogRequest &request, const SaveDialogModel &model);

    // The text of the file-name box.
    QString currentName() const;
    void setCurrentName(const QString &name);
    // 1 JPEG, 2 PNG, 3 PDF.
    int currentFilterIndex() const;
    // What the user accepted; call after exec() returned Accepted.
    SaveDialogChoice choice() const;

    // SaveDialog1TypeChange / SaveDialog1FolderChange.
    void typeChanged(const QString &filter);
    void folderChanged(const QString &folder);

private:
    QLineEdit *nameBox() const;
    void setDefaultSuffixFor(int filterIndex);

    const SaveDialogModel &m_model;
};

// Runs the dialog modally; nothing on cancel.
std::optional<SaveDialogChoice> runSaveDialog(QWidget *parent, const SaveDialogRequest &request,
                                              const SaveDialogModel &model);

} // namespace r57::output
