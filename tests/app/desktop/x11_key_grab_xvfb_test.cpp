// The capture shortcut's key grab on a real X server: pressed from any
// window whatever Num Lock is, not for other keys, told when another client
// holds the keys (the old keys then still work), and gone once let go.
#include "gui/desktop/x11_key_grab.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace r57::desktop {
namespace {

QGuiApplication &application() {
    static int argc = 1;
    static char name[] = "key-grab-test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// Presses keys as a user would, through the X server's test extension.
void press(const char *keys) {
    const std::string command = std::string("xdotool key ") + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs the event loop for `ms` milliseconds, or until `count` reaches `until`.
void runEvents(const int &count, int until, int ms = 3000) {
    for (int waited = 0; waited < ms && count < until; waited += 10) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QCoreApplication::processEvents();
}

ShortcutKeys keys(const char *text) {
    return std::get<ShortcutKeys>(shortcutKeys(QString::fromLatin1(text)));
}

// Another program on the same display, holding Ctrl+Alt+P.
class OtherClient {
public:
    OtherClient() : m_x(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t *setup = xcb_get_setup(m_x);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_x,
            xcb_get_keyboard_mapping(m_x, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int code = 0; code <= setup->max_keycode - setup->min_keycode; ++code) {
            if (syms[code * mapping->keysyms_per_keycode] == XK_p) {
                xcb_grab_key(m_x, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                             static_cast<xcb_keycode_t>(setup->min_keycode + code),
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            }
        }
        std::free(mapping);
        xcb_aux_sync();
    }
    ~OtherClient() { xcb_disconnect(m_x); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

private:
    void xcb_aux_sync() {
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    }
    xcb_connection_t *m_x;
};

TEST(X11KeyGrab, PressedFromAnywhereToldWhenTakenAndGoneWhenLetGo) {
    application();
    ASSERT_TRUE(X11KeyGrab::available()) << "runs on an X server (on_xvfb.sh)";
    int presses = 0;
    X11KeyGrab grab([&presses] { ++presses; });

    ASSERT_EQ(grab.grab(keys("Ctrl+Alt+S")), std::nullopt);
    press("ctrl+alt+s");
    runEvents(presses, 1);
    EXPECT_EQ(presses, 1);
    press("Num_Lock ctrl+alt+s Num_Lock");
    runEvents(presses, 2);
    EXPECT_EQ(presses, 2) << "Num Lock on";
    press("ctrl+s alt+s s");
    runEvents(presses, 3, 300);
    EXPECT_EQ(presses, 2) << "other keys are not the shortcut";

    {
        const OtherClient other;
        const std::optional<QString> taken = grab.grab(keys("Ctrl+Alt+P"));
        ASSERT_TRUE(taken.has_value()) << "Ctrl+Alt+P is held by another client";
        EXPECT_NE(taken->toStdString().find("is taken by another program"), std::string::npos)
            << taken->toStdString();
        EXPECT_NE(taken->toStdString().find("Alt+P"), std::string::npos) << taken->toStdString();
        press("ctrl+alt+s");
        runEvents(presses, 3);
        EXPECT_EQ(presses, 3) << "the old keys still work";
    }

    // Once the other client is gone the keys are ours, and the old ones free.
    ASSERT_EQ(grab.grab(keys("Ctrl+Alt+P")), std::nullopt);
    press("ctrl+alt+s");
    runEvents(presses, 4, 300);
    EXPECT_EQ(presses, 3);
    press("ctrl+alt+p");
    runEvents(presses, 4);
    EXPECT_EQ(presses, 4);

    grab.release();
    press("ctrl+alt+p");
    runEvents(presses, 5, 300);
    EXPECT_EQ(presses, 4) << "let go";
}

} // namespace
} // namespace r57::desktop
