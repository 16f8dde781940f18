#pragma once
// The board image operations, one per file, and their shared records.
// Conventions: board-image pixels, (x, y) = (column, row), (0, 0) top-left,
// y down; corner order top-left, top-right, bottom-right, bottom-left.
// Integer results of floating computations are truncated toward zero.
// Every function runs on the calling thread and keeps no state between calls;
// the image window's models (ImageWindowLayout, ProjectionAdjuster) hold that
// window's state and live on the GUI thread.
#include "image/composition/compose_layers.h"
#include "image/composition/compose_projection.h"
#include "image/composition/load_board_image.h"
#include "image/composition/smooth_projection.h"
#include "image/composition/strip_split.h"
#include "image/composition/whiten_board_image.h"
#include "image/detection/detect.h"
#include "image/detection/found_marks.h"
#include "image/detection/is_plausible_quad.h"
#include "image/geometry/default_rectangle.h"
#include "image/geometry/fit_display_size.h"
#include "image/geometry/full_screen_size.h"
#include "image/geometry/projection_corners.h"
#include "image/geometry/warp_to_quad.h"
#include "image/window_model/image_window_layout.h"
#include "image/window_model/projection_adjuster.h"
