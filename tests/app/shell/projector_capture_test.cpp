// The projector screenshot's sequence with scripted windows, the crop of a
// desktop picture to one monitor, and the choice of the screenshot's way.
#include "gui/screen/monitor_crop.h"
#include "gui/screen/projector_capture.h"
#include "gui/screen/screenshot_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace r57::image {
namespace {

// Windows that write down what is done to them.
struct ScriptedWindows {
    bool unsaved = false;
    bool answerYes = true;
    bool marksShown = true;
    bool markClicks = true;
    bool mainVisible = true;
    bool othersVisible = true;
    WindowPlace place{1614, 54};
    int grabResult = 0;
    std::vector<std::string> log;

    // Each hook updates the state and appends to log. The grab entry names whatever was still
    // visible at that moment, so a bare "grab 1" proves everything was hidden.
    ProjectorCaptureHooks hooks() {
        ProjectorCaptureHooks h;
        h.imageUnsaved = [this] { return unsaved; };
        h.askYesNo = [this](const std::string &q) {
            log.push_back("ask " + q);
            return answerYes;
        };
        h.showMessage = [this](const std::string &m) {
            // " over main" is added only when the main window is visible. In the grab-failed case
            // it is missing, which shows the failure message comes while the main window is still
            // hidden.
            log.push_back("message " + m + (mainVisible ? " over main" : ""));
        };
        h.marksShown = [this] { return marksShown; };
        // With clicks disabled, a toggle changes nothing and logs nothing, just like the real
        // button while the main window is away.
        h.toggleMarks = [this] {
            if (!markClicks) {
                return; // the mark button is dead while the main window is away
            }
            marksShown = !marksShown;
            log.push_back(marksShown ? "marks on" : "marks off");
        };
        h.enableMarkClicks = [this](bool on) { markClicks = on; };
        h.mainWindowPlace = [this] { return place; };
        h.moveMainWindow = [this](WindowPlace p) {
            place = p;
            log.push_back("move " + std::to_string(p.left) + "," + std::to_string(p.top));
        };
        h.showMainWindow = [this](bool visible) {
            mainVisible = visible;
            log.push_back(visible ? "show main" : "hide main");
        };
        h.showOtherWindows = [this](int index, bool visible) {
            othersVisible = visible;
            log.push_back((visible ? "show others on " : "hide others on ") +
                          std::to_string(index));
        };
        h.waitWithMessages = [this](int ms) { log.push_back("wait " + std::to_string(ms)); };
        h.grabMonitor = [this](int index, Raster &out) {
            log.push_back("grab " + std::to_string(index) + (mainVisible ? " main shown" : "") +
                          (othersVisible ? " others shown" : "") +
                          (marksShown ? " marks shown" : ""));
            // A failing grab leaves out untouched.
            if (grabResult == 0) {
                out = Raster(4, 3, {10, 20, 30});
            }
            return grabResult;
        };
        return h;
    }
};

ProjectorCaptureTexts texts() {
    // The fields are the unsaved question, the failure message, and the 250 ms wait after hiding.
    return {"not saved?", "capture failed", 250};
}

// The order to check: marks off only if they were on, hide main, hide others, wait, grab, a
// message on failure, then marks back on, show others, show main, and move back to the place read
// before. An unsaved image with a "no" answer stops after the question.
TEST(ProjectorCapture, SequencesAndOutcomes) {
    struct Case {
        const char *name;
        bool unsaved;
        bool answerYes;
        bool marksShown;
        int grabResult;
        bool taken;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"marks on, grab done",
         false,
         true,
         true,
         0,
         true,
         {"marks off", "hide main", "hide others on 1", "wait 250", "grab 1", "marks on",
          "show others on 1", "show main", "move 1614,54"}},
        {"marks off stay off",
         false,
         true,
         false,
         0,
         true,
         {"hide main", "hide others on 1", "wait 250", "grab 1", "show others on 1", "show main",
          "move 1614,54"}},
        {"unsaved image kept", true, false, true, 0, false, {"ask not saved?"}},
        {"unsaved image given up",
         true,
         true,
         true,
         0,
         true,
         {"ask not saved?", "marks off", "hide main", "hide others on 1", "wait 250", "grab 1",
          "marks on", "show others on 1", "show main", "move 1614,54"}},
        // A failed grab says so and still brings back the window and the marks.
        {"grab failed",
         false,
         true,
         true,
         1,
         false,
         {"marks off", "hide main", "hide others on 1", "wait 250", "grab 1",
          "message capture failed", "marks on", "show others on 1", "show main", "move 1614,54"}},
    };
    for (const Case &c : cases) {
        ScriptedWindows w;
        w.unsaved = c.unsaved;
        w.answerYes = c.answerYes;
        w.marksShown = c.marksShown;
        w.grabResult = c.grabResult;
        ProjectorCapture capture(w.hooks(), texts());
        Raster shot(1, 1, {1, 2, 3});
        EXPECT_EQ(capture.CaptureProjectorDisplay(1, shot), c.taken) << c.name;
        EXPECT_EQ(w.log, c.log) << c.name;
        // Whatever the outcome, the marks return to their starting state, mark clicks are
        // re-enabled, and all windows are visible again.
        EXPECT_EQ(w.marksShown, c.marksShown) << c.name;
        EXPECT_TRUE(w.markClicks) << c.name;
        EXPECT_TRUE(w.mainVisible) << c.name;
        EXPECT_TRUE(w.othersVisible) << c.name;
        // The shot is replaced only on success, with the 4 x 3 grab. Otherwise the 1 x 1 shot must
        // keep its pixel.
        if (c.taken) {
            EXPECT_EQ(shot.width(), 4) << c.name;
            EXPECT_EQ(shot.pixel(3, 2), (Rgb{10, 20, 30})) << c.name;
        } else {
            EXPECT_EQ(shot.width(), 1) << c.name << ": screenshot touched";
            EXPECT_EQ(shot.pixel(0, 0), (Rgb{1, 2, 3})) << c.name;
        }
    }
}

