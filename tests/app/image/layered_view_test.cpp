// The layered display on the offscreen platform: what it draws, where, and
// what a press reports.
#include "qt_app.h"

#include "gui/image/layered_view.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

namespace r57::image {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

Rgb at(const QImage &shot, int x, int y) {
    const QRgb p = shot.pixel(x, y);
    return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
            static_cast<std::uint8_t>(qBlue(p))};
}

QImage shotOf(LayeredView &view) {
    return view.grab().toImage();
}

class LayeredViewTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
};

TEST_F(LayeredViewTest, LayersDrawInIndexOrderWithTheirColourKey) {
    LayeredView view;
    view.resize(40, 20);
    view.setBaseImage(Raster(40, 20, kRed));
    view.setLayerImage(0, Raster(20, 20, kGreen));
    view.setLayerTransparency(0, false, kBlack);
    // Layer 1: left half black (the default key), right half blue.
    Raster half(20, 20, kBlue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            half.setPixel(x, y, kBlack);
        }
    }
    view.setLayerImage(1, half);
    view.setLayerPosition(1, {10, 0});
    view.setLayerImage(2, Raster(4, 4, kYellow));
    view.setLayerPosition(2, {30, 10});
    view.setLayerShown(2, false);
    EXPECT_TRUE(view.layerTransparent(1));
    EXPECT_EQ(view.layerKey(1), kBlack);

    QImage shot = shotOf(view);
    EXPECT_EQ(at(shot, 5, 5), kGreen);  // layer 0 over the base
    EXPECT_EQ(at(shot, 12, 5), kGreen); // key pixel of layer 1 shows layer 0
    EXPECT_EQ(at(shot, 25, 5), kBlue);  // other pixels of layer 1 cover the base
    EXPECT_EQ(at(shot, 31, 11), kRed);  // layer 2 hidden
    EXPECT_EQ(at(shot, 35, 5), kRed);

    view.setLayerShown(2, true);
    view.setLayerTransparency(1, true, kBlue);
    shot = shotOf(view);
    EXPECT_EQ(at(shot, 31, 11), kYellow);
    EXPECT_EQ(at(shot, 12, 5), kBlack); // the old key is an ordinary colour now
    EXPECT_EQ(at(shot, 25, 5), kRed);   // the new key shows the base

    // Moving a layer redraws it at its new place.
    view.setLayerPosition(2, {0, 0});
    shot = shotOf(view);
    EXPECT_EQ(at(shot, 1, 1), kYellow);
    EXPECT_EQ(at(shot, 31, 11), kRed);

    view.clearAll();
    EXPECT_FALSE(view.hasBaseImage());
    EXPECT_FALSE(view.hasLayerImage(1));
    EXPECT_EQ(view.layerKey(1), kBlack);
}

TEST_F(LayeredViewTest, StretchedLayersLandWhereTheMappingSays) {
    LayeredView view;
    view.resize(40, 20);
    view.setBaseImage(Raster(20, 10, kRed));
    view.setLayerImage(0, Raster(4, 4, kBlue));
    view.setLayerPosition(0, {5, 2});
    const QImage shot = shotOf(view);
    const QPoint topLeft = view.toWidget({5, 2});
    EXPECT_EQ(topLeft, QPoint(10, 4));
    EXPECT_EQ(at(shot, 10, 4), kBlue);
    EXPECT_EQ(at(shot, 17, 11), kBlue);
    EXPECT_EQ(at(shot, 9, 4), kRed);
    EXPECT_EQ(at(shot, 18, 11), kRed);
    EXPECT_EQ(at(shot, 17, 12), kRed);
}

struct MappingCase {
    const char *name;
    QSize widget;
    bool border;
    QSize display; // invalid: the whole widget
    QSize base;
    double scaleWidth;
    double scaleHeight;
    int originX;
    int originY;
};

