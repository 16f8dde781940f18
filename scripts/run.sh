#!/usr/bin/env bash
# Installs what is needed, builds, starts a simulated board on 127.0.0.2 and
# runs the desktop program; the simulated board stops when the program ends.
# Usage: scripts/run.sh [arguments for r57software...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${R57_BUILD_DIR:-"$root/build"}
"$root/scripts/build.sh" "$dir"

# The program gets a data folder of its own in the build tree, set to reach
# the simulated board over the LAN; the user's own settings stay untouched.
export XDG_DATA_HOME="$dir/run-data"
data="$XDG_DATA_HOME/DARO Glyphboard/R57_Software"
if [[ ! -f $data/R57Software.ini ]]; then
  mkdir -p "$data"
  printf '[General]\nConnectMethod=2\nBoardIP=127.0.0.2\nEditPortNum=60001\n' >"$data/R57Software.ini"
fi

. "$root/scripts/boardsim-lib.sh"
# White marks, as the program shows them until another colour is chosen, on
# a board set up for a full-HD projector.
start_boardsim "$dir" 127.0.0.2 --mark-colour white --monitor 1920x1080
status=0
"$dir/app/shell/r57software" "$@" || status=$?
exit "$status"
