#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
# End to end on a real X server, with a session bus of the test's own and
# the simulated board in a network namespace of its own: the program
# captures when asked from outside its main window. `r57software --capture`
# starts it and captures; a second start with --capture hands the capture to
# it and ends at once; the bus's Capture() does the same and every capture
# ends in one CaptureFinished naming the saved file (or CaptureFailed with
# the message shown). The shortcut in every program (Ctrl+Alt+S, on in the
# options) captures with none of the program's windows on the screen. What
# cannot be taken now (a capture runs, a dialog is
# open) is turned away with the Busy error, and a call with wrong arguments
# changes nothing. Last, the package's activation file starts the program
# for a call when none runs.
# Usage: remote_capture_xvfb.sh R57SOFTWARE BOARDSIM SERVICE_FILE
# Exit 77 (skipped) when Xvfb, the X or bus tools or the namespace are missing.
set -euo pipefail
program=$1
boardsim=$2
service=$3

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xsetroot xdotool import convert unshare ip dbus-daemon dbus-monitor gdbus \
  pgrep python3
enter_netns "$0" "$@"

begin_work
diagnose() {
  xwininfo -root -tree 2>/dev/null | grep -E '"(DARO|Preview|R-57|Setup|[A-Z][a-z]+ .*progress)' |
    sed 's/^/  window: /'
  [[ -z ${R57_E2E_DEBUG_SHOT:-} ]] || import -window root "$R57_E2E_DEBUG_SHOT"
  local log
  for log in app second bus signals; do
    [[ -f $work/$log.log ]] && sed "s/^/  $log: /" "$work/$log.log" | tail -15
  done
  return 0
}

start_xvfb "$work" 1280x800
# The projector screen: a grab that comes back all black counts as failed.
xsetroot -solid '#6f8296'

