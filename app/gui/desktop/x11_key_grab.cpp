#include "gui/desktop/x11_key_grab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace r57::desktop {

namespace {

// The lock modifiers are part of every key event's state: Caps Lock is Lock,
// Num Lock is Mod2 on every common keyboard map. A grab is made for each of
// their combinations so that the keys work whichever are on.
constexpr std::array<std::uint16_t, 4> kLockStates{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kModifierBits =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr std::uint8_t kBadAccess = 10;

xcb_connection_t *connection() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); } // NOLINT(*-no-malloc): xcb's replies
};

// The key codes that give `keysym` without Shift or with it (a layout may
// put digits on the shifted level), on this keyboard map.
std::vector<std::uint8_t> keycodesFor(xcb_connection_t *x, std::uint32_t keysym) {
    const xcb_setup_t *setup = xcb_get_setup(x);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> mapping(
        xcb_get_keyboard_mapping_reply(
            x, xcb_get_keyboard_mapping(x, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr));
    std::vector<std::uint8_t> codes;
    if (!mapping)
        return codes;
    const int perCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < std::min(perCode, 2); ++level) {
            const int at = code * perCode + level;
            if (at < length && syms[at] == keysym) {
                codes.push_back(static_cast<std::uint8_t>(first + code));
                break;
            }
        }
    }
    return codes;
}

} // namespace

X11KeyGrab::X11KeyGrab(std::function<void()> pressed) : m_pressed(std::move(pressed)) {
}

X11KeyGrab::~X11KeyGrab() {
    release();
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11KeyGrab::available() {
    return connection() != nullptr;
}

std::optional<QString> X11KeyGrab::grab(const ShortcutKeys &keys) {
    xcb_connection_t *x = connection();
    if (!x)
        return QStringLiteral("The program does not run on an X11 display.");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::vector<std::uint8_t> codes = keycodesFor(x, keys.keysym);
    if (codes.empty())
        return QStringLiteral("No key of this keyboard gives %1.").arg(keys.shown);

    // Checked one by one: the X server answers BadAccess for a combination
    // another client holds, and grants the others.
    Held granted{{}, keys.x11Modifiers};
    bool taken = false;
    bool failed = false;
    for (const std::uint8_t code : codes) {
        bool all = true;
        for (const std::uint16_t locks : kLockStates) {
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(x, 1, m_root, keys.x11Modifiers | locks, code,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            const std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(
                xcb_request_check(x, cookie));
            if (error) {
                all = false;
                (error->error_code == kBadAccess ? taken : failed) = true;
            }
        }
        granted.keycodes.push_back(code);
        if (!all)
            break;
    }
    if (taken || failed) {
        // Let go of the part that was granted, unless the old keys hold it.
        if (!(keys.x11Modifiers == m_modifiers && granted.keycodes == m_keycodes))
            ungrab(granted);
        xcb_flush(x);
        if (taken)
            return QStringLiteral("%1 is taken by another program. Choose other keys, or free "
                                  "them in that program.")
                .arg(keys.shown);
        return QStringLiteral("The X server refused to give %1 to this program.").arg(keys.shown);
    }
    if (!(keys.x11Modifiers == m_modifiers && codes == m_keycodes))
        release();
    m_keycodes = codes;
    m_modifiers = keys.x11Modifiers;
    xcb_flush(x);
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    return std::nullopt;
}

void X11KeyGrab::release() {
    if (m_keycodes.empty())
        return;
    ungrab(Held{m_keycodes, m_modifiers});
    if (xcb_connection_t *x = connection())
        xcb_flush(x);
    m_keycodes.clear();
    m_modifiers = 0;
}

void X11KeyGrab::ungrab(const Held &held) {
    xcb_connection_t *x = connection();
    if (!x)
        return;
    for (const std::uint8_t code : held.keycodes) {
        for (const std::uint16_t locks : kLockStates)
            xcb_ungrab_key(x, code, m_root, held.modifiers | locks);
    }
}

bool X11KeyGrab::nativeEventFilter(const QByteArray &eventType, void *message,
                                   qintptr * /*result*/) {
    if (m_keycodes.empty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7FU;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release share their layout.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->event != m_root ||
        std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) == m_keycodes.end() ||
        (key->state & kModifierBits) != m_modifiers)
        return false;
    if (type == XCB_KEY_RELEASE) {
        m_lastRelease = key->time;
        return true;
    }
    // A key held down repeats as releases and presses of the same moment;
    // only the first press counts.
    if (key->time == m_lastRelease)
        return true;
    if (m_pressed) {
        // A capture opens dialogs and runs event loops: not inside the filter.
        QTimer::singleShot(0, QCoreApplication::instance(), m_pressed);
    }
    return true;
}

} // namespace r57::desktop
