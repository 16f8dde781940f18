#!/usr/bin/env bash
# r57cli's Qt module: r57cli loads Qt only to grab the display or print.
# Without a loadable module those two fail with the module's file and the
# loader's reason, and the other commands work; with it, a capture over the
# simulated board's USB drive grabs the screen of an Xvfb server.
# Usage: qt_module_test.sh R57CLI BOARDSIM PRIVATE_LIBDIR_FROM_BINDIR
# Exit 77 (skipped) when Xvfb or the X tools are missing.
set -euo pipefail
r57cli=$1
boardsim=$2
private_libdir=$3
module=$(dirname "$r57cli")/libr57cli-qt.so

. "$(dirname "$0")/../app/shell/xvfb_lib.sh"
require_tools Xvfb xrandr convert display readelf perl realpath xclip compare pgrep
begin_work
diagnose() {
  [[ -f $work/err ]] && sed 's/^/  r57cli: /' "$work/err" | tail -20
  [[ -f $work/boardsim.log ]] && sed 's/^/  boardsim: /' "$work/boardsim.log" | tail -20
}

mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0
# No print system to ask: printing fails at once, after Qt is loaded.
export CUPS_SERVER=/nonexistent/r57/cups.sock
unset DISPLAY WAYLAND_DISPLAY
"$boardsim" --write-scan "$work/board.png" --scan-size 640x480 >/dev/null
"$boardsim" --write-scan "$work/shot.png" --scan-size 320x240 >/dev/null

# Qt is neither needed by r57cli nor loaded by the commands that do not
# grab or print (capture with its screenshot below); print loads it (which
# shows that the check sees it).
readelf -d "$r57cli" | grep -q 'NEEDED.*libQt' && fail "r57cli needs Qt: $(readelf -d "$r57cli" | grep libQt)"
loads_qt() { # COMMAND...
  LD_DEBUG=libs "$@" >/dev/null 2>"$work/loader.log" || true
  grep -q 'calling init: .*libQt6Core' "$work/loader.log"
}
for line in "--version" "detect $work/board.png" \
  "compose $work/board.png $work/shot.png -o $work/composed.jpg"; do
  read -ra args <<<"$line"
  loads_qt "$r57cli" "${args[@]}" && fail "r57cli $line loads Qt"
done
loads_qt "$r57cli" print "$work/board.png" || fail "r57cli print loads no Qt"

# r57cli without a loadable module beside it (nor in an installed tree's
# place): each case's module file, and what the loader says.
mkdir -p "$work/alone/bin"
alone=$work/alone/bin/r57cli
cp "$r57cli" "$alone"
beside=$work/alone/bin/libr57cli-qt.so
installed=$(realpath -m "$work/alone/bin/$private_libdir/libr57cli-qt.so")
while IFS='|' read -r name make file reason; do
  rm -f "$beside"
  eval "$make"
  want="r57cli: the display grab and printing could not be loaded from $file: $reason"
  DISPLAY=:97 "$alone" capture --board 127.0.0.1 -o "$work/grabbed.png" >"$work/out" 2>"$work/err" &&
    status=0 || status=$?
  [[ $status -eq 4 ]] || fail "$name: capture ended with $status, not 4"
  grep -qF "$want" "$work/err" || fail "$name: capture did not say '$want'"
  "$alone" print "$work/board.png" >"$work/out" 2>"$work/err" && status=0 || status=$?
  [[ $status -eq 1 ]] || fail "$name: print ended with $status, not 1"
  grep -qF "$want" "$work/err" || fail "$name: print did not say '$want'"
  "$alone" compose "$work/board.png" "$work/shot.png" -o "$work/alone.jpg" >/dev/null 2>"$work/err" ||
    fail "$name: compose failed"
  [[ $("$alone" --version) == "$("$r57cli" --version)" ]] || fail "$name: --version"
done <<EOF
missing|:|$installed|cannot open shared object file
not a library|echo text >"$beside"|$beside|
without its entry|perl -pe 's/r57cli_qt_entries/r57cli_qt_entriez/g' "$module" >"$beside"|$beside|undefined symbol: r57cli_qt_entries
a Qt library missing|perl -pe 's/libQt6Gui\.so\.6/libQt6Guz.so.6/g' "$module" >"$beside"|$beside|libQt6Guz.so.6: cannot open shared object file
EOF
[[ ! -e $work/grabbed.png ]] || fail "a capture without its grab wrote an image"

# The live grab through the module: one red monitor on Xvfb, the board's
# USB drive a folder.
start_xvfb "$work" 1024x768
xrandr --setmonitor R57-A 1024/270x768/203+0+0 screen >/dev/null
convert -size 1024x768 xc:'rgb(200,40,40)' "$work/root.png"
# display exits non-zero after setting the root background.
display -window root "$work/root.png" || true
mkdir -p "$work/drive"
start_child "$work/boardsim.log" "$boardsim" --usb "R-57=$work/drive" --capture-time 1 \
  --scan-size 640x480
