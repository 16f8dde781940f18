#!/usr/bin/env bash
# Installs, builds, starts a simulated board on 127.0.0.2 and fetches one
# capture from it with r57cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${R57_BUILD_DIR:-"$root/build"}
"$root/scripts/build.sh" "$dir"

"$dir/tools/boardsim/boardsim" --address 127.0.0.2 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
sleep 0.5
out=${1:-"$root/capture.png"}
"$dir/cli/r57cli" capture --board 127.0.0.2 -o "$out"
echo "Image written to $out"
