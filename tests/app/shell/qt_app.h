#pragma once
// One QApplication for a test program (the platform comes from
// QT_QPA_PLATFORM, offscreen in CTest).
#include <QApplication>

inline QApplication &testApp() {
    static int argc = 1;
    static char name[] = "r57_gui_tests";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