wait_for 10 "the simulated USB board" test -d "$work/drive/cmd"
export R57_SIMULATED_DRIVES="R-57=$work/drive"
# A capture given its screenshot needs no Qt, display or not.
loads_qt "$r57cli" capture --connect usb --screenshot "$work/shot.png" -o "$work/given.png" &&
  fail "capture --screenshot loads Qt"
[[ -s $work/given.png ]] || fail "capture --screenshot wrote no image"
QT_QPA_PLATFORM=xcb R57_SCREENSHOT_BACKEND=x11 \
  "$r57cli" capture --connect usb -o "$work/grabbed.png" --json >"$work/out" 2>"$work/err" ||
  fail "capture with the display grab: $(cat "$work/out")"
[[ -s $work/grabbed.png ]] || fail "capture with the display grab wrote no image"

# --copy: the composed image stays on the clipboard after r57cli ended, in
# r57cli's own holder (image/png and the saved file), until something else
# is copied; without the module xclip holds it.
holders() { pgrep -f "r57cli hold-clipboard" >/dev/null; }
clipboard() { xclip -selection clipboard -o "$@"; }
"$r57cli" capture --connect usb --screenshot "$work/shot.png" -o "$work/copied.png" --copy \
  --json >"$work/out" 2>"$work/err" || fail "capture --copy: $(cat "$work/out")"
grep -q '"copied": *true' "$work/out" || fail "capture --copy did not say it copied: $(cat "$work/out")"
holders || fail "no clipboard holder stayed after r57cli ended"
clipboard -t TARGETS | grep -qx 'image/png' || fail "the clipboard offers no image/png: $(clipboard -t TARGETS)"
clipboard -t text/uri-list | grep -qF "file://$work/copied.png" ||
  fail "the clipboard does not name the saved file: $(clipboard -t text/uri-list)"
clipboard -t image/png >"$work/pasted.png"
[[ $(compare -metric AE "$work/pasted.png" "$work/copied.png" null: 2>&1) == 0 ]] ||
  fail "the pasted image differs from the saved one"
echo other | xclip -selection clipboard
wait_for 10 "the holder to end once something else was copied" eval '! holders'

"$alone" capture --connect usb --screenshot "$work/shot.png" -o "$work/copied2.png" --copy \
  >"$work/out" 2>"$work/err" || fail "capture --copy without the module: $(cat "$work/err")"
clipboard -t image/png >"$work/pasted2.png"
[[ $(compare -metric AE "$work/pasted2.png" "$work/copied2.png" null: 2>&1) == 0 ]] ||
  fail "xclip holds another image than the saved one"
"$r57cli" compose "$work/board.png" "$work/shot.png" -o "$work/composed.png" --copy \
  >"$work/out" 2>"$work/err" || fail "compose --copy: $(cat "$work/err")"
clipboard -t image/png >"$work/pasted3.png"
[[ $(compare -metric AE "$work/pasted3.png" "$work/composed.png" null: 2>&1) == 0 ]] ||
  fail "compose --copy put another image on the clipboard than it wrote"
echo other | xclip -selection clipboard
wait_for 10 "the holder to end" eval '! holders'
# With -o - the file written is a staging file that goes: not offered.
"$r57cli" capture --connect usb --screenshot "$work/shot.png" -o - --type png --copy \
  >"$work/piped.png" 2>"$work/err" || fail "capture -o - --copy: $(cat "$work/err")"
clipboard -t TARGETS | grep -qx 'text/uri-list' && fail "-o - --copy offered its staging file"
clipboard -t image/png >"$work/pasted4.png"
[[ $(compare -metric AE "$work/pasted4.png" "$work/piped.png" null: 2>&1) == 0 ]] ||
  fail "-o - --copy put another image on the clipboard than it wrote"
echo other | xclip -selection clipboard
wait_for 10 "the holder to end" eval '! holders'
# On Wayland the image goes to wl-copy (a stand-in here that keeps what it got).
mkdir -p "$work/stub"
printf '#!/bin/sh\necho "$*" >"%s/wl-args"\ncat >"%s/wl-got"\n' "$work" "$work" >"$work/stub/wl-copy"
chmod +x "$work/stub/wl-copy"
WAYLAND_DISPLAY=wayland-r57 PATH="$work/stub:$PATH" "$r57cli" compose "$work/board.png" \
  "$work/shot.png" -o "$work/composed.png" --copy >"$work/out" 2>"$work/err" ||
  fail "compose --copy on Wayland: $(cat "$work/err")"
[[ $(cat "$work/wl-args") == "--type image/png" ]] || fail "wl-copy was asked: $(cat "$work/wl-args")"
[[ $(compare -metric AE "$work/wl-got" "$work/composed.png" null: 2>&1) == 0 ]] ||
  fail "wl-copy got another image than compose wrote"
env -u DISPLAY "$r57cli" capture --connect usb --screenshot "$work/shot.png" --no-album --copy \
  >"$work/out" 2>"$work/err" && status=0 || status=$?
[[ $status -eq 1 ]] || fail "capture --copy without a display ended with $status, not 1"
grep -q "no desktop session" "$work/err" || fail "no word of the missing display: $(cat "$work/err")"

echo "r57cli's Qt module checked"
