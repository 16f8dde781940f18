#!/usr/bin/env bash
# Installs what is needed, builds, starts a simulated board on 127.0.0.2 and
# runs the desktop program; the simulated board stops when the program ends.
# Usage: scripts/run.sh [arguments for r57software...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${R57_BUILD_DIR:-"$root/build"}
"$root/scripts/build.sh" "$dir"

. "$root/scripts/boardsim-lib.sh"
start_boardsim "$dir" 127.0.0.2
status=0
"$dir/app/shell/r57software" "$@" || status=$?
exit "$status"
