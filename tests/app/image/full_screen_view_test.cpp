// The full-screen view on the offscreen platform (screens from
// two_screens.json: a 1920 x 1080 primary and a 1024 x 768 projector).
#include "qt_app.h"

#include "gui/image/full_screen_view.h"
#include "image/geometry/fit_display_size.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include <functional>

namespace r57::image {
namespace {

constexpr Rgb kBoard{10, 120, 200};

QRgb shownAt(FullScreenView &view, QPoint point) {
    return view.grab().toImage().pixel(point);
}

class FullScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        if (QGuiApplication::screens().size() != 2) {
            GTEST_SKIP() << "the offscreen platform did not take the two-screen configuration";
        }
    }
    QScreen *screen(int index) { return QGuiApplication::screens().at(index); }
};

TEST_F(FullScreenViewTest, FourToThreeIsCentredOnBlackOnItsScreen) {
    FullScreenView view;
    int shown = 0;
    view.setShownHandler([&shown] { ++shown; });
    view.ShowFullScreen(Raster(2400, 1800, kBoard), displayAspectRatio(2400, 1800, false, true),
                        screen(0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view.geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(view.boardView().geometry(), QRect(240, 0, 1440, 1080));
    EXPECT_EQ(shownAt(view, {239, 540}), qRgb(0, 0, 0));
    EXPECT_EQ(shownAt(view, {240, 540}), qRgb(kBoard.r, kBoard.g, kBoard.b));
    EXPECT_EQ(shownAt(view, {1680, 540}), qRgb(0, 0, 0));
    view.close();

    // A squeezed wide board on the projector: the screen's height limits it.
    view.ShowFullScreen(Raster(2400, 1800, kBoard), displayAspectRatio(2400, 1800, true, true),
                        screen(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(view.geometry(), QRect(1920, 0, 1024, 768));
    EXPECT_EQ(view.boardView().geometry(), QRect(128, 0, 768, 768));
}

struct CloseCase {
    const char *name;
    std::function<void(FullScreenView &)> act;
};

TEST_F(FullScreenViewTest, AClickAnywhereOrEscapeClosesAndFreesTheImage) {
    const CloseCase cases[] = {
        {"click on the black area",
         [](FullScreenView &v) {
             QTest::mouseClick(&v, Qt::LeftButton, {}, {100, 500});
         }},
        {"click on the image",
         [](FullScreenView &v) {
             QTest::mouseClick(&v.boardView(), Qt::LeftButton, {}, {700, 500});
         }},
        {"right click on the image",
         [](FullScreenView &v) {
             QTest::mouseClick(&v.boardView(), Qt::RightButton, {}, {10, 10});
         }},
        {"escape", [](FullScreenView &v) { QTest::keyClick(&v, Qt::Key_Escape); }},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        FullScreenView view;
        view.ShowFullScreen(Raster(400, 300, kBoard), 0.75, screen(0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(view.boardView().hasBaseImage());
        c.act(view);
        EXPECT_FALSE(view.isVisible());
        EXPECT_FALSE(view.boardView().hasBaseImage());
    }
}

} // namespace
} // namespace r57::image
