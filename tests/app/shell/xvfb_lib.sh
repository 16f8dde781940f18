# shellcheck shell=bash
# Sourced by the end-to-end scripts that run the program on Xvfb: the
# processes they start, waits on what the screen, the windows or the disk
# show, and pictures of the screen.
#
# A wait never guesses how long something takes: wait_for polls a condition
# (a function or command that succeeds once the awaited thing is there) and
# fails the test, naming what it waited for, when the time runs out. A
# condition may leave in $seen what it saw, for that message.

# require_tools TOOL...: ends the script as skipped (77) when one is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
  done
}

# enter_netns "$0" "$@": runs the script again in a network namespace of its
# own with only loopback up, so that the board search's broadcasts stay on
# this machine; skipped (77) where no namespace can be made.
enter_netns() {
  if [[ -z "${R57_IN_NETNS:-}" ]]; then
    unshare -n true 2>/dev/null || { echo "skipped: cannot make a network namespace"; exit 77; }
    R57_IN_NETNS=1 exec unshare -n "$@"
  fi
  ip link set lo up
  ip route add default dev lo 2>/dev/null || true
}

# fail MESSAGE: ends the test; the script's diagnose(), when it has one,
# adds what it knows (logs, windows).
fail() {
  echo "FAIL: $*"
  if declare -F diagnose >/dev/null; then diagnose || true; fi
  exit 1
}

# begin_work: a fresh folder in $work. On exit the children and the X server
# are stopped, the script's finish() runs when it has one, and the folder goes.
begin_work() {
  work=$(mktemp -d)
  trap end_work EXIT
}
end_work() {
  stop_children
  stop_xvfb
  if declare -F finish >/dev/null; then finish || true; fi
  rm -rf "$work"
}

# write_bus_config FILE SOCKET [SERVICE_DIR]: the configuration of a session
# bus of the test's own, listening on SOCKET, that anyone may use and watch.
# It starts services only from SERVICE_DIR, when given: the machine's own (a
# portal, a notification daemon) would answer in place of the test's.
write_bus_config() {
  local servicedir=""
  [[ -z ${3:-} ]] || servicedir="  <servicedir>$3</servicedir>"
  cat >"$1" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$2</listen>
$servicedir
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

# start_child LOG COMMAND...: runs COMMAND in the background, its output in
# LOG; its process id goes to $child_pid. Variables set before the call
# (VAR=value start_child ...) reach COMMAND.
children=()
start_child() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  child_pid=$!
  children+=("$child_pid")
}

# stop_children: stops the children, the last started first.
stop_children() {
  local i
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do
    kill "${children[i]}" 2>/dev/null || true
    wait "${children[i]}" 2>/dev/null || true
  done
  children=()
}

