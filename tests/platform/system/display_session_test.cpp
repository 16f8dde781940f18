#include "platform/system/display_session.h"
#include "temp_folder.h"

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
        const char *forced;
    };
    const Case cases[] = {
        {nullptr, "wayland-0", nullptr, "xcb"},
        {nullptr, nullptr, "wayland", "xcb"},
        {"", "wayland-0", "wayland", "xcb"},
        {"wayland", "wayland-0", "wayland", ""},
        {"offscreen", nullptr, "wayland", ""},
        {nullptr, nullptr, "x11", ""},
        {nullptr, "", "tty", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(forcedQtPlatform(c.qtPlatform, c.waylandDisplay, c.sessionType), c.forced)
            << (c.qtPlatform ? c.qtPlatform : "-") << " / "
            << (c.waylandDisplay ? c.waylandDisplay : "-") << " / "
            << (c.sessionType ? c.sessionType : "-");
    }
}

TEST(DisplaySession, ChooseQtPlatformSetsTheEnvironment) {
    ScopedEnv display("WAYLAND_DISPLAY", "wayland-1");
    ScopedEnv type("XDG_SESSION_TYPE", nullptr);
    {
        ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
        EXPECT_TRUE(isWaylandSession());
        EXPECT_TRUE(chooseQtPlatform());
        EXPECT_EQ(std::string(std::getenv("QT_QPA_PLATFORM")), "xcb");
    }
    ScopedEnv platform("QT_QPA_PLATFORM", "wayland");
    EXPECT_FALSE(chooseQtPlatform());
    EXPECT_EQ(std::string(std::getenv("QT_QPA_PLATFORM")), "wayland");
}

} // namespace
} // namespace r57::platform
