/*
 * A fixed-size progress box for a row-by-row run: start resets the cancel flag, sets the range and
 * centres the box, step moves the bar and reports a pending cancel, and finish hides it.
 */
#include "form_progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace r57::output {

TFormProgress::TFormProgress(const config::IniSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    ProgressBar1 = new QProgressBar(this);
    Button1 = new QPushButton(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate(settings);
}

void TFormProgress::FormCreate(const config::IniSettings &settings) {
    QFont font(QString::fromStdString(settings.Mode_Font));
    if (settings.Mode_Font_Size > 0) {
        font.setPointSize(settings.Mode_Font_Size);
    }
    setFont(font);
    setWindowTitle(QString::fromStdString(settings.FormProgressCaption));
    setFixedSize(265, 115);
    ProgressBar1->setGeometry(8, 16, 241, 17);
    ProgressBar1->setTextVisible(false);
    Button1->setGeometry(88, 48, 75, 25);
    Button1->setText(QString::fromStdString(settings.btCancelCaption));
}

void TFormProgress::start(int rowCount) {
    m_cancel = false;
    // A count of zero or less still gives the range 0..1, since 0..0 would turn the bar into a
    // busy indicator.
    ProgressBar1->setRange(0, rowCount > 0 ? rowCount : 1);
    ProgressBar1->setValue(0);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // An area 1920x1040 at (0, 0) has centre (959, 519) and the box centre is (132, 57), so
        // its top-left goes to (827, 462).
        move(area.center() - rect().center());
    }
    show();
    QCoreApplication::processEvents();
}

bool TFormProgress::step(int rowsDone) {
    ProgressBar1->setValue(rowsDone);
    // Handles pending input, such as a click on the button, before the flag is read; a cancel is
    // reported once, then cleared.
    QCoreApplication::processEvents();
    if (m_cancel) {
        m_cancel = false;
        return false;
    }
    return true;
}

void TFormProgress::finish() {
    hide();
}

} // namespace r57::output
