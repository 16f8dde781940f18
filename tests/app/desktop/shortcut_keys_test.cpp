// Keys for the shortcut in every program: what the X server's grab and the
// portal's trigger get, and the combinations turned away with a reason.
#include "gui/desktop/shortcut_keys.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace r57::desktop {
namespace {

// Each case gives the text, the X11 modifier mask, the keysym and the portal trigger. With the
// core masks Shift 1, Control 4, Mod1 8 and Mod4 64, Ctrl+Alt is 4 | 8 and Meta+Shift is 64 | 1.
// The trigger puts SHIFT before LOGO whatever the order in the text.
TEST(ShortcutKeys, TakesKeysThatMeanTheSameOnEveryLayout) {
    struct Case {
        const char *text;
        std::uint16_t modifiers;
        std::uint32_t keysym;
        const char *trigger;
    };
    const Case cases[] = {
        {"Ctrl+Alt+S", 4 | 8, XK_s, "CTRL+ALT+s"},
        {"Meta+Shift+7", 64 | 1, XK_7, "SHIFT+LOGO+7"},
        {"F9", 0, XK_F9, "F9"},
        {"Shift+F24", 1, XK_F24, "SHIFT+F24"},
        {"Print", 0, XK_Print, "Print"},
        {"Ctrl+PgUp", 4, XK_Prior, "CTRL+Page_Up"},
        {"Alt+Space", 8, XK_space, "ALT+space"},
    };
    for (const Case &c : cases) {
        const auto parsed = shortcutKeys(QString::fromLatin1(c.text));
        const auto *keys = std::get_if<ShortcutKeys>(&parsed);
        // On failure this prints the reason the parser gave for turning the text away.
        ASSERT_NE(keys, nullptr) << c.text << ": " << std::get<QString>(parsed).toStdString();
        EXPECT_EQ(keys->x11Modifiers, c.modifiers) << c.text;
        EXPECT_EQ(keys->keysym, c.keysym) << c.text;
        EXPECT_EQ(keys->portalTrigger.toStdString(), c.trigger);
        EXPECT_FALSE(keys->shown.isEmpty()) << c.text;
    }
}

// Each case names only part of the expected reason. The check is a substring search, so the full
// reason may say more.
TEST(ShortcutKeys, TurnsAwayWhatWouldTakeTypingOrIsNoKey) {
    struct Case {
        const char *text;
        const char *because;
    };
    const Case cases[] = {
        {"", "No keys"},
        {"S", "alone would be taken"},
        {"Shift+S", "alone would be taken"},
        {"Shift+Left", "alone would be taken"},
        {"Ctrl+A, Ctrl+B", "one key combination"},
        {"Ctrl+,", "cannot be a shortcut"},
        {"Ctrl+Alt+Tab", "cannot be a shortcut"},
        {"Ctrl+Alt+F3", "switches to another console"},
        {"nonsense+keys", "names no keys"},
    };
    for (const Case &c : cases) {
        const auto parsed = shortcutKeys(QString::fromLatin1(c.text));
        const auto *why = std::get_if<QString>(&parsed);
        ASSERT_NE(why, nullptr) << c.text << " was taken";
        EXPECT_NE(why->toStdString().find(c.because), std::string::npos)
            << c.text << ": " << why->toStdString();
    }
}

} // namespace
} // namespace r57::desktop
