#!/usr/bin/env bash
# The Debian package on this machine: builds it (scripts/package.sh), installs
# it with apt-get, runs the installed programs (r57software on Xvfb, where its
# help button must reach the installed guide), reads the man pages, removes
# the package and checks that none of its files is left.
# Installs and removes system-wide as root: not part of the ctest run.
# Usage: tests/package/deb_install_test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ $(id -u) -eq 0 ]] || { echo "run as root: the package is installed system-wide"; exit 1; }
if dpkg-query -W -f='${Status}' r57software 2>/dev/null | grep -q "install ok installed"; then
  echo "r57software is installed already; remove it first"
  exit 1
fi

"$root/scripts/package.sh"
deb=$(ls "${R57_PACKAGE_DIR:-$root/build-package}"/r57software_*.deb)

# The Xvfb helpers; this script's own fail() below counts instead of ending.
. "$root/tests/app/shell/xvfb_lib.sh"
work=$(mktemp -d)
installed=0
cleanup() {
  stop_children
  stop_xvfb
  # A run that stopped half-way leaves the machine as it found it.
  if ((installed)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq r57software >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libpng16-16 libhpdf; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib (computed from the binaries)"
done

# Recommends left out: the test adds nothing to the machine but the package.
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
dpkg -L r57software >"$work/files"

for program in r57software r57cli boardsim; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program not on the PATH as /usr/bin"
done
/usr/bin/r57cli --help >/dev/null || fail "installed r57cli --help"
/usr/bin/boardsim --help >/dev/null || fail "installed boardsim --help"
libraries=$(ldd /usr/bin/r57cli)
# /lib is /usr/lib on a merged-/usr system; the loader's cache may name either.
[[ $libraries =~ libboardlink\.so\.[0-9]+\ =\>\ (/usr)?/lib/ ]] ||
  fail "r57cli does not load the installed libboardlink"
# r57cli's Qt module: in the package's private folder, and what the
# installed r57cli prints through (with no print system to ask, the module's
# "Printer Error"); r57cli itself loads no Qt.
grep -q '^/usr/lib/.*/r57software/libr57cli-qt\.so$' "$work/files" ||
  fail "the package lacks r57cli's Qt module"
[[ $libraries != *libQt* ]] || fail "installed r57cli needs Qt"
/usr/bin/boardsim --write-scan "$work/scan.png" --scan-size 64x64 >/dev/null
printed=$(CUPS_SERVER=/nonexistent/r57/cups.sock QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work \
  /usr/bin/r57cli print "$work/scan.png" 2>&1) || true
[[ $printed == *"Printer Error"* ]] || fail "installed r57cli print: $printed"
for page in r57software r57cli boardsim; do
  file=$(man -w "$page") || { fail "man does not find $page"; continue; }
  grep -qx "$file" "$work/files" || fail "man found $file, not the package's page"
  MANWIDTH=100 man -l "$file" >"$work/$page.txt" 2>&1 || fail "man -l $file"
  grep -q -- "--help" "$work/$page.txt" || fail "man page of $page lacks its options"
done

# The program from its installed path on Xvfb. A stand-in for xdg-open notes
# what the help button hands to the desktop.
require_tools Xvfb xwininfo xdotool
start_xvfb "$work" 1280x800
mkdir -p "$work/bin" "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH=$work/bin:$PATH XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0 \
  start_child "$work/app.log" r57software
app=$child_pid
if wait_for 30 "the installed r57software's main window at 1006,40" main_window_at 1006 40; then
  grep -Eq " (/usr)?/lib/.*/libboardlink\.so" "/proc/$app/maps" || fail "r57software did not load libboardlink"
  # The help button: 16 x 16 at (157, 3) in the main window.
  xdotool mousemove $((1006 + 157 + 8)) $((40 + 3 + 8)) click 1
  if wait_for 10 "the help button to hand a page to xdg-open" test -s "$work/opened"; then
    grep -qx "file:///usr/share/r57software/help/index.html" "$work/opened" ||
      fail "help button opened '$(cat "$work/opened")', not the installed guide"
  fi
else
  sed 's/^/  app: /' "$work/app.log" | tail -20
fi
stop_children

DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq r57software >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
installed=0
status=$(dpkg-query -W -f='${Status}' r57software 2>/dev/null || true)
[[ -z $status || $status == *not-installed ]] || fail "dpkg still has r57software: $status"
# Every file of the package is gone; a folder may stay only when another
# package owns it too.
while read -r path; do
  [[ -e $path || -L $path ]] || continue
  if [[ -d $path && ! -L $path ]]; then
    dpkg -S "$path" >/dev/null 2>&1 || fail "folder $path left behind"
  else
    fail "$path left behind"
  fi
done <"$work/files"

((failures == 0)) || exit 1
echo "package installed, run and removed cleanly: $(basename "$deb")"
