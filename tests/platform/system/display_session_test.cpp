/*
 * Tests when the Qt platform is forced on a Wayland session: forcedQtPlatform maps four
 * environment strings to "xcb" or to "", and chooseQtPlatform applies that choice to the process
 * environment. In the table, "xcb" is chosen only when the user set no platform, a Wayland session
 * is seen and an X display is named.
 */
#include "platform/system/display_session.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace r57::platform {
namespace {

using r57::testing::ScopedEnv;

TEST(DisplaySession, XcbOnlyOnWaylandWhenTheUserChoseNoPlatform) {
    struct Case {
        const char *qtPlatform;
        const char *waylandDisplay;
        const char *sessionType;
        const char *x11Display;
        const char *forced;
    };
    // A Wayland session is recognised by WAYLAND_DISPLAY or by XDG_SESSION_TYPE=wayland; an empty
    // QT_QPA_PLATFORM counts as no choice, while an empty or missing DISPLAY rules out xcb.
    const Case cases[] = {
        {nullptr, "wayland-0", nullptr, ":0", "xcb"},
        {nullptr, nullptr, "wayland", ":1", "xcb"},
        {"", "wayland-0", "wayland", ":0", "xcb"},
        {"wayland", "wayland-0", "wayland", ":0", ""},
        {"offscreen", nullptr, "wayland", ":0", ""},
        {nullptr, "wayland-0", "wayland", nullptr, ""}, // no XWayland
        {nullptr, "wayland-0", "wayland", "", ""},
        {nullptr, nullptr, "x11", ":0", ""},
        {nullptr, "", "tty", nullptr, ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        // The message names the failing row, with "-" for an unset variable.
        EXPECT_EQ(forcedQtPlatform(c.qtPlatform, c.waylandDisplay, c.sessionType, c.x11Display),
                  c.forced)
            << (c.qtPlatform ? c.qtPlatform : "-") << " / "
            << (c.waylandDisplay ? c.waylandDisplay : "-") << " / "
            << (c.sessionType ? c.sessionType : "-") << " / "
            << (c.x11Display ? c.x11Display : "-");
    }
}

TEST(DisplaySession, ChooseQtPlatformSetsTheEnvironment) {
    ScopedEnv display("WAYLAND_DISPLAY", "wayland-1");
    ScopedEnv type("XDG_SESSION_TYPE", nullptr);
    ScopedEnv x11("DISPLAY", ":0");
    {
        // Unset only in this inner scope, so the second half starts from the user's own choice.
        ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
        EXPECT_TRUE(isWaylandSession());
        // True when it set the variable; below, with a platform already chosen, it returns false
        // and leaves the value alone.
        EXPECT_TRUE(chooseQtPlatform());
        EXPECT_EQ(std::string(std::getenv("QT_QPA_PLATFORM")), "xcb");
    }
    ScopedEnv platform("QT_QPA_PLATFORM", "wayland");
    EXPECT_FALSE(chooseQtPlatform());
    EXPECT_EQ(std::string(std::getenv("QT_QPA_PLATFORM")), "wayland");
}

} // namespace
} // namespace r57::platform