TEST_F(LayeredViewTest, MappingValues) {
    const MappingCase cases[] = {
        {"the board window",
         {1122, 841},
         false,
         {},
         {2400, 1800},
         1122.0 / 2400,
         841.0 / 1800,
         0,
         0},
        {"enlarged", {40, 20}, false, {}, {20, 10}, 2.0, 2.0, 0, 0},
        // A fixed display size is centred in the frame's contents.
        {"framed and centred", {100, 60}, true, {50, 25}, {200, 50}, 0.25, 0.5, 25, 17},
        {"no base image", {30, 30}, true, {}, {0, 0}, 1.0, 1.0, 1, 1},
    };
    for (const MappingCase &c : cases) {
        SCOPED_TRACE(c.name);
        LayeredView view;
        view.resize(c.widget);
        view.setBorderShown(c.border);
        view.setDisplaySize(c.display);
        if (!c.base.isEmpty()) {
            view.setBaseImage(Raster(c.base.width(), c.base.height()));
        }
        EXPECT_DOUBLE_EQ(view.ScaleWidth(), c.scaleWidth);
        EXPECT_DOUBLE_EQ(view.ScaleHeight(), c.scaleHeight);
        EXPECT_EQ(view.OriginX(), c.originX);
        EXPECT_EQ(view.OriginY(), c.originY);
        EXPECT_EQ(view.ALeft(), 0);
        EXPECT_EQ(view.ATop(), 0);
        EXPECT_EQ(view.ARight(), c.base.width());
        EXPECT_EQ(view.ABottom(), c.base.height());
    }
}

TEST_F(LayeredViewTest, MouseMappingRoundTrips) {
    // Shrunk: every widget column maps to an image column drawn at it.
    LayeredView shrunk;
    shrunk.resize(1122 + 2, 841 + 2);
    shrunk.setBorderShown(true);
    shrunk.setBaseImage(Raster(2400, 1800));
    for (int p = 1; p < 1 + 1122; ++p) {
        ASSERT_EQ(shrunk.toWidget(shrunk.toImage({p, p % 841 + 1})), QPoint(p, p % 841 + 1));
    }
    EXPECT_EQ(shrunk.toImage({0, 0}), QPoint(-3, -3)); // on the frame, left of the image

    // Enlarged: every widget pixel of an image pixel's block maps back to it.
    LayeredView enlarged;
    enlarged.resize(300, 300);
    enlarged.setBaseImage(Raster(7, 3));
    for (int x = 0; x < 7; ++x) {
        const QPoint first = enlarged.toWidget({x, 0});
        const QPoint next = enlarged.toWidget({x + 1, 1});
        EXPECT_EQ(enlarged.toImage(first), QPoint(x, 0));
        EXPECT_EQ(enlarged.toImage(next - QPoint(1, 1)), QPoint(x, 0));
    }
}

TEST_F(LayeredViewTest, HitTestTakesTheTopmostShownLayer) {
    LayeredView view;
    view.resize(100, 100);
    view.setBaseImage(Raster(100, 100));
    view.setLayerImage(0, Raster(60, 40, kBlue)); // projection
    view.setLayerPosition(0, {10, 10});
    view.setLayerImage(1, Raster(100, 80, kWhite)); // handwriting
    view.setLayerPosition(1, {0, 10});
    view.setLayerImage(2, Raster(18, 18, kBlack)); // handle, all key colour
    view.setLayerPosition(2, {10, 10});
    view.setLayerImage(3, Raster(18, 18, kYellow));
    view.setLayerPosition(3, {80, 80});
    view.setLayerShown(3, false);
    view.setLayerImage(10, Raster(100, 10, kRed)); // header strip

    struct Case {
        QPoint point;
        int layer;
    };
    const Case withHandwriting[] = {
        {{15, 15}, 2}, {{27, 27}, 2},  {{28, 28}, 1},  {{40, 30}, 1},   {{5, 5}, 10},
        {{85, 85}, 1}, {{85, 95}, -1}, {{-1, 50}, -1}, {{100, 50}, -1},
    };
    for (const Case &c : withHandwriting) {
        EXPECT_EQ(view.hitTest(c.point), c.layer) << c.point.x() << "," << c.point.y();
    }
    view.clearLayerImage(1);
    EXPECT_EQ(view.hitTest({40, 30}), 0);
    EXPECT_EQ(view.hitTest({69, 49}), 0);
    EXPECT_EQ(view.hitTest({70, 49}), kNoLayer);
    EXPECT_EQ(view.hitTest({40, 60}), kNoLayer);
    EXPECT_EQ(view.hitTest({85, 85}), kNoLayer); // hidden layer 3
}

struct Reported {
    char kind;
    int layer;
    int buttons;
    int x;
    int y;
    bool operator==(const Reported &) const = default;
};

