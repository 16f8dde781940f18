#pragma once
// A key combination for a shortcut that works in every program: read from
// its portable text ("Ctrl+Alt+S", as QKeySequence writes it) into what an
// X server's key grab and the desktop portal's shortcut request need. Only
// keys that mean the same on every layout are taken (letters, digits,
// function and named keys), and a key that types something needs Ctrl, Alt
// or Meta with it, so that the shortcut never swallows what the user types.
#include <QString>

#include <cstdint>
#include <variant>

namespace r57::desktop {

struct ShortcutKeys {
    std::uint16_t x11Modifiers = 0; // X11 modifier mask (Shift 1, Control 4, Mod1 8, Mod4 64)
    std::uint32_t keysym = 0;       // X11 keysym, lower case for letters
    QString portalTrigger;          // as the portal's preferred_trigger: "CTRL+ALT+s"
    QString shown;                  // for the user, in the desktop's words: "Ctrl+Alt+S"
};

// The keys, or why they cannot be a shortcut (a sentence for the user).
std::variant<ShortcutKeys, QString> shortcutKeys(const QString &portableText);

} // namespace r57::desktop
