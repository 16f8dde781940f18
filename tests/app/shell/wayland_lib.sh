# shellcheck shell=bash
# Sourced after xvfb_lib.sh by the scripts that run the program in a real
# Wayland session: a headless sway with XWayland, a session bus, PipeWire and
# the desktop portal, all run as an unprivileged user (sway refuses root;
# choose_session_user says which).
#
# The script runs in namespaces of its own: network (the boards stay on this
# machine), mount (a private /tmp, where the portal's backend writes every
# screenshot under one fixed name and XWayland keeps its sockets) and process
# (whatever the session starts ends with the script, even when it is killed).

# The packages the session needs, for the skip message.
wayland_packages="sway swaybg xwayland grim pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk"
portal_libexec=/usr/libexec

# require_session_tools: ends the script as skipped (77), naming what is
# missing, unless the session can run here.
require_session_tools() {
  local tool missing=()
  for tool in sway swaybg Xwayland grim pipewire dbus-daemon gdbus setpriv unshare; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  for tool in xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk; do
    [[ -x $portal_libexec/$tool ]] || missing+=("$tool")
  done
  ((${#missing[@]} == 0)) ||
    { echo "skipped: ${missing[*]} missing (scripts/setup.sh installs $wayland_packages)"; exit 77; }
  [[ $(id -u) -eq 0 ]] ||
    { echo "skipped: the session runs in namespaces of its own as another user, which needs root"; exit 77; }
  id nobody >/dev/null 2>&1 || { echo "skipped: no user nobody"; exit 77; }
}

# enter_session_namespaces "$0" "$@": runs the script again in its own
# network, mount and process namespaces, with loopback up and an empty /tmp.
enter_session_namespaces() {
  if [[ -z "${R57_IN_SESSION_NS:-}" ]]; then
    unshare -n -m -p --fork true 2>/dev/null ||
      { echo "skipped: cannot make network, mount and process namespaces"; exit 77; }
    R57_IN_SESSION_NS=1 exec unshare -n -m -p --fork --kill-child --mount-proc "$@"
  fi
  ip link set lo up
  mount -t tmpfs -o mode=1777 r57-session-tmp /tmp
  mkdir -m 1777 /tmp/.X11-unix
}

# choose_session_user FILE: the session's user is the owner of FILE (the
# build's program) unless that is root, else nobody: a developer's build in
# a home folder only its owner may enter runs as that developer, CI's
# root-owned build as nobody. -> session_user, session_group (numbers)
choose_session_user() {
  session_user=$(stat -c %u "$1")
  if ((session_user == 0)); then
    session_user=$(id -u nobody)
  fi
  # The portal's backends want an account behind the user.
  session_group=$(id -g "$session_user" 2>/dev/null) ||
    { echo "skipped: $1 belongs to uid $session_user, which has no account"; exit 77; }
}

# as_user [VAR=value...] COMMAND...: runs COMMAND as the session's user with
# the session's environment only; start_user_child LOG [VAR=value...]
# COMMAND... does it in the background as start_child does, so that its
# process id is COMMAND's.
as_user() {
  (exec_as_user "$@")
}
start_user_child() {
  local log=$1
  shift
  start_child "$log" exec_as_user "$@"
}
exec_as_user() {
  exec setpriv --reuid="$session_user" --regid="$session_group" --clear-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$session/home" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" \
    XDG_DATA_HOME="$session/data" DBUS_SESSION_BUS_ADDRESS="unix:path=$session/runtime/bus" \
    XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} \
    ${DISPLAY:+DISPLAY=$DISPLAY} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} "$@"
}

# user_can_run FILE...: the session's user may run each of them.
user_can_run() {
  local file
  for file in "$@"; do
    as_user test -x "$file" -a -r "$file" || return 1
  done
}

# has_name NAME: NAME is owned on the session bus.
has_name() {
  [[ $(as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

# portal_offers INTERFACE: the portal's object has that interface.
portal_offers() {
  as_user gdbus introspect --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop 2>/dev/null | grep -q "interface $1 "
}

# start_session WORK BACKGROUND: a session folder in $session, the bus, a
# headless sway of one 1920 x 1080 output with that background colour and
# XWayland, and PipeWire. Exports WAYLAND_DISPLAY, DISPLAY and SWAYSOCK.
start_session() {
  session=$1/session
  mkdir -p "$session/runtime" "$session/home" "$session/config" "$session/data"
  chmod 700 "$session/runtime"
  chmod 755 "$1"
  chown -R "$session_user:$session_group" "$session"
  # Nothing is started on demand: what runs is what the test started.
  write_bus_config "$session/bus.conf" "$session/runtime/bus"
  cat >"$session/sway.conf" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0 bg $2 solid_color
xwayland enable
EOF
  start_user_child "$1/bus.log" dbus-daemon --nofork --config-file="$session/bus.conf"
  wait_for 10 "the session bus" test -S "$session/runtime/bus"
  start_user_child "$1/sway.log" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 sway -c "$session/sway.conf"
  wait_for 20 "sway's Wayland socket" sway_ready
  export WAYLAND_DISPLAY SWAYSOCK DISPLAY
  # The wlr backend ends at its start without PipeWire.
  start_user_child "$1/pipewire.log" pipewire
  wait_for 10 "PipeWire's socket" test -S "$session/runtime/pipewire-0"
}
sway_ready() { # -> WAYLAND_DISPLAY, SWAYSOCK, DISPLAY
  local wayland ipc x
  wayland=$(find "$session/runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n1)
  ipc=$(find "$session/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
  x=$(find /tmp/.X11-unix -maxdepth 1 -type s -name 'X*' -printf '%f\n' | head -n1)
  [[ -n $wayland && -n $ipc && -n $x ]] || return 1
  WAYLAND_DISPLAY=$wayland SWAYSOCK=$ipc DISPLAY=:${x#X}
}

# start_portal WORK INSTALLED [BACKEND...]: the portal's backends (wlr, gtk)
# and then the portal, which reads only the backends named in INSTALLED (a
# list: "wlr gtk") as installed and offers what those implement; their
# process ids go to $portal_pids. The portal offers a screenshot only when
# the backends it reads as installed implement both the screenshot (wlr)
# and its access dialogs (gtk); it asks the screenshot backend only when a
# screenshot is asked for.
portal_pids=()
start_portal() {
  local work=$1 installed=$2 backend portals
  shift 2
  portals=$session/portals/${installed// /-}
  mkdir -p "$portals"
  for backend in $installed; do
    cp "/usr/share/xdg-desktop-portal/portals/$backend.portal" "$portals/"
  done
  for backend in "$@"; do
    local verbose=-v
    [[ $backend == wlr ]] && verbose="--loglevel=INFO"
    start_user_child "$work/portal-$backend.log" "$portal_libexec/xdg-desktop-portal-$backend" \
      "$verbose"
    portal_pids+=("$child_pid")
    wait_for 20 "the portal's $backend backend on the bus" \
      has_name "org.freedesktop.impl.portal.desktop.$backend"
  done
  start_user_child "$work/portal.log" XDG_DESKTOP_PORTAL_DIR="$portals" \
    "$portal_libexec/xdg-desktop-portal" -v
  portal_pids+=("$child_pid")
  wait_for 20 "the portal on the bus" has_name org.freedesktop.portal.Desktop
}

# stop_portal: ends the portal and its backends.
stop_portal() {
  local pid
  for pid in "${portal_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  portal_pids=()
  wait_for 10 "the portal to leave the bus" not has_name org.freedesktop.portal.Desktop
}
