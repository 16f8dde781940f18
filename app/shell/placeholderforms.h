#pragma once
// Long-lived windows that the board workflows fill in. They exist from the
// start, in their place in the creation order, so that the main window can
// already ask whether they are shown. GUI thread only.
#include <QDialog>
#include <QWidget>

namespace r57::shell {

class TfrmMsg : public QWidget {
public:
    TfrmMsg() : QWidget(nullptr, Qt::Window) {}
};

class TpxFormProgress : public QDialog {};
class TkpPass : public QDialog {};
class TpxFormProgressF : public QDialog {};

} // namespace r57::shell
