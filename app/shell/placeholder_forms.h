#pragma once
// The message window: it exists from the start, in its place in the creation
// order, so that the main window can already ask whether it is shown. GUI
// thread only.
#include <QWidget>

namespace r57::shell {

class MessageWindow : public QWidget {
public:
    MessageWindow() : QWidget(nullptr, Qt::Window) {}
};

} // namespace r57::shell
