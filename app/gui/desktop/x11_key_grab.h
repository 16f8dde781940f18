#pragma once
// A shortcut that works in every program of an X11 session: a passive grab
// of its keys on the root window, whatever Caps Lock and Num Lock are. The
// X server gives the keys to whoever grabbed them first, so another program
// holding them is told as such rather than silently never seeing a press.
// Needs the xcb platform; GUI thread only.
#include "gui/desktop/shortcut_keys.h"

#include <QAbstractNativeEventFilter>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace r57::desktop {

class X11KeyGrab : public QAbstractNativeEventFilter {
public:
    // `pressed` runs from the event loop after each press, never inside the
    // event filter.
    explicit X11KeyGrab(std::function<void()> pressed);
    ~X11KeyGrab() override;
    X11KeyGrab(const X11KeyGrab &) = delete;
    X11KeyGrab &operator=(const X11KeyGrab &) = delete;

    // Whether the program talks to an X server (not so offscreen or on a
    // Wayland platform).
    static bool available();

    // Grabs `keys`, letting go of what was held before only once they are
    // held. Nothing when they are; else why not, and the old keys stay.
    std::optional<QString> grab(const ShortcutKeys &keys);
    void release();
    bool holding() const { return !m_keycodes.empty(); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Held {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
    };
    void ungrab(const Held &held);

    std::function<void()> m_pressed;
    std::vector<std::uint8_t> m_keycodes;
    std::uint16_t m_modifiers = 0;
    std::uint32_t m_root = 0;
    std::uint32_t m_lastRelease = 0;
    bool m_filtering = false;
};

} // namespace r57::desktop
