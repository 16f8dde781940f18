#pragma once
// The PDF progress dialog: a progress bar over the collected rows and a
// Cancel button. Created at start and reused; shown without blocking while a
// PDF is made. GUI thread only.
#include "config/ini_settings.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace r57::output {

class SaveProgressDialog : public QDialog {
public:
    explicit SaveProgressDialog(const config::IniSettings &settings, QWidget *parent = nullptr);

    // Shows the dialog for a run over `rowCount` rows (cancel flag cleared).
    void start(int rowCount);
    // One row done; lets pending events run so that Cancel is seen. False
    // once the user has cancelled (the flag is then cleared).
    bool step(int rowsDone);
    void finish();

    void cancelButtonClick() { m_cancel = true; }

    QProgressBar *progressBar = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    void FormCreate(const config::IniSettings &settings);

    bool m_cancel = false;
};

} // namespace r57::output
