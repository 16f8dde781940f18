# Sourced by the end-to-end scripts that run the program on Xvfb.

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

# start_xvfb WORK_DIR WIDTHxHEIGHT: starts Xvfb on a free display, exports
# DISPLAY and leaves the server's process id in xvfb_pid.
start_xvfb() {
  local work=$1 size=$2
  exec 4>"$work/display"
  Xvfb -displayfd 4 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}
