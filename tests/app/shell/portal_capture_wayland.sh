#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
# End to end in a real Wayland session (wayland_lib.sh): the program runs
# through XWayland and takes the projector screenshot from the desktop
# portal, against the simulated board. First without the portal's
# screenshot backend: r57cli says why and ends with 4; `r57software
# --capture` starts the program, which shows "Obtaining annotated image
# failed.", says why on its terminal, captures nothing and shows its main
# window again. With the backend installed but not running the portal
# refuses, and r57cli says so. Then with xdg-desktop-portal-wlr: the
# program's marks stand at the output's corners, a click on its scan button
# captures, and the saved capture shows the output's colour inside the
# detected area; r57cli does the same.
# Usage: portal_capture_wayland.sh R57SOFTWARE BOARDSIM R57CLI
# Exit 77 (skipped), naming why, when the session cannot run here.
set -euo pipefail
program=$1
boardsim=$2
r57cli=$3

here=$(dirname "$0")
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# shellcheck source=wayland_lib.sh
. "$here/wayland_lib.sh"
require_tools xwininfo xdotool convert identify ip dbus-monitor
require_session_tools
enter_session_namespaces "$0" "$@"

begin_work
diagnose() {
  as_user xwininfo -root -tree 2>/dev/null | grep -E '"(DARO|Preview|R-57|Marker)' | sed 's/^/  window: /'
  # R57_E2E_DEBUG_SHOT=FILE (outside /tmp, which is the session's own) keeps
  # the output's last picture.
  [[ -z ${R57_E2E_DEBUG_SHOT:-} ]] || cp "$session/out/screen.png" "$R57_E2E_DEBUG_SHOT" || true
  local log
  for log in app cli sway portal portal-wlr sim signals; do
    [[ -f $work/$log.log ]] && sed "s/^/  $log: /" "$work/$log.log" | tail -12
  done
  return 0
}

# The output's colour, which each screenshot must bring into the capture.
background='#3c78b4'
choose_session_user "$program"
start_session "$work" "$background"
user_can_run "$program" "$r57cli" || {
  echo "skipped: user $(id -un "$session_user") cannot run $program and $r57cli (a folder on the way is closed to it)"
  exit 77
}
echo "session: $WAYLAND_DISPLAY with XWayland on $DISPLAY, user $(id -un "$session_user")"

board=127.0.0.140
start_child "$work/sim.log" "$boardsim" --address "$board" --model R-57S --monitor 1920x1080 \
  --scan-size 2400x1800 --mark-colour white --capture-time 1
wait_for 10 "the simulated board on $board:60000" answers "$board" 60000

data=$session/data/"DARO Glyphboard"/R57_Software
saved=$session/saved
mkdir -p "$data" "$saved" "$session/out"
printf '[General]\nConnectMethod=2\nBoardIP=%s\nEditPortNum=60001\n' "$board" >"$data/R57Software.ini"
# Saved automatically: each capture is a file to read the pixels of.
printf '[AutoSave]\nSaveEveryCapture=1\nFolder=%s\nType=png\n' "$saved" >"$data/R57Software.options"
chown -R "$session_user:$session_group" "$session"

