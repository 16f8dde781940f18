/*
 * Runs the hide, grab and restore sequence around a projector screenshot, entirely through
 * optional hooks.
 */
#include "projector_capture.h"

#include <utility>

namespace r57::image {

namespace {

template <typename F, typename... Args> void call(const F &hook, Args &&...args) {
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
}

} // namespace

ProjectorCapture::ProjectorCapture(ProjectorCaptureHooks hooks, ProjectorCaptureTexts texts)
    : m_hooks(std::move(hooks)), m_texts(std::move(texts)) {
}

bool ProjectorCapture::CaptureProjectorDisplay(int monitorIndex, Raster &screenshot) {
    // Read before any window is hidden, so that the main window can be put back at the same place.
    const WindowPlace place = m_hooks.mainWindowPlace ? m_hooks.mainWindowPlace() : WindowPlace{};
    call(m_hooks.processEvents);
    call(m_hooks.resetProgress);

    if (m_hooks.imageUnsaved && m_hooks.imageUnsaved() && m_hooks.askYesNo &&
        !m_hooks.askYesNo(m_texts.MsgFileNotSave)) {
        // This return comes before anything is hidden or toggled, so there is nothing to restore.
        return false;
    }

    // Marks are toggled back on later only when this was true, so marks that were off stay off.
    const bool marksWereShown = m_hooks.marksShown && m_hooks.marksShown();
    if (marksWereShown) {
        call(m_hooks.toggleMarks);
    }
    call(m_hooks.enableMarkClicks, false);
    call(m_hooks.showMainWindow, false);
    call(m_hooks.showOtherWindows, monitorIndex, false);
    call(m_hooks.processEvents);
    // The wait gives the hidden windows time to leave the screen before the grab.
    call(m_hooks.waitWithMessages, m_texts.CaptureWait);

    Raster grabbed;
    const bool done =
        m_hooks.grabMonitor && m_hooks.grabMonitor(monitorIndex, grabbed) == 0 && !grabbed.empty();
    if (!done) {
        call(m_hooks.showMessage, m_texts.MsgCaptureErr);
    }
    // The marks come back on failure too: a failed grab must not leave the
    // projector without them.
    call(m_hooks.enableMarkClicks, true);
    if (marksWereShown) {
        call(m_hooks.toggleMarks);
    }
    call(m_hooks.showOtherWindows, monitorIndex, true);
    call(m_hooks.showMainWindow, true);
    call(m_hooks.processEvents);
    call(m_hooks.moveMainWindow, place);
    if (done) {
        screenshot = std::move(grabbed);
    }
    return done;
}

} // namespace r57::image
