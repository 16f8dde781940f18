#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on its corpus.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]   (default 30, all)
# The build is in build-fuzz/; new inputs gather in build-fuzz/corpus/TARGET,
# findings in build-fuzz/findings/TARGET. Exits non-zero on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(board_reply discovery image_stream usb_response settings board_image handle_input portal_reply command_line)
fi
dir="$root/build-fuzz"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" "${generator[@]}" -DR57_FUZZ=ON \
    -DR57_BUILD_TESTS=OFF -DR57_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  findings="$dir/findings/$t"
  mkdir -p "$corpus" "$findings"
  dict=()
  [[ -f "$root/fuzz/dict/$t.dict" ]] && dict=(-dict="$root/fuzz/dict/$t.dict")
  seeds=("$root/fuzz/corpus/$t")
  [[ -d "$root/fuzz/regressions/$t" ]] && seeds+=("$root/fuzz/regressions/$t")
  echo "--- $t: $seconds s"
  # A finding: a crash, a sanitizer report, a failed property, an input
  # slower than 2 s, or one allocation beyond 200 MB (the image limit is
  # 120 MB of pixels).
  if ! "$dir/fuzz/fuzz_$t" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=2 -malloc_limit_mb=200 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" 2>"$dir/findings/$t.log"; then
    echo "FINDING in $t (input in $findings/, log in $dir/findings/$t.log):"
    tail -40 "$dir/findings/$t.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$dir/findings/$t.log" | tail -2 || true
  fi
done
exit "$status"
