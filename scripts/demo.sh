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
"$dir/tools/boardsim/boardsim" --address "$address" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT

# Wait until the board takes commands (its scan is generated first).
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/$address/60000") 2>/dev/null; then
    break
  fi
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "boardsim did not start" >&2
    exit 1
  fi
  sleep 0.1
done

out=${1:-"$root/capture.png"}
"$dir/cli/r57cli" model --board "$address"
"$dir/cli/r57cli" capture --board "$address" -o "$out"
echo "Image written to $out"
