#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${R57_BUILD_DIR:-"$root/build"}
"$root/scripts/build.sh" "$dir" -DR57_WERROR=ON
# The soak run is long and has a CI step of its own; so has the Wayland
# session, which needs root.
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300 -LE 'soak|wayland'
