// The image window's handle input. Input: the image, screenshot and
// display set-up and the projection's corners (18 bytes), then events of 5
// bytes each: a kind (mouse press, move, release with a button, pointer
// leaving, arrow key with or without Shift, undo, redo, reset, a new
// display scale) and a point. Properties: after every event the
// quadrilateral is plausible, keeps its corners in order and lies inside
// the image, the layer and its handles agree, and a reshape hands the view
// the state the model holds; undo goes back exactly to the starting
// corners, and redo forward exactly to the end.
#include "fuzz_check.h"
#include "image/detection/is_plausible_quad.h"
#include "image/window_model/projection_adjuster.h"

#include <cstdint>

using namespace r57::image;

namespace {

struct State {
    ProjectionCorners corners;
    Point position;
    Size size;
    bool operator==(const State &) const = default;
};

State stateOf(const ProjectionAdjuster &a) {
    return {a.corners(), a.projectionPosition(), a.projectionSize()};
}

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t left() const { return m_size - m_at; }
    int byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int word() { return byte() | byte() << 8; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

constexpr double kScales[] = {1.0, 0.5, 0.25, 0.75, 1.5, 2.0, 0.3337, 3.0};
constexpr int kSetupBytes = 18;
constexpr int kEventBytes = 5;
// Each event files at most one undo step, the final leave one more: the
// history never drops its oldest step, so undo can reach the start.
constexpr std::size_t kMaxEvents = ProjectionAdjuster::kUndoDepth - 1;

DisplayMapping mappingFor(int choice, Size image) {
    DisplayMapping m;
    m.scaleWidth = kScales[choice % 8];
    m.scaleHeight = kScales[(choice / 8) % 8];
    m.originX = (choice * 7) % 40;
    m.originY = (choice * 13) % 40;
    m.aRight = image.width;
    m.aBottom = image.height;
    return m;
}

// The topmost shown layer under the pointer, as the display finds it.
int layerAt(const ProjectionAdjuster &a, int x, int y) {
    if (a.handlesShown()) {
        for (int layer = kHandleLeft; layer >= kHandleTopLeft; --layer) {
            const Point h = a.handles().at(layer);
            if (x >= h.x && x < h.x + kHandleSize && y >= h.y && y < h.y + kHandleSize) {
                return layer;
            }
        }
    }
    const Point p = a.projectionPosition();
    const Size s = a.projectionSize();
    if (x >= p.x && x < p.x + s.width && y >= p.y && y < p.y + s.height) {
        return kProjectionLayer;
    }
    return -1;
}

void checkState(const ProjectionAdjuster &a, Size image, Size shot, const AdjustResult &r) {
    const ProjectionCorners c = a.corners();
    FUZZ_CHECK(IsPlausibleQuad(c, shot.width, shot.height));
    FUZZ_CHECK(c.p[1].x > c.p[0].x && c.p[2].x > c.p[3].x && c.p[3].y > c.p[0].y &&
               c.p[2].y > c.p[1].y);
    // The layer may stand 2 pixels over the right and bottom edges.
    for (const Point &p : c.p) {
        FUZZ_CHECK(p.x >= 0 && p.x <= image.width + 2);
        FUZZ_CHECK(p.y >= 0 && p.y <= image.height + 2);
    }
    const RelativeQuad quad = toRelativeQuad(c);
    FUZZ_CHECK(quad.origin == a.projectionPosition());
    FUZZ_CHECK(quadSpan(quad.p) == a.projectionSize());
    if (r.reshape) {
        FUZZ_CHECK(r.reshape->quad == quad.p);
        FUZZ_CHECK(r.reshape->position == a.projectionPosition());
        FUZZ_CHECK(r.reshape->size == a.projectionSize());
    }
    if (const auto source = a.magnifierSource()) {
        FUZZ_CHECK(source->left >= 0 && source->top >= 0 && source->right <= image.width &&
                   source->bottom <= image.height);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < kSetupBytes) {
        return 0;
    }
    Reader in(data, size);
    const Size image{64 + in.word() % 1937, 64 + in.word() % 1937};
    const Size shot{1 + in.word() % 2560, 1 + in.word() % 1600};
    ProjectionCorners start;
    for (Point &p : start.p) {
        p = {in.byte() * image.width / 255, in.byte() * image.height / 255};
    }
    DisplayMapping mapping = mappingFor(in.byte(), image);
    const int strips = in.byte();
    const auto &p = start.p;
    // A composition's quadrilateral: plausible, inside the image, its
    // corners in order and larger than the handles.
    if (!IsPlausibleQuad(start, shot.width, shot.height) || p[1].x - p[0].x < 40 ||
        p[2].x - p[3].x < 40 || p[3].y - p[0].y < 40 || p[2].y - p[1].y < 40) {
        return 0;
    }
    const RelativeQuad quad = toRelativeQuad(start);
    AdjusterSetup setup;
    setup.projectionPosition = quad.origin;
    setup.projectionSize = quadSpan(quad.p);
    setup.quad = quad.p;
    setup.screenshot = shot;
    setup.image = image;
    setup.headerHeight = (strips & 15) * image.height / 64;
    setup.footerHeight = (strips >> 4) * image.height / 64;

    ProjectionAdjuster a;
    a.layOut(setup);
    const State first = stateOf(a);
    checkState(a, image, shot, {});

    for (std::size_t event = 0; event < kMaxEvents && in.left() >= kEventBytes; ++event) {
        const int kind = in.byte();
        const int rawX = in.word();
        const int rawY = in.word();
        // Mostly inside the image; some beyond it, where a release may land.
        const int x = rawX % (image.width + image.width / 4) - image.width / 8;
        const int y = rawY % (image.height + image.height / 4) - image.height / 8;
        const bool inImage = x > 0 && x < image.width && y > 0 && y < image.height;
        const MouseButton button = (kind >> 4) % 3 == 0   ? MouseButton::Left
                                   : (kind >> 4) % 3 == 1 ? MouseButton::Right
                                                          : MouseButton::Other;
        AdjustResult r;
        switch (kind % 10) {
        case 0: { // the view hit-tests, or (rarely) reports a stale layer
            const int layer = (kind & 0x80) ? (kind >> 4) % 13 - 1 : layerAt(a, x, y);
            if (inImage) {
                r = a.press(layer, button, x, y, mapping);
            }
            break;
        }
        case 1:
            r = inImage ? a.move(x, y, mapping) : a.move(0, 0, mapping);
            break;
        case 2:
            r = a.release(button, x, y, mapping);
            break;
        case 3:
            r = a.leave();
            break;
        case 4: { // an arrow key, with Shift a step of 10
            const int step = (rawX & 4) ? 10 : 1;
            constexpr int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
            r = a.nudge(dx[rawX & 3] * step, dy[rawX & 3] * step);
            break;
        }
        case 5:
            r = a.undo();
            break;
        case 6:
            r = a.redo();
            break;
        case 7:
            r = a.resetToDetected();
            break;
        case 8: // the window was resized: a new scale and origin
            mapping = mappingFor(rawX, image);
            break;
        default:
            r = a.move(inImage ? x : 0, inImage ? y : 0, mapping);
            break;
        }
        checkState(a, image, shot, r);
    }

    a.leave();
    // The end of the history: steps undone last are redone first.
    while (a.canRedo()) {
        checkState(a, image, shot, a.redo());
    }
    const State last = stateOf(a);
    int steps = 0;
    while (a.canUndo()) {
        const AdjustResult r = a.undo();
        FUZZ_CHECK(r.outcome == AdjustOutcome::Restored);
        checkState(a, image, shot, r);
        ++steps;
    }
    FUZZ_CHECK(stateOf(a) == first);
    while (a.canRedo()) {
        const AdjustResult r = a.redo();
        FUZZ_CHECK(r.outcome == AdjustOutcome::Restored);
        checkState(a, image, shot, r);
        --steps;
    }
    FUZZ_CHECK(steps == 0);
    FUZZ_CHECK(stateOf(a) == last);
    return 0;
}