# mean_at PICTURE X Y -> r,g,b averaged over 9 x 9 pixels
mean_at() {
  convert "$1" -crop "9x9+$(($2 - 4))+$(($3 - 4))" +repage -scale 1x1 \
    -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:
}
# near R,G,B R,G,B: each channel within 24.
near() {
  local a b i
  IFS=, read -r -a a <<<"$1"
  IFS=, read -r -a b <<<"$2"
  for i in 0 1 2; do
    ((a[i] - b[i] <= 24 && b[i] - a[i] <= 24)) || return 1
  done
}
expected=$((16#${background:1:2})),$((16#${background:3:2})),$((16#${background:5:2}))
# check_capture FILE WHAT: a 2400 x 1800 capture with the output's colour
# inside the area the board projects the 1920 x 1080 output on (120, 290,
# 2160 x 1220 in the scan), away from the handwriting, and white paper
# outside it.
check_capture() {
  local size inside outside spot
  size=$(identify -format %wx%h "$1")
  [[ $size == 2400x1800 ]] || fail "$2: $size, not 2400x1800"
  for spot in "1200 1400" "400 500" "2000 1300"; do
    # shellcheck disable=SC2086 # two numbers
    inside=$(mean_at "$1" $spot)
    near "$inside" "$expected" || fail "$2: $inside at $spot inside the area, not the output's $expected"
  done
  outside=$(mean_at "$1" 60 1760)
  [[ $outside == 255,255,255 ]] || fail "$2: $outside outside the area, not white"
  echo "$2: the output's colour $inside inside the area, white outside"
}
# XWayland lets only the session's user in.
xdo() {
  as_user xdotool "$@"
}
main_window() { # the 210 x 82 main window is viewable on XWayland
  [[ -n $(xdo search --onlyvisible --name '^DARO R-57 Software$' 2>/dev/null | head -n1) ]]
}
message_box() { # the program's message box is viewable
  [[ -n $(xdo search --onlyvisible --name '^R-57 Software$' 2>/dev/null | head -n1) ]]
}
message_focused() { # the program's message box has the keyboard focus
  local focus id
  focus=$(xdo getwindowfocus 2>/dev/null) || return 1
  for id in $(xdo search --onlyvisible --name '^R-57 Software$' 2>/dev/null); do
    [[ $id == "$focus" ]] && return 0
  done
  seen="focus on window $focus"
  return 1
}
captures() { # how many captures were saved
  find "$saved" -name '*.PNG' | wc -l
}
captures_saved() { # COUNT: that many captures were saved
  seen="$(captures) saved"
  (($(captures) == $1))
}

# --- The portal without a screenshot backend: the session as a desktop
# without xdg-desktop-portal-wlr has it.
start_portal "$work" gtk gtk
portal_offers org.freedesktop.portal.Screenshot && fail "the portal offers a screenshot without its backend"

status=0
as_user "$r57cli" capture --board "$board" -o "$session/out/none.png" --no-album \
  >"$work/cli.log" 2>&1 || status=$?
((status == 4)) || fail "r57cli capture without a screenshot backend ended with $status: $(cat "$work/cli.log")"
grep -q 'could not be grabbed: no desktop portal offers a screenshot' "$work/cli.log" ||
  fail "r57cli did not say why: $(cat "$work/cli.log")"
[[ ! -e $session/out/none.png ]] || fail "r57cli wrote a capture without a screenshot"
echo "r57cli without a screenshot backend: $status, $(grep -m1 'could not be grabbed' "$work/cli.log")"

# The program's signals tell each capture's end with the message it showed.
start_user_child "$work/signals.log" dbus-monitor --session \
  "type='signal',interface='com.daroglyphboard.r57software'"
wait_for 10 "the signal monitor" grep -q NameAcquired "$work/signals.log"
# Not running yet: --capture starts the program, which captures once it has
# started up.
start_user_child "$work/app.log" BOARDLINK_TRACE=0 "$program" --capture
app=$child_pid
wait_for 40 "the message that the capture failed" message_focused
grep -q 'the projector screenshot failed: no desktop portal offers a screenshot' "$work/app.log" ||
  fail "the program did not say why on its terminal"
xdo key Return
wait_for 10 "the message box to close" not message_box
wait_for 10 "CaptureFailed" grep -q 'member=CaptureFailed$' "$work/signals.log"
failed=$(grep -A1 'member=CaptureFailed$' "$work/signals.log" | sed -n 's/^ *string "\(.*\)"$/\1/p')
[[ $failed == "Obtaining annotated image failed." ]] || fail "CaptureFailed \"$failed\""
wait_for 10 "the main window back" main_window
(($(captures) == 0)) || fail "a capture was saved without a screenshot"
echo "the program without a screenshot backend: \"$failed\", the reason on its terminal, nothing captured"

# --- The backend installed but not running (it ended, or never started):
# the portal offers the screenshot and then refuses it.
stop_portal
start_portal "$work" "wlr gtk" gtk
status=0
as_user "$r57cli" capture --board "$board" -o "$session/out/none.png" --no-album \
  >"$work/cli.log" 2>&1 || status=$?
((status == 4)) || fail "r57cli capture with the backend not running ended with $status: $(cat "$work/cli.log")"
grep -q 'could not be grabbed: the desktop portal refused the screenshot (response 2' "$work/cli.log" ||
  fail "r57cli did not say why: $(cat "$work/cli.log")"
[[ ! -e $session/out/none.png ]] || fail "r57cli wrote a capture without a screenshot"
echo "r57cli with the backend not running: $status, $(grep -m1 'could not be grabbed' "$work/cli.log")"

# --- The portal with xdg-desktop-portal-wlr, which takes the screenshot
# without asking.
stop_portal
start_portal "$work" "wlr gtk" wlr gtk
wait_for 10 "the portal's Screenshot interface" portal_offers org.freedesktop.portal.Screenshot

# The four marks as the Wayland output shows them: each mark window touches
# a side edge of the output, the top and bottom ones equally far from their
# edges, and the white ring (the default colour) fills part of each window's square there.
marks_at_corners() {
  local marks mark w h x y ring found=0 top="" bottom=""
  marks=$(as_user xwininfo -root -tree 2>/dev/null | grep '"Marker"' |
    grep -o ' [0-9]*x[0-9]*+[0-9]*+[0-9]* ' || true)
  as_user grim "$session/out/screen.png" || return 1
  for mark in $marks; do
    IFS='x+' read -r w h x y <<<"$mark"
    seen="mark $mark"
    ((x == 0 || x + w == 1920)) || return 1
    if ((y < 540)); then top+=" $y"; else bottom+=" $((1080 - y - h))"; fi
    ring=$(convert "$session/out/screen.png" -crop "$mark" +repage \
      -fx '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0' -format '%[fx:int(1000*mean)]' info:)
    seen="mark $mark with $ring per mille of it white"
    ((ring > 100)) || return 1
    found=$((found + 1))
  done
  seen="$found marks, from the top edge:$top, from the bottom:$bottom"
  ((found == 4)) && [[ $top == "$bottom" && $top == " ${top##* } ${top##* }" ]]
}
wait_for 10 "the marks at the output's corners" marks_at_corners
echo "the marks stand at the output's corners"

# The scan button (40 x 40 at 4, 23 of the main window), clicked on XWayland.
read -r mx my < <(as_user xwininfo -root -tree | grep '"DARO R-57 Software": ("r57software"' |
  grep -o ' 210x82+[0-9]*+[0-9]*' | head -n1 | tr '+' ' ' | cut -d' ' -f3,4)
[[ -n ${my:-} ]] || fail "no main window to click"
xdo mousemove $((mx + 4 + 20)) $((my + 23 + 20)) click 1
wait_for 60 "the saved capture" captures_saved 1
check_capture "$(find "$saved" -name '*.PNG' | head -n1)" "the program's capture"
wait_for 10 "the main window back" main_window
wait_for 10 "the marks back at the output's corners" marks_at_corners

# r57cli with the program ended, so that the output shows its colour alone.
as_user gdbus call --session --dest com.daroglyphboard.r57software \
  --object-path /com/daroglyphboard/r57software --method com.daroglyphboard.r57software.Quit \
  >/dev/null || fail "the program's Quit() on the bus"
wait_for 20 "the program to end" ended "$app"
status=0
as_user "$r57cli" capture --board "$board" -o "$session/out/cli.png" --no-album \
  >"$work/cli.log" 2>&1 || status=$?
((status == 0)) || fail "r57cli capture ended with $status: $(cat "$work/cli.log")"
check_capture "$session/out/cli.png" "r57cli's capture"
# Both pictures came through the portal, not from XWayland's screen.
requests=$(grep -c 'Handle Screenshot' "$work/portal.log" || true)
((requests == 2)) || fail "the portal was asked for $requests screenshots, not 2"
exit 0
