#!/usr/bin/env bash
# Installs, builds, starts a simulated board on 127.0.0.2 and fetches one
# composed capture from it with r57cli.
# Usage: scripts/demo.sh [OUTPUT.png]   (build folder: $R57_BUILD_DIR, default ./build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${R57_BUILD_DIR:-"$root/build"}
"$root/scripts/build.sh" "$dir"

address=127.0.0.2
. "$root/scripts/boardsim-lib.sh"
start_boardsim "$dir" "$address"

out=${1:-"$root/capture.png"}
"$dir/cli/r57cli" model --board "$address"
# Without a display the projector screenshot comes from a file; the simulated
# board's own generated scan stands in for one.
screen="$dir/demo-screen.png"
"$dir/tools/boardsim/boardsim" --write-scan "$screen" --scan-size 1024x768 --seed 2
"$dir/cli/r57cli" capture --connect network --board "$address" --screenshot "$screen" \
  -o "$out" --raw "${out%.*}-board.png"
echo "Composed image written to $out, the board's scan to ${out%.*}-board.png"
