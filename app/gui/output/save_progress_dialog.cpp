/*
 * The progress dialog of a PDF save: start shows it at the centre of the primary screen with the
 * bar at zero, step moves the bar and answers whether to go on, and finish hides it again.
 */
#include "save_progress_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace r57::output {

SaveProgressDialog::SaveProgressDialog(const config::IniSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    progressBar = new QProgressBar(this);
    cancelButton = new QPushButton(this);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
    FormCreate(settings);
}

void SaveProgressDialog::FormCreate(const config::IniSettings &settings) {
    QFont font(QString::fromStdString(settings.Mode_Font));
    if (settings.Mode_Font_Size > 0) {
        font.setPointSize(settings.Mode_Font_Size);
    }
    setFont(font);
    setWindowTitle(QString::fromStdString(settings.FormProgressCaption));
    setFixedSize(265, 115);
    progressBar->setGeometry(8, 16, 241, 17);
    progressBar->setTextVisible(false);
    cancelButton->setGeometry(88, 48, 75, 25);
    cancelButton->setText(QString::fromStdString(settings.btCancelCaption));
}

void SaveProgressDialog::start(int rowCount) {
    m_cancel = false;
    // Zero or fewer rows still give a 0..1 range rather than the busy look of 0..0.
    progressBar->setRange(0, rowCount > 0 ? rowCount : 1);
    progressBar->setValue(0);
    // With no primary screen the dialog stays where it already stands.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The centres are matched: an area of 1920x1040 centred at (959, 519) puts the 265x115
        // box, centred at (132, 57), at (827, 462).
        move(area.center() - rect().center());
    }
    show();
    QCoreApplication::processEvents();
}

bool SaveProgressDialog::step(int rowsDone) {
    progressBar->setValue(rowsDone);
    // Pending events run here, so a cancel click can be seen while the save is still going.
    QCoreApplication::processEvents();
    if (m_cancel) {
        // The cancel is answered once and cleared, so the next run starts clean.
        m_cancel = false;
        return false;
    }
    return true;
}

void SaveProgressDialog::finish() {
    hide();
}

} // namespace r57::output