# start_xvfb WORK_DIR WIDTHxHEIGHT: starts Xvfb on a free display, exports
# DISPLAY and leaves the server's process id in xvfb_pid.
start_xvfb() {
  local work=$1 size=$2
  exec 4>"$work/display"
  Xvfb -displayfd 4 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 4>&-
  wait_for 10 "Xvfb to name its display" test -s "$work/display"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

stop_xvfb() {
  [[ -n ${xvfb_pid:-} ]] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# wait_for SECONDS WHAT CONDITION...: runs CONDITION every 0.05 s until it
# succeeds; after SECONDS the test fails with "waited SECONDS s for WHAT".
# Returns 1 after a fail() that does not end the script.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local end=$((${EPOCHREALTIME//[!0-9]/} + seconds * 1000000))
  seen=""
  until "$@"; do
    if ((${EPOCHREALTIME//[!0-9]/} >= end)); then
      fail "waited $seconds s for $what${seen:+ (last seen: $seen)}"
      # shellcheck disable=SC2317 # reached where the script's fail() goes on
      return 1
    fi
    sleep 0.05
  done
}

# not CONDITION...: holds while CONDITION does not.
not() {
  ! "$@"
}

# ended PID: the process has ended.
ended() {
  ! kill -0 "$1" 2>/dev/null
}

# answers HOST PORT: something accepts TCP connections there.
answers() {
  (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null
}

# file_in DIR PATTERN: a file matching PATTERN is in DIR; its path goes to
# $found_file.
file_in() {
  found_file=$(find "$1" -name "$2" 2>/dev/null | head -n1)
  [[ -n $found_file ]]
}

# in_tree PATTERN [COUNT]: the window tree (mapped or not) has COUNT lines
# (1 unless given) matching the grep PATTERN.
in_tree() {
  (($(xwininfo -root -tree 2>/dev/null | grep -c -- "$1") >= ${2:-1}))
}

# window_geometry NAME|ID: WxH+X+Y of the window when it is viewable.
window_geometry() {
  local which=(-name "$1")
  [[ $1 =~ ^(0x[0-9a-f]+|[0-9]+)$ ]] && which=(-id "$1")
  xwininfo "${which[@]}" 2>/dev/null | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /IsViewable/ {v=1}
    END {if (v) printf "%sx%s+%s+%s\n", w, h, x, y}'
}

# shown NAME: the window NAME is viewable; its WxH+X+Y goes to $geometry.
shown() {
  geometry=$(window_geometry "$1")
  [[ -n $geometry ]]
}

# main_window_at X Y: the program's 210 x 82 main window is viewable there.
main_window_at() {
  local id
  for id in $(xdotool search --onlyvisible --name '^DARO R-57 Software$' 2>/dev/null); do
    [[ $(window_geometry "$id") == "210x82+$1+$2" ]] && return 0
  done
  return 1
}

# focused NAME: a viewable window NAME has the keyboard focus, so that keys
# sent now reach it.
focused() {
  local focus id
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [[ $id == "$focus" ]] && return 0
  done
  seen="focus on window $focus"
  return 1
}

# screenshot FILE [WxH+X+Y]: the screen, or that part of it.
screenshot() {
  if [[ -n ${2:-} ]]; then
    import -window root -crop "$2" +repage "$1"
  else
    import -window root "$1"
  fi
}

# pixel PICTURE X Y: r,g,b of that pixel.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# region_sum WxH+X+Y: a checksum of that part of the screen.
region_sum() {
  import -window root -crop "$1" +repage rgb:- | md5sum
}

# changed WxH+X+Y SUM: that part of the screen no longer has the checksum SUM.
changed() {
  [[ $(region_sum "$1") != "$2" ]]
}

# drawn_over PICTURE WxH+X+Y: that part of the screen differs from the
# picture, taken before a window came there: the window has been drawn.
drawn_over() {
  [[ $(region_sum "$2") != $(convert "$1" -crop "$2" +repage rgb:- | md5sum) ]]
}

# settled WxH+X+Y: that part of the screen looks as it did at the previous
# call; the pictures for the documentation wait for that. Start with
# settled_last= .
settled() {
  local now
  now=$(region_sum "$1")
  [[ $now == "${settled_last:-}" ]] && return 0
  settled_last=$now
  return 1
}

# wait_settled SECONDS WHAT WxH+X+Y: waits until that part of the screen
# stays as it is from one look to the next.
wait_settled() {
  settled_last=
  wait_for "$1" "$2" settled "$3"
}

# device_label PICTURE X Y: white pixels of the device label of the main
# window at X, Y in the picture.
device_label() {
  convert "$1" -crop "200x14+$(($2 + 5))+$(($3 + 67))" +repage \
    -fx '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:
}

# started_up X Y: the main window at X, Y has finished its start-up, which
# takes the connection settings and writes the device label: the label shows.
# Its white pixels go to $label; the screen's picture is in $work/started.png.
started_up() {
  screenshot "$work/started.png"
  label=$(device_label "$work/started.png" "$1" "$2")
  seen="$label white pixels in the device label"
  ((label > 0))
}

# close_window ID: asks the window to close as a window manager's close
# button does (a WM_DELETE_WINDOW message; Xvfb runs no window manager).
# Needs python3, which speaks to libX11 through ctypes.
close_window() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(Event)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("close_window: no display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1], 0)
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x11.XCloseDisplay(display)
EOF
}
