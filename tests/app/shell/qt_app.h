#pragma once
// One QApplication for a test program (the platform comes from
// QT_QPA_PLATFORM, offscreen in CTest). It ends with the test run, before the
// program's static objects go away.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app(); }
    void TearDown() override { m_app.reset(); }

    QApplication &app() {
        if (!m_app) {
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
        }
        return *m_app;
    }

private:
    int m_argc = 1;
    char m_name[16] = "r57_gui_tests";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

inline QtTestEnvironment &qtTestEnvironment() {
    static QtTestEnvironment *environment = [] {
        auto *e = new QtTestEnvironment;
        ::testing::AddGlobalTestEnvironment(e); // gtest owns it
        return e;
    }();
    return *environment;
}

inline QApplication &testApp() {
    return qtTestEnvironment().app();
}

// Registered before main() runs the tests.
inline const bool qtTestEnvironmentRegistered = (qtTestEnvironment(), true);
