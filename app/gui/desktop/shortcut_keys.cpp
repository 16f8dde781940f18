/*
 * Turns a key combination in QKeySequence's portable text into a ShortcutKeys value, or into a
 * sentence telling the user why it cannot be a shortcut. The key becomes an X11 keysym and the
 * name the portal trigger uses. Letters, digits and function keys are mapped by offset within
 * their ranges, and other keys by a lookup in the named-key table; any other key is refused.
 * Checks run in this order: empty, more than one combination, unknown key, unsupported key, a
 * typing key without Ctrl, Alt or Meta, and Ctrl+Alt+F1 to F12. Only then are the X11 mask and the
 * trigger text built from the same modifiers.
 */
#include "gui/desktop/shortcut_keys.h"

#include <QKeySequence>

#include <X11/keysym.h>

#include <array>

namespace r57::desktop {

namespace {

// One key outside the letter, digit and function ranges, looked up by its Qt key, with the names
// that both the X11 grab and the portal need.
struct NamedKey {
    Qt::Key key;
    std::uint32_t keysym;
    const char *name; // the keysym's name, which the portal's triggers use
    bool types;       // typing it alone puts something in a text
};

// Searched from start to end. Entries marked true need Ctrl, Alt or Meta held, as checked after
// the lookup. Print, Pause and Scroll Lock may stand alone.
constexpr std::array kNamedKeys{
    NamedKey{Qt::Key_Space, XK_space, "space", true},
    NamedKey{Qt::Key_Print, XK_Print, "Print", false},
    NamedKey{Qt::Key_Pause, XK_Pause, "Pause", false},
    NamedKey{Qt::Key_ScrollLock, XK_Scroll_Lock, "Scroll_Lock", false},
    NamedKey{Qt::Key_Insert, XK_Insert, "Insert", true},
    NamedKey{Qt::Key_Delete, XK_Delete, "Delete", true},
    NamedKey{Qt::Key_Home, XK_Home, "Home", true},
    NamedKey{Qt::Key_End, XK_End, "End", true},
    NamedKey{Qt::Key_PageUp, XK_Prior, "Page_Up", true},
    NamedKey{Qt::Key_PageDown, XK_Next, "Page_Down", true},
    NamedKey{Qt::Key_Left, XK_Left, "Left", true},
    NamedKey{Qt::Key_Up, XK_Up, "Up", true},
    NamedKey{Qt::Key_Right, XK_Right, "Right", true},
    NamedKey{Qt::Key_Down, XK_Down, "Down", true},
};

// Qt's Key_F1 onward and X11's XK_F1 onward both run in order, so one offset from F1 maps each
// onto the other.
constexpr int kFunctionKeys = 35; // F1 to F35, as X11 names them

} // namespace

std::variant<ShortcutKeys, QString> shortcutKeys(const QString &portableText) {
    const QKeySequence sequence =
        QKeySequence::fromString(portableText, QKeySequence::PortableText);
    if (sequence.isEmpty())
        return QStringLiteral("No keys are chosen for the shortcut.");
    // A sequence such as "Ctrl+A, B" parses as two combinations and is refused here.
    if (sequence.count() != 1)
        return QStringLiteral("A shortcut is one key combination, not a sequence of them.");
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();

    // A name Qt cannot read comes back as Key_unknown rather than as an empty sequence, so it is
    // caught here and not above.
    if (key == Qt::Key_unknown || key == 0)
        return QStringLiteral("\"%1\" names no keys.").arg(portableText);

    ShortcutKeys keys;
    QString keyName;
    // Letters, digits and named keys marked true keep this. Function keys and the other named keys
    // clear it.
    bool types = true;
    // Letters map to lower-case keysyms. Key_C is Key_A + 2, so it gives keysym XK_a + 2 and the
    // name "c". The grab and the trigger both use the unshifted letter.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        keys.keysym = XK_a + static_cast<std::uint32_t>(key - Qt::Key_A);
        keyName = QChar(u'a' + (key - Qt::Key_A));
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        keys.keysym = XK_0 + static_cast<std::uint32_t>(key - Qt::Key_0);
        keyName = QChar(u'0' + (key - Qt::Key_0));
    } else if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionKeys) {
        keys.keysym = XK_F1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
        keyName = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
        types = false;
    } else {
        // The loop has no break, so a later match would overwrite an earlier one. Each Qt key
        // appears once in the table.
        for (const NamedKey &named : kNamedKeys) {
            if (named.key == key) {
                keys.keysym = named.keysym;
                keyName = QString::fromLatin1(named.name);
                types = named.types;
            }
        }
    }
    // The keysym is still the default 0 only when no branch above matched, because no keysym set
    // above is 0.
    if (keys.keysym == 0) {
        return QStringLiteral("%1 cannot be a shortcut: choose a letter, a digit, a function key "
                              "or Print, Pause, Scroll Lock, Insert, Delete, Home, End, Page Up, "
                              "Page Down or an arrow key.")
            .arg(QKeySequence(key).toString(QKeySequence::NativeText));
    }
    constexpr Qt::KeyboardModifiers kHolding =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift does not count, since Shift+A still types a capital letter.
    if (types && !(modifiers & kHolding)) {
        return QStringLiteral("%1 alone would be taken from every program while you type: hold "
                              "Ctrl, Alt or Meta with it.")
            .arg(sequence.toString(QKeySequence::NativeText));
    }

    // The X server and the Linux console take these to switch consoles.
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier) && key >= Qt::Key_F1 &&
        key <= Qt::Key_F12) {
        // The test matches whatever else is held, so Ctrl+Alt+Shift+F2 is refused as well.
        return QStringLiteral("%1 switches to another console: choose other keys.")
            .arg(sequence.toString(QKeySequence::NativeText));
    }

    // Each modifier name is added with a trailing '+', so the key name comes last: Ctrl+Alt+S
    // gives "CTRL+ALT+s".
    QString trigger;
    // Adds a held modifier to the mask and to the trigger text in the same step, so both always
    // name the same modifiers.
    const auto modifier = [&](Qt::KeyboardModifier qt, std::uint16_t x11, const char *name) {
        if (modifiers & qt) {
            keys.x11Modifiers |= x11;
            trigger += QString::fromLatin1(name) + QLatin1Char('+');
        }
    };
    // X11's core masks: Shift, Control, Mod1 (Alt) and Mod4 (the logo key).
    modifier(Qt::ControlModifier, 1U << 2U, "CTRL");
    // These calls fix the order in the trigger text: CTRL, ALT, SHIFT, LOGO. The mask is the same
    // in any order.
    modifier(Qt::AltModifier, 1U << 3U, "ALT");
    modifier(Qt::ShiftModifier, 1U << 0U, "SHIFT");
    modifier(Qt::MetaModifier, 1U << 6U, "LOGO");
    keys.portalTrigger = trigger + keyName;
    // Built from the combination alone, so it names the same key and modifiers that the checks
    // above saw.
    keys.shown = QKeySequence(combination).toString(QKeySequence::NativeText);
    return keys;
}

} // namespace r57::desktop
