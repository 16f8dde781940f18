#!/usr/bin/env bash
# Installs, builds, starts a simulated board on 127.0.0.2 and fetches one
# capture from it with r57cli.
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
"$dir/cli/r57cli" capture --board "$address" -o "$out"
echo "Image written to $out"
