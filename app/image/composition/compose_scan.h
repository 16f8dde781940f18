#pragma once
// A received board scan turned into what the image window shows and every
// front end saves: load (with the header and footer strips when the board's
// values ask for them), whiten, detect the ring marks, warp and smooth the
// projector screenshot under the handwriting. The one place that composes;
// plain functions, calling thread.
#include "image/composition/compose_projection.h"
#include "image/composition/composition.h"
#include "image/composition/load_board_image.h"
#include "image/composition/smooth_projection.h"
#include "image/geometry/fit_display_size.h"
#include "image/geometry/warp_to_quad.h"

#include <filesystem>
#include <memory>
#include <string>

namespace r57::image {

// The result beyond the load codes (kLoadFailed, kLoadNoImage, kLoadError):
// the detection did not run to its end, or there was no screenshot to lay
// under the handwriting. The whitened board is there to show alone.
inline constexpr int kOpenDetectFailed = -4;

// The settings a composition depends on.
struct ComposeSettings {
    int markColour = 0;     // the mark colour class, 0 to 4
    bool wideBoard = false; // a wide board (model variant W)
    SmoothingKernels kernels;
    // The screen the image window fits its display on: a tenth of that
    // display is where the projection goes when no marks were found. Empty:
    // the screenshot's size.
    Size screen;
};

struct ComposedScan {
    // 0 composed; a kLoad* code (nothing else is set); kOpenDetectFailed.
    int code = kLoadFailed;
    std::string message; // for people, on a load failure
    // kOpenDetectFailed: the whitened board (its body; the strips as loaded).
    BoardImage board;
    // 0: the layers, and the screenshot when kept for later warps.
    Composition composition;
    std::shared_ptr<const Raster> screenshot;
    ProjectionCorners detected;
    unsigned foundMarks = 0;
    ComposeSettings settings;
    // The display the image window shows the board in, fitted to the screen.
    Size display;
    double loadedWidth = 0;
    double loadedHeight = 0;
    int headerHeight = 0;
    int footerHeight = 0;
    bool stripMode = false;
    // kOpenDetectFailed because there was no screenshot to lay under it.
    bool withoutScreenshot = false;

    bool composed() const { return code == 0; }
    bool hasBoard() const { return code == 0 || code == kOpenDetectFailed; }
};

// Loads, whitens and detects without composing (`code` 0 or an error);
// what `ComposeScan` starts with.
ComposedScan DetectScan(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                        const ComposeSettings &settings);

// Whether the composition keeps the screenshot for later warps (the image
// window reshapes with it) or lets it go once warped (a save needs it no
// longer, and the memory peak drops).
enum class Screenshot { Keep, Release };

// The whole composition. An empty `screenshot` ends at kOpenDetectFailed
// with the board alone.
ComposedScan ComposeScan(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                         std::shared_ptr<const Raster> screenshot, const ComposeSettings &settings,
                         Screenshot keep = Screenshot::Keep, const WarpProgress &progress = {});

// What an earlier detection found.
struct DetectedMarks {
    ProjectionCorners corners;
    unsigned found = 0; // one bit a mark, as ComposedScan::foundMarks
};

// The same composition again, from what an earlier one recorded: the
// detection is not run, `detected` is taken as found, and the projection is
// warped and placed as `look` says.
ComposedScan ComposeScanAt(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                           std::shared_ptr<const Raster> screenshot,
                           const ComposeSettings &settings, const DetectedMarks &detected,
                           const ProjectionLook &look, Screenshot keep = Screenshot::Keep);

} // namespace r57::image
