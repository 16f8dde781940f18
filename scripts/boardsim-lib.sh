# Sourced by the run and demo scripts: start_boardsim BUILD_DIR ADDRESS
# [BOARDSIM OPTIONS...] starts a simulated board in the background, stops it when the script
# exits, and returns once the board takes commands (its scan is generated
# first).
start_boardsim() {
  local dir=$1 address=$2
  shift 2
  "$dir/tools/boardsim/boardsim" --address "$address" "$@" &
  boardsim_pid=$!
  trap 'kill "$boardsim_pid" 2>/dev/null || true; wait "$boardsim_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/$address/60000") 2>/dev/null; then
      return 0
    fi
    if ! kill -0 "$boardsim_pid" 2>/dev/null; then
      echo "boardsim did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "boardsim does not answer on $address" >&2
  return 1
}
