#!/usr/bin/env bash
# Installs what is needed, builds a release into build-package/ and makes the
# Debian package there (its dependencies taken from the binaries).
# Usage: scripts/package.sh      then: sudo apt-get install ./build-package/r57software_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${R57_PACKAGE_DIR:-"$root/build-package"}
# A folder that holds a Release build already (CI's) is reused as it is
# configured; a new one is configured without the tests.
tests=()
[[ -f $dir/CMakeCache.txt ]] || tests=(-DR57_BUILD_TESTS=OFF)
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "${tests[@]}"
rm -f "$dir"/r57software_*.deb
(cd "$dir" && cpack -G DEB)
ls "$dir"/r57software_*.deb