TEST(ProjectorCapture, WindowMovedDuringTheWaitGoesBackToItsPlace) {
    ScriptedWindows w;
    ProjectorCaptureHooks hooks = w.hooks();
    // The wait moves the window to 0, 0. The capture must put it back at 1614, 54, so the place is
    // read before hiding, not after the wait.
    hooks.waitWithMessages = [&w](int) { w.place = {0, 0}; };
    ProjectorCapture capture(hooks, texts());
    Raster shot;
    EXPECT_TRUE(capture.CaptureProjectorDisplay(0, shot));
    EXPECT_EQ(w.place.left, 1614);
    EXPECT_EQ(w.place.top, 54);
}

TEST(ProjectorCapture, NoGrabHookFails) {
    ScriptedWindows w;
    ProjectorCaptureHooks hooks = w.hooks();
    // With no grab hook the capture fails, leaves the shot empty, and still shows the main window
    // again.
    hooks.grabMonitor = nullptr;
    ProjectorCapture capture(hooks, texts());
    Raster shot;
    EXPECT_FALSE(capture.CaptureProjectorDisplay(0, shot));
    EXPECT_TRUE(shot.empty());
    EXPECT_TRUE(w.mainVisible);
}

MonitorTable tableOf(const std::vector<ScreenArea> &screens) {
    MonitorTable table;
    fillMonitorTable(table, screens);
    return table;
}

TEST(MonitorCrop, MonitorWithinTheDesktopPicture) {
    // A 1920 x 1080 primary with a 1024 x 768 projector to its left and
    // one on top of it, a picture at the desktop's size and one twice as large.
    const MonitorTable left = tableOf({{0, 0, 1920, 1080, true}, {-1024, 100, 1024, 768, false}});
    const MonitorTable above = tableOf({{0, 0, 1920, 1080, true}, {448, -768, 1024, 768, false}});
    struct Case {
        const MonitorTable *table;
        int index;
        int imageWidth;
        int imageHeight;
        std::optional<PixelRect> crop;
    };
    // Crops are desktop-relative and scaled by picture size over desktop size. Monitor 0 on the
    // left layout starts at x 1024, which is 0 minus -1024. At twice the size, 100 becomes 200 and
    // 1024 x 768 becomes 2048 x 1536. In the above layout at scale 2, monitor 0 starts at y 768 ×
    // 2 = 1536. Indexes outside the table and an empty picture give no crop.
    const Case cases[] = {
        {&left, 0, 2944, 1080, PixelRect{1024, 0, 1920, 1080}},
        {&left, 1, 2944, 1080, PixelRect{0, 100, 1024, 768}},
        {&left, 1, 5888, 2160, PixelRect{0, 200, 2048, 1536}},
        {&above, 1, 1920, 1848, PixelRect{448, 0, 1024, 768}},
        {&above, 0, 3840, 3696, PixelRect{0, 1536, 3840, 2160}},
        {&left, 2, 2944, 1080, std::nullopt},
        {&left, -1, 2944, 1080, std::nullopt},
        {&left, 0, 0, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(monitorCropRect(*c.table, c.index, c.imageWidth, c.imageHeight), c.crop)
            << c.index << " in " << c.imageWidth << "x" << c.imageHeight;
    }
    EXPECT_EQ(desktopArea(left), (PixelRect{-1024, 0, 2944, 1080}));
    // An empty table covers no area, so there is no desktop rectangle.
    EXPECT_FALSE(desktopArea(MonitorTable{}).has_value());
}

TEST(MonitorCrop, EmptiedEntryIsNoMonitor) {
    MonitorTable table = tableOf({{0, 0, 800, 600, true}, {800, 0, 800, 600, false}});
    // An entry numbered 0 counts as empty. Index 1 then has no crop, and the desktop shrinks to
    // 800 x 600, so a 1600 x 1200 picture is scale 2 and monitor 0 fills all of it.
    table.entries[1].number = 0;
    EXPECT_FALSE(monitorCropRect(table, 1, 1600, 600).has_value());
    // The desktop is what the filled entries cover.
    EXPECT_EQ(monitorCropRect(table, 0, 1600, 1200), (PixelRect{0, 0, 1600, 1200}));
}

TEST(ScreenshotBackend, ChoiceWinsOverTheSession) {
    // An explicit "x11" or "portal" wins over the session flag. A null or empty choice follows the
    // flag. "vnc" with the flag off gives X11.
    EXPECT_EQ(screenshotBackendFor(nullptr, false), ScreenshotBackend::X11);
    EXPECT_EQ(screenshotBackendFor(nullptr, true), ScreenshotBackend::Portal);
    EXPECT_EQ(screenshotBackendFor("", true), ScreenshotBackend::Portal);
    EXPECT_EQ(screenshotBackendFor("x11", true), ScreenshotBackend::X11);
    EXPECT_EQ(screenshotBackendFor("portal", false), ScreenshotBackend::Portal);
    EXPECT_EQ(screenshotBackendFor("vnc", false), ScreenshotBackend::X11);
}

} // namespace
} // namespace r57::image