# The bus name, interface and object path all come from the application id.
id=$(sed -n 's/^Name=//p' "$service")
[[ -n $id ]] || fail "$service names no service"
iface=$id
object=/${id//.//}

data=$work/data/"DARO Glyphboard"/R57_Software
mkdir -p "$data" "$work/runtime" "$work/saved" "$work/services"
chmod 700 "$work/runtime"
printf '[General]\nConnectMethod=2\nBoardIP=127.0.0.2\nEditPortNum=60001\n' >"$data/R57Software.ini"
# Saved automatically: each capture is told by its file, and none is left
# unsaved to ask about before the next.
# The shortcut in every program is on, with its default keys.
printf '[AutoSave]\nSaveEveryCapture=1\nFolder=%s\nType=png\n[Shortcut]\nCaptureOn=1\n' \
  "$work/saved" >"$data/R57Software.options"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0

# The package's activation file, starting this build's program. The bus
# starts it with the bus's own environment: the display and folders above.
sed "s|^Exec=.*|Exec=$program|" "$service" >"$work/services/$id.service"
write_bus_config "$work/session.conf" "$work/bus" "$work/services"
start_child "$work/bus.log" dbus-daemon --nofork --config-file="$work/session.conf"
wait_for 10 "the session bus" test -S "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
start_child "$work/signals.log" dbus-monitor --session "type='signal',interface='$iface'"
# The monitor is in place once it has seen the bus's own greeting.
wait_for 10 "the signal monitor" grep -q NameAcquired "$work/signals.log"

start_child "$work/sim.log" "$boardsim" --address 127.0.0.2 --capture-time 2
board=$child_pid
wait_for 10 "the simulated board on 127.0.0.2:60000" answers 127.0.0.2 60000

call() { # METHOD [ARGS...] -> the reply or the error in $reply; fails as gdbus does
  reply=$(gdbus call --session --dest "$id" --object-path "$object" --method "$iface.$1" \
    "${@:2}" 2>&1)
}
signals() { # NAME -> how many the monitor saw
  grep -c "member=$1\$" "$work/signals.log" || true
}
signalled() { # NAME COUNT: at least COUNT of them -> seen
  seen="$(signals "$1") $1"
  (($(signals "$1") >= $2))
}
last_argument() { # NAME -> the string argument of the last one
  grep -A1 "member=$1\$" "$work/signals.log" | sed -n 's/^ *string "\(.*\)"$/\1/p' | tail -n1
}
programs() { # how many r57software processes of this test's session run
  local pid n=0
  for pid in $(pgrep -x r57software || true); do
    grep -qz "^XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR\$" "/proc/$pid/environ" 2>/dev/null && n=$((n + 1))
  done
  echo "$n"
}
progress_shown() {
  [[ -n $(xdotool search --onlyvisible --name 'in progress' 2>/dev/null | head -n1) ]]
}
no_programs() {
  [[ $(programs) == 0 ]]
}
# check_finished COUNT WHAT: the COUNTth CaptureFinished came, no failure
# since the last, and it names the saved capture, which the image window
# shows.
failures=0
check_finished() {
  wait_for 60 "$2: CaptureFinished" signalled CaptureFinished "$1"
  (($(signals CaptureFinished) == $1)) || fail "$2: $(signals CaptureFinished) CaptureFinished, not $1"
  (($(signals CaptureFailed) == failures)) || fail "$2: CaptureFailed $(last_argument CaptureFailed)"
  local file
  file=$(last_argument CaptureFinished)
  [[ $file == "$work/saved/"*.PNG && -s $file ]] || fail "$2: CaptureFinished names '$file'"
  (($(find "$work/saved" -name '*.PNG' | wc -l) == $1)) || fail "$2: not $1 saved captures"
  wait_for 10 "$2: the image window" shown Preview
  echo "$2: CaptureFinished $(basename "$file"), shown in the image window"
}

# Not running yet: --capture starts the program, which captures once it
# has started up.
start_child "$work/app.log" "$program" --capture
app=$child_pid
check_finished 1 "the first start with --capture"

# Running: a second start hands its capture over and ends at once, leaving
# one program.
started=${EPOCHREALTIME//[!0-9]/}
status=0
timeout 20 "$program" --capture >"$work/second.log" 2>&1 || status=$?
took=$(((${EPOCHREALTIME//[!0-9]/} - started) / 1000))
((status == 0)) || fail "a second start with --capture ended with $status: $(cat "$work/second.log")"
((took < 5000)) || fail "a second start with --capture took $took ms"
[[ $(programs) == 1 ]] || fail "$(programs) programs run after a second start"
echo "a second start with --capture ended with 0 after $took ms; one program runs"
# While that capture runs, nothing else is taken.
wait_for 20 "the handed-over capture's progress dialog" progress_shown
call Capture && fail "Capture() during a capture answered $reply"
[[ $reply == *"$iface.Error.Busy: A capture is running"* ]] || fail "Capture() during a capture: $reply"
status=0
timeout 20 "$program" --feed >"$work/third.log" 2>&1 || status=$?
((status == 1)) || fail "a second start with --feed during a capture ended with $status"
grep -q "A capture is running" "$work/third.log" || fail "--feed during a capture said: $(cat "$work/third.log")"
echo "during a capture: $reply; --feed: $(head -n1 "$work/third.log")"
check_finished 2 "the capture from a second start"

# Wrong arguments are refused and start nothing: the right call after them
# is taken, not turned away as busy.
call Capture 1 && fail "Capture(1) answered $reply"
[[ $reply == *"org.freedesktop.DBus.Error."* ]] || fail "Capture(1): $reply"
echo "Capture(1): ${reply##*Error: }"
call Capture || fail "Capture() after the wrong call: $reply"
check_finished 3 "Capture() on the bus"

# The shortcut with none of the program's windows on the screen (Xvfb runs
# no window manager to minimise them; it would unmap them as here).
for preview in $(xdotool search --onlyvisible --name "^Preview" 2>/dev/null); do
  close_window "$preview"
done
wait_for 10 "the image window to close" not shown Preview
main_id=$(xdotool search --onlyvisible --name '^DARO R-57 Software$' | head -n1)
xdotool windowunmap --sync "$main_id"
[[ -z $(xdotool search --onlyvisible --name 'R-57|Preview' 2>/dev/null) ]] ||
  fail "a window of the program is still on the screen"
xdotool key ctrl+alt+s
check_finished 4 "Ctrl+Alt+S with the main window unmapped"
xdotool windowmap --sync "$main_id"

# A dialog waiting for the user turns a capture away, naming it.
call ShowSettings || fail "ShowSettings(): $reply"
wait_for 10 "the settings dialog from ShowSettings()" focused Setup
call Capture && fail "Capture() with the settings open answered $reply"
[[ $reply == *"$iface.Error.Busy: The window \"Setup\" is open; close it first"* ]] ||
  fail "Capture() with the settings open: $reply"
echo "with the settings open: ${reply##*Error: }"
xdotool key Escape
wait_for 10 "the settings dialog to close" not shown Setup

# No board: the capture fails with the message the program shows.
kill "$board"
wait "$board" 2>/dev/null || true
call Capture || fail "Capture() without a board: $reply"
wait_for 60 "the message about the missing board" focused "R-57 Software"
xdotool key Return
wait_for 20 "CaptureFailed" signalled CaptureFailed 1
failures=1
failed=$(last_argument CaptureFailed)
[[ -n $failed ]] || fail "CaptureFailed without a text"
(($(signals CaptureFinished) == 4)) || fail "a failed capture sent CaptureFinished"
echo "without a board: CaptureFailed \"$failed\""

# Quit() closes the program; its name goes with it.
call Quit || fail "Quit(): $reply"
wait_for 20 "the program to end after Quit()" ended "$app"
wait "$app" 2>/dev/null || true

# Nothing runs: the activation file starts the program for the first call,
# which is answered once the program has started up and captured.
start_child "$work/sim.log" "$boardsim" --address 127.0.0.2 --capture-time 2
wait_for 10 "the simulated board again" answers 127.0.0.2 60000
[[ $(programs) == 0 ]] || fail "a program still runs"
call Capture || fail "Capture() with no program running: $reply"
[[ $(programs) == 1 ]] || fail "$(programs) programs after the bus started one"
check_finished 5 "Capture() that started the program"
call Quit || fail "Quit() of the started program: $reply"
wait_for 20 "the started program to end" no_programs
exit 0
