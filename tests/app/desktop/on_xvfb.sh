#!/usr/bin/env bash
# Runs a test program on an Xvfb display of its own, with the xcb platform.
# Usage: on_xvfb.sh TEST_PROGRAM [arguments...]
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
test_program=$1
shift

# shellcheck source=../shell/xvfb_lib.sh
. "$(dirname "$0")/../shell/xvfb_lib.sh"
require_tools Xvfb xdotool

begin_work
start_xvfb "$work" 640x480
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$test_program" "$@"