TEST_F(LayeredViewTest, MouseEventsArriveInImageCoordinates) {
    LayeredView view;
    view.resize(100, 80);
    view.setBaseImage(Raster(50, 40));
    view.setLayerImage(2, Raster(5, 5, kYellow));
    view.setLayerPosition(2, {10, 10});
    std::vector<Reported> seen;
    double scaleAtPress = 0;
    QObject::connect(&view, &LayeredView::imageMousePressed,
                     [&](int layer, Qt::MouseButton button, int x, int y) {
                         scaleAtPress = view.ScaleWidth();
                         seen.push_back({'p', layer, static_cast<int>(button), x, y});
                     });
    QObject::connect(&view, &LayeredView::imageMouseMoved,
                     [&](Qt::MouseButtons buttons, int x, int y) {
                         seen.push_back({'m', 0, static_cast<int>(buttons.toInt()), x, y});
                     });
    QObject::connect(&view, &LayeredView::imageMouseReleased,
                     [&](int layer, Qt::MouseButton button, int x, int y) {
                         seen.push_back({'r', layer, static_cast<int>(button), x, y});
                     });
    QObject::connect(&view, &LayeredView::mouseLeft, [&] { seen.push_back({'l', 0, 0, 0, 0}); });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mousePress(&view, Qt::LeftButton, {}, {21, 23});
    QTest::mouseMove(&view, {61, 41});
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {61, 41});
    QTest::mousePress(&view, Qt::RightButton, {}, {99, 79});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);

    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;
    const std::vector<Reported> expected = {
        {'p', 2, left, 10, 11},         {'m', 0, left, 30, 20}, {'r', kNoLayer, left, 30, 20},
        {'p', kNoLayer, right, 49, 39}, {'l', 0, 0, 0, 0},
    };
    // Qt may add moves of its own (the pointer entering); keep only ours.
    std::vector<Reported> ours;
    for (const Reported &r : seen) {
        if (r.kind != 'm' || r.x == 30) {
            ours.push_back(r);
        }
    }
    EXPECT_EQ(ours, expected);
    EXPECT_DOUBLE_EQ(scaleAtPress, 2.0);
}

TEST_F(LayeredViewTest, OverlaysLastUntilTheNextRefresh) {
    LayeredView view;
    view.resize(60, 60);
    Raster board(60, 60, kWhite);
    board.setPixel(2, 2, kBlue);
    board.setPixel(4, 0, kBlue);
    view.setBaseImage(board);

    view.drawRubberBand(
        {QPoint(40, 5), QPoint(55, 5), QPoint(55, 15), QPoint(40, 15), QPoint(40, 5)});
    // A layer over the board shows in the loupe as on the display; its
    // key-coloured pixel lets the board through.
    Raster layer(2, 1, kGreen);
    layer.setPixel(1, 0, kWhite);
    view.setLayerImage(0, layer);
    view.setLayerPosition(0, {3, 0});
    view.setLayerTransparency(0, true, kWhite);
    // The outline along image row 3, from column 0 to 1.
    view.drawMagnifier(QRect(0, 0, 5, 5), QPoint(2, 2),
                       QPolygon({QPoint(0, 3), QPoint(1, 3), QPoint(0, 3)}));
    QImage shot = shotOf(view);
    EXPECT_EQ(at(shot, 45, 5), kRed);
    EXPECT_EQ(at(shot, 45, 6), kWhite);
    EXPECT_EQ(at(shot, 40, 10), kRed);
    // Board pixel (2, 2) at 4x, 16 pixels right of and below the pointer.
    EXPECT_EQ(at(shot, 18 + 8, 18 + 8), kBlue);
    EXPECT_EQ(at(shot, 18 + 11, 18 + 11), kBlue);
    EXPECT_EQ(at(shot, 18 + 12, 18 + 11), kWhite);
    EXPECT_EQ(at(shot, 2, 2), kBlue); // the board itself is left alone
    // The layer's pixel (3, 0), and the board under its key pixel (4, 0).
    EXPECT_EQ(at(shot, 18 + 13, 18 + 1), kGreen);
    EXPECT_EQ(at(shot, 18 + 17, 18 + 1), kBlue);
    // The outline through the middle of row 3: y 18 + 3.5 x 4.
    EXPECT_EQ(at(shot, 18 + 3, 18 + 14), kRed);
    EXPECT_EQ(at(shot, 18 + 3, 18 + 10), kWhite);

    view.refresh();
    EXPECT_FALSE(view.hasOverlay());
    shot = shotOf(view);
    EXPECT_EQ(at(shot, 45, 5), kWhite);
    EXPECT_EQ(at(shot, 26, 26), kWhite);
}

} // namespace
} // namespace r57::image
