#pragma once
// The board image operations, one per file, and their shared records.
// Conventions: board-image pixels, (x, y) = (column, row), (0, 0) top-left,
// y down; corner order top-left, top-right, bottom-right, bottom-left.
// Integer results of floating computations are truncated toward zero.
// Every function runs on the calling thread and keeps no state between calls;
// the image window's models (ImageWindowLayout, ProjectionAdjuster) hold that
// window's state and live on the GUI thread.
#include "image/compose_layers.h"
#include "image/compose_projection.h"
#include "image/default_rectangle.h"
#include "image/detect.h"
#include "image/fit_display_size.h"
#include "image/found_marks.h"
#include "image/full_screen_size.h"
#include "image/image_window_layout.h"
#include "image/is_plausible_quad.h"
#include "image/load_board_image.h"
#include "image/projection_adjuster.h"
#include "image/projection_corners.h"
#include "image/smooth_projection.h"
#include "image/strip_split.h"
#include "image/warp_to_quad.h"
#include "image/whiten_board_image.h"
