#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
# The projector screenshot on a real X server: one Xvfb screen split into two
# RandR monitors, a 1024 x 768 primary and a 576 x 432 projector to its right,
# each with a root background of its own colour, then the test program.
# Usage: screen_grab_xvfb.sh SCREEN_GRAB_TEST [gtest arguments...]
# Exit 77 (skipped) when Xvfb or the X tools are missing.
set -euo pipefail
test_program=$1
shift

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xrandr convert display

begin_work
diagnose() {
  cat "$work/xvfb.log"
}
start_xvfb "$work" 1600x768

# Monitors as a desktop with two outputs shows them to its clients.
xrandr --setmonitor R57-A 1024/270x768/203+0+0 screen >/dev/null
xrandr --setmonitor R57-B 576/152x432/114+1024+0 none >/dev/null

# The first monitor red, the second blue with a green top-left and a yellow
# bottom-right corner (4 x 4 each), the rest of the screen grey.
convert -size 1600x768 xc:'rgb(128,128,128)' \
  -fill 'rgb(200,40,40)' -draw 'rectangle 0,0 1023,767' \
  -fill 'rgb(40,60,200)' -draw 'rectangle 1024,0 1599,431' \
  -fill 'rgb(0,255,0)' -draw 'rectangle 1024,0 1027,3' \
  -fill 'rgb(255,255,0)' -draw 'rectangle 1596,428 1599,431' \
  "$work/root.png"
# display exits non-zero after setting the root background; the test reads
# the pixels back anyway.
display -window root "$work/root.png" || true

mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=xcb R57_SCREENSHOT_BACKEND=x11
unset WAYLAND_DISPLAY
"$test_program" "$@"
