#!/usr/bin/env bash
# End to end on a real X server: the program starts, shows its main window
# and the four marks, a second start ends at once, and the settings dialog
# finds a simulated board. Runs in a network namespace of its own so that the
# board search's broadcast stays on the loopback interface.
# Usage: xvfb_e2e.sh R57SOFTWARE BOARDSIM BOARD_SEARCH_E2E [SCREENSHOT_DIR]
# (SCREENSHOT_DIR: where to write the pictures of docs/screenshots)
# Exit 77 (skipped) when Xvfb, the X tools or the namespace are missing.
set -euo pipefail
program=$1
boardsim=$2
board_search_test=$3
shots=${4:-}

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xprop xdotool import convert unshare ip
enter_netns "$0" "$@"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  windows | grep r57software | sed 's/^/  window: /'
  [[ -n ${R57_E2E_DEBUG_SHOT:-} ]] && import -window root "$R57_E2E_DEBUG_SHOT"
  [[ -f $work/app.log ]] && sed 's/^/  app: /' "$work/app.log" | tail -20
  exit 1
}

start_xvfb "$work" 1280x800
pids+=("$xvfb_pid")
command -v xsetroot >/dev/null && xsetroot -solid '#6f8296' || true

mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0

"$boardsim" --address 127.0.0.2 >"$work/sim.log" 2>&1 &
pids+=($!)

# A stand-in for xdg-open notes what the help button hands to the desktop.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH=$work/bin:$PATH "$program" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)

windows() { xwininfo -root -tree 2>/dev/null; }
wait_for() { # pattern count
  for _ in $(seq 300); do
    (($(windows | grep -c -- "$1") >= $2)) && return 0
    sleep 0.1
  done
  return 1
}
viewable() { # window name
  for _ in $(seq 300); do
    xwininfo -name "$1" 2>/dev/null | grep -q IsViewable && return 0
    sleep 0.1
  done
  return 1
}
hidden() { # window name
  for _ in $(seq 300); do
    xwininfo -name "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  return 1
}
# The second page's tab sits right of the first one's.
network_tab() { xdotool mousemove $((dx + 190)) $((dy + 12)) click 1; }
capture_tab() { xdotool mousemove $((dx + 60)) $((dy + 12)) click 1; }

# Main window 210 x 82 at 5 % from the top-right corner of 1280 x 800.
wait_for '"DARO R-57 Software": ("r57software" [^)]*)  210x82+1006+40' 1 ||
  fail "main window not shown at 1006,40"
# Four marks of 34 x 34, 17 pixels inside the top and bottom edges.
for place in 0+17 1246+17 1246+749 0+749; do
  wait_for "\"Marker\".*34x34+$place " 1 || fail "no mark at $place"
done
echo "main window and marks shown"

# The desktop's menu entry names the window's class, and the window carries
# the icon's sizes for task bars and window switchers.
main_window=$(xdotool search --onlyvisible --name '^DARO R-57 Software$' | head -n 1)
[[ $(xprop -id "$main_window" WM_CLASS) == *'= "r57software", '* ]] ||
  fail "main window's class is not r57software: $(xprop -id "$main_window" WM_CLASS)"
icon=$(xprop -len 1000000 -id "$main_window" _NET_WM_ICON)
for size in 16 32 48 256; do
  [[ $icon == *"Icon ($size x $size)"* ]] || fail "main window has no $size x $size icon"
done
echo "main window carries its class and icon"

# A second start ends at once with status 0 and leaves the first running.
status=0
timeout 20 "$program" >"$work/second.log" 2>&1 || status=$?
((status == 0)) || fail "second instance ended with $status"
kill -0 "$app" 2>/dev/null || fail "first instance gone"
(($(windows | grep -c '210x82+') == 1)) || fail "second instance showed a window"
echo "second instance ended with 0"

# Help and version are answered on the terminal: without a display, and also
# while an instance runs.
help=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help 2>&1) ||
  fail "--help ended with $?"
[[ $help == *"--open <BOARD>"* ]] || fail "--help printed: $help"
version=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1) ||
  fail "--version ended with $?"
[[ $version =~ ^"DARO R-57 Software "[0-9]+\.[0-9]+ ]] || fail "--version printed: $version"
echo "help and version on the terminal"

# The help button (16 x 16 at 157, 3) opens the guide the build put beside
# the program.
xdotool mousemove $((1006 + 157 + 8)) $((40 + 3 + 8)) click 1
for _ in $(seq 100); do [[ -s $work/opened ]] && break; sleep 0.1; done
guide="file://$(cd "$(dirname "$program")" && pwd -P)/help/index.html"
[[ $(cat "$work/opened" 2>/dev/null) == "$guide" ]] ||
  fail "help button opened '$(cat "$work/opened" 2>/dev/null)', not $guide"
