// Undo, redo and reset of the projection adjuster: whole snapshots of the
// handles and the layer, so a step back gives the exact corners again.
#include "image/window_model/projection_adjuster.h"

#include <utility>

namespace r57::image {

void ProjectionAdjuster::pushUndo(const Snapshot &before) {
    m_undo.push_back(before);
    // Only the newest kUndoDepth snapshots are kept. Any new step discards the redo steps, which
    // no longer follow from it.
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
    m_redo.clear();
}

AdjustResult ProjectionAdjuster::restore(const Snapshot &to) {
    const auto shape = [](const Snapshot &s) {
        return std::pair{toRelativeQuad(s.handles.corners()).p, s.size};
    };
    // The shape is the quad relative to the layer plus its size, so a snapshot that only moved the
    // layer redisplays without a reshape.
    const bool reshaped = shape(to) != shape(snapshot());
    m_handles = to.handles;
    m_position = to.position;
    m_size = to.size;
    AdjustResult r;
    r.outcome = AdjustOutcome::Restored;
    r.redisplay = true;
    if (reshaped)
        r.reshape = Reshape{toRelativeQuad(m_handles.corners()).p, m_position, m_size};
    return r;
}

AdjustResult ProjectionAdjuster::undo() {
    if (!m_active || m_projectionPressed || m_undo.empty())
        return {};
    const Snapshot to = m_undo.back();
    m_undo.pop_back();
    // The current state goes onto redo so that redo can return to it. Ignored calls return a
    // default result.
    m_redo.push_back(snapshot());
    return restore(to);
}

AdjustResult ProjectionAdjuster::redo() {
    if (!m_active || m_projectionPressed || m_redo.empty())
        return {};
    const Snapshot to = m_redo.back();
    m_redo.pop_back();
    // Pushed directly rather than through pushUndo, so the remaining redo steps survive.
    m_undo.push_back(snapshot());
    return restore(to);
}

AdjustResult ProjectionAdjuster::resetToDetected() {
    // Nothing happens when the state already equals the detected one, so a reset never adds an
    // empty undo step.
    if (!m_active || m_projectionPressed || snapshot() == m_detected)
        return {};
    pushUndo(snapshot());
    return restore(m_detected);
}

} // namespace r57::image
