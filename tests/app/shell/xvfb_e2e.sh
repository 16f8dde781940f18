#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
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

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xprop xdotool import convert unshare ip
enter_netns "$0" "$@"

begin_work
diagnose() {
  windows | grep r57software | sed 's/^/  window: /'
  [[ -z ${R57_E2E_DEBUG_SHOT:-} ]] || import -window root "$R57_E2E_DEBUG_SHOT"
  [[ ! -f $work/app.log ]] || sed 's/^/  app: /' "$work/app.log" | tail -20
}

start_xvfb "$work" 1280x800
if command -v xsetroot >/dev/null; then xsetroot -solid '#6f8296' || true; fi

mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0

start_child "$work/sim.log" "$boardsim" --address 127.0.0.2
wait_for 10 "the simulated board on 127.0.0.2:60000" answers 127.0.0.2 60000

# A stand-in for xdg-open notes what the help button hands to the desktop.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH=$work/bin:$PATH start_child "$work/app.log" "$program"
app=$child_pid

windows() { xwininfo -root -tree 2>/dev/null; }
# The second page's tab sits right of the first one's. Each switch waits
# for a spot of the page it shows (the list button's, the colour box's) to
# change.
network_tab() { switch_tab 190 "the network page" "140x25+$((dx + 279))+$((dy + page + 267))"; }
saving_tab() { switch_tab 285 "the saving page" "400x60+$((dx + 64))+$((dy + page + 10))"; }
capture_tab() { switch_tab 60 "the capture page" "209x20+$((dx + 64 + 72))+$((dy + page + 252 + 40))"; }
switch_tab() { # tab X, WHAT, spot
  local before
  before=$(region_sum "$3")
  xdotool mousemove $((dx + $1)) $((dy + 12)) click 1
  wait_for 10 "$2" changed "$3" "$before"
}
list_filled() { # the board list's first row shows text
  local row="340x16+$((dx + 64 + 6))+$((dy + page + 40 + 2))"
  [[ $(import -window root -crop "$row" +repage miff:- |
    convert - -format '%[fx:standard_deviation > 0.01 ? 1 : 0]' info:) == 1 ]]
}
colour_list() { # the pop-up list of the Setup dialog is viewable -> its geometry in popup
  local owner id
  owner=$(xdotool search --onlyvisible --name '^Setup$' | head -n1)
  [[ -n $owner ]] || return 1
  owner=$(printf '0x%x' "$owner")
  for id in $(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*'); do
    [[ $(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null) == *" $owner" ]] || continue
    popup=$(window_geometry "$id")
    [[ -n $popup ]] && return 0
  done
  return 1
}
clock_at() { # SECOND: the clock has reached it
  (($(date +%s) >= $1))
}
ring_red() { # the top-left mark's ring in a new root.png
  screenshot "$work/root.png"
  ring=$(convert "$work/root.png" -format '%[pixel:p{17,19}]' info:)
  seen=$ring
  [[ $ring == "red" || $ring == "srgb(255,0,0)" ]]
}

# Main window 210 x 82 at 5 % from the top-right corner of 1280 x 800.
wait_for 30 "the main window at 1006,40" \
  in_tree '"DARO R-57 Software": ("r57software" [^)]*)  210x82+1006+40'
# Four marks of 34 x 34, 17 pixels inside the top and bottom edges.
for place in 0+17 1246+17 1246+749 0+749; do
  wait_for 30 "the mark at $place" in_tree "\"Marker\".*34x34+$place "
done
echo "main window and marks shown"
# The program refuses a board search sooner than two seconds after its last
# board command, which its creation counts as; the end of the start-up (the
# device label written) comes after that.
wait_for 10 "the end of the start-up (the device label)" started_up 1006 40
started=$(date +%s)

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
wait_for 10 "the help button to hand a page to xdg-open" test -s "$work/opened"
guide="file://$(cd "$(dirname "$program")" && pwd -P)/help/index.html"
[[ $(cat "$work/opened" 2>/dev/null) == "$guide" ]] ||
  fail "help button opened '$(cat "$work/opened" 2>/dev/null)', not $guide"
echo "help button opened the guide"

if [[ -n $shots ]]; then
  mkdir -p "$shots"
  wait_settled 10 "the screen to be drawn" 1280x800+0+0
  screenshot "$work/root.png"
  convert "$work/root.png" -crop 250x122+986+20 +repage "$shots/main-window.png"
  convert "$work/root.png" -crop 1280x800+0+0 +repage -resize 50% "$shots/marks.png"
  convert "$work/root.png" -crop 80x80+1200+0 +repage -scale 400% "$shots/mark-closeup.png"
fi

# The settings dialog: its board search finds the simulated board.
xdotool mousemove 1006 40 mousemove $((1006 + 166 + 20)) $((40 + 23 + 20)) click 1
wait_for 10 "the settings dialog" focused Setup
shown Setup || fail "settings dialog not shown"
dialog=$geometry
size=$(echo "$dialog" | cut -d+ -f1)
dx=$(echo "$dialog" | cut -d+ -f2)
dy=$(echo "$dialog" | cut -d+ -f3)
if [[ -n $shots ]]; then
  wait_settled 10 "the settings dialog to be drawn" "$dialog"
  screenshot "$shots/settings-capture.png" "$dialog"
fi
# The list button of the English layout: 140 x 25 at 279, 267 on the page.
page=$(("${R57_TAB_BAR_HEIGHT:-28}"))
network_tab
wait_for 5 "two seconds since the start-up (the least time between board commands)" \
  clock_at $((started + 2))
xdotool mousemove $((dx + 279 + 70)) $((dy + page + 267 + 12)) click 1
wait_for 15 "the board search to fill the list" list_filled
if [[ -n $shots ]]; then
  wait_settled 10 "the settings dialog to be drawn" "$dialog"
  screenshot "$shots/settings-network.png" "$dialog"
fi
echo "settings dialog searched the boards"
if [[ -n $shots ]]; then
  saving_tab
  wait_settled 10 "the settings dialog to be drawn" "$dialog"
  screenshot "$shots/settings-saving.png" "$dialog"
fi

# Red marks: pick the second colour on the first page and press OK.
capture_tab
screenshot "$work/before.png"
xdotool mousemove $((dx + 64 + 72 + 60)) $((dy + page + 252 + 40 + 10)) click 1
# The list grabs the keys once shown; it is drawn after that.
wait_for 10 "the colour list" colour_list
wait_for 10 "the colour list to be drawn" drawn_over "$work/before.png" "$popup"
xdotool key Down Return
wait_for 10 "the colour list to close" not colour_list
if [[ -n $shots ]]; then
  wait_settled 10 "the settings dialog to be drawn" "$dialog"
  screenshot "$shots/settings-capture.png" "$dialog"
fi
xdotool mousemove $((dx + 328 + 37)) $((dy + 380 + 8 + 12)) click 1
wait_for 10 "the settings dialog to close" not shown Setup
# The top-left mark at (0, 17), 34 wide, ring width 5: its ring two pixels
# below the top sits at (17, 19); the marks' inside shows the desktop.
wait_for 15 "the mark ring to turn red" ring_red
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
wait_for 10 "the settings dialog again" focused Setup
network_tab
xdotool mousemove $((dx + 64 + 60)) $((dy + page + 320 + 10)) click 1 type '192.168.0.a'
xdotool mousemove $((dx + 328 + 37)) $((dy + 380 + 8 + 12)) click 1
wait_for 10 "the message about the wrong address" focused "R-57 Software"
if [[ -n $shots ]]; then
  shown "R-57 Software" || fail "the message went away"
  wait_settled 10 "the message to be drawn" "$geometry"
  screenshot "$shots/message-address.png" "$geometry"
fi
xdotool key Return
wait_for 10 "the message to close" not shown "R-57 Software"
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