echo "help button opened the guide"

if [[ -n $shots ]]; then
  mkdir -p "$shots"
  sleep 0.5
  import -window root "$work/root.png"
  convert "$work/root.png" -crop 250x122+986+20 +repage "$shots/main-window.png"
  convert "$work/root.png" -crop 1280x800+0+0 +repage -resize 50% "$shots/marks.png"
  convert "$work/root.png" -crop 80x80+1200+0 +repage -scale 400% "$shots/mark-closeup.png"
fi

# The settings dialog: its board search finds the simulated board.
xdotool mousemove 1006 40 mousemove $((1006 + 166 + 20)) $((40 + 23 + 20)) click 1
viewable Setup || fail "settings dialog not shown"
geometry=$(windows | grep '"Setup"' | head -n1 | grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' | head -n1)
size=$(echo "$geometry" | cut -d+ -f1)
dx=$(echo "$geometry" | cut -d+ -f2)
dy=$(echo "$geometry" | cut -d+ -f3)
if [[ -n $shots ]]; then
  sleep 0.5
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "$size"+"$dx"+"$dy" +repage "$shots/settings-capture.png"
fi
network_tab
sleep 0.5
# The list button of the English layout: 140 x 25 at 279, 267 on the page.
page=$(("${R57_TAB_BAR_HEIGHT:-28}"))
xdotool mousemove $((dx + 279 + 70)) $((dy + page + 267 + 12)) click 1
sleep 4
if [[ -n $shots ]]; then
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "$size"+"$dx"+"$dy" +repage "$shots/settings-network.png"
fi
echo "settings dialog searched the boards"

# Red marks: pick the second colour on the first page and press OK.
capture_tab
sleep 0.3
xdotool mousemove $((dx + 64 + 72 + 60)) $((dy + page + 252 + 40 + 10)) click 1
sleep 0.5
xdotool key Down Return
sleep 0.3
if [[ -n $shots ]]; then
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "$size"+"$dx"+"$dy" +repage "$shots/settings-capture.png"
fi
xdotool mousemove $((dx + 328 + 37)) $((dy + 380 + 8 + 12)) click 1
hidden Setup || fail "settings dialog still shown"
# The top-left mark at (0, 17), 34 wide, ring width 5: its ring two pixels
# below the top sits at (17, 19); the marks' inside shows the desktop.
for _ in $(seq 30); do
  import -window root "$work/root.png"
  ring=$(convert "$work/root.png" -format '%[pixel:p{17,19}]' info:)
  [[ $ring == "red" || $ring == "srgb(255,0,0)" ]] && break
  sleep 0.5
done
inside=$(convert "$work/root.png" -format '%[pixel:p{17,34}]' info:)
desktop=$(convert "$work/root.png" -format '%[pixel:p{640,400}]' info:)
[[ $ring == "red" || $ring == "srgb(255,0,0)" ]] || fail "mark ring is $ring, not red"
[[ $inside == "$desktop" ]] || fail "mark inside is $inside, not the desktop ($desktop)"
echo "marks turned red"
if [[ -n $shots ]]; then
  convert "$work/root.png" -resize 50% "$shots/marks-red.png"
fi

# A wrong address: the message comes, the dialog stays open.
xdotool mousemove $((1006 + 166 + 20)) $((40 + 23 + 20)) click 1
viewable Setup || fail "settings dialog not shown again"
sleep 0.5
network_tab
sleep 0.3
xdotool mousemove $((dx + 64 + 60)) $((dy + page + 320 + 10)) click 1 type '192.168.0.a'
xdotool mousemove $((dx + 328 + 37)) $((dy + 380 + 8 + 12)) click 1
viewable "R-57 Software" || fail "no message for the wrong address"
if [[ -n $shots ]]; then
  sleep 0.5
  import -window root "$work/root.png"
  box=$(windows | grep '"R-57 Software": ("r57software"' | head -n1 |
    grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' | head -n1)
  convert "$work/root.png" -crop "$box" +repage "$shots/message-address.png"
fi
xdotool key Return
hidden "R-57 Software" || fail "message stayed"
xwininfo -name Setup 2>/dev/null | grep -q 'IsViewable' || fail "settings dialog closed after the message"
xdotool key Escape
echo "wrong address refused"

# The dialog's list, read back: the search through the board library finds
# the simulated board on 127.0.0.2.
QT_QPA_PLATFORM=offscreen R57_E2E_BOARD=127.0.0.2 \
  "$board_search_test" >"$work/list.log" 2>&1 ||
  { sed 's/^/  test: /' "$work/list.log" | grep -v 'does not support' | tail -20; fail "board list"; }
grep -q '\[  PASSED  \] 1 test' "$work/list.log" || fail "board list test did not run"
echo "settings dialog lists the simulated board"
