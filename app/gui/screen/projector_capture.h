#pragma once
// The screenshot of the projector monitor taken before each capture, with
// the main window and the marks out of the picture and back afterwards. The
// windows it works on are reached through hooks, so the same sequence runs
// in the program and in tests. GUI thread only.
#include "raster/raster.h"

#include <functional>
#include <string>

namespace r57::image {

struct WindowPlace {
    int left = 0;
    int top = 0;
};

// Empty hooks are skipped, except grabMonitor: without it every capture fails.
struct ProjectorCaptureHooks {
    // The image window is visible with an image that was never saved or
    // has changed since.
    std::function<bool()> imageUnsaved;
    std::function<bool(const std::string &question)> askYesNo;
    std::function<void(const std::string &message)> showMessage;
    std::function<bool()> marksShown;
    std::function<void()> toggleMarks;
    // Whether the mark button may toggle the marks (off while the main
    // window is hidden).
    std::function<void(bool enabled)> enableMarkClicks;
    std::function<WindowPlace()> mainWindowPlace;
    std::function<void(WindowPlace)> moveMainWindow;
    std::function<void(bool visible)> showMainWindow;
    // The program's other windows on monitor `monitorIndex`: hidden (false)
    // for the grab and shown again (true) afterwards.
    std::function<void(int monitorIndex, bool visible)> showOtherWindows;
    std::function<void()> resetProgress;
    std::function<void()> processEvents;
    std::function<void(int milliseconds)> waitWithMessages;
    // 0 done (out holds the screenshot), anything else failed.
    std::function<int(int monitorIndex, Raster &out)> grabMonitor;
};

struct ProjectorCaptureTexts {
    std::string MsgFileNotSave;
    std::string MsgCaptureErr;
    int CaptureWait = 500; // milliseconds between hiding the windows and the grab
};

class ProjectorCapture {
public:
    ProjectorCapture(ProjectorCaptureHooks hooks, ProjectorCaptureTexts texts);

    // Takes the screenshot of monitor `monitorIndex` into `screenshot`: true
    // when it was taken; false when the user kept the unsaved image or the
    // grab failed (the error is shown), and `screenshot` is then untouched.
    // The main window and the marks are back as they were on every path.
    bool CaptureProjectorDisplay(int monitorIndex, Raster &screenshot);

private:
    ProjectorCaptureHooks m_hooks;
    ProjectorCaptureTexts m_texts;
};

} // namespace r57::image
