#!/bin/sh
# Loading the simulated board's 2400 x 1800 scan: ours against libpng's
# png_image_finish_read on the same file, medians of REPS repetitions, and
# the ratio of the CPU times. Prints the load average first.
# Usage: bench/image/load_vs_libpng.sh BUILD_DIR [REPS]
set -eu
build=${1:?build folder}
reps=${2:-10}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/image/png_load_bench" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_filter='LoadPng_' |
    tee /dev/stderr |
    awk '/_median/ { name = $1; sub(/_median$/, "", name); cpu[name] = $4 }
         END {
             printf "ours / png_image_finish_read (CPU): %.3fx\n", cpu["LoadPng_Ours"] / cpu["LoadPng_LibpngSimplified"]
             printf "our libpng path / png_image_finish_read (CPU): %.3fx\n", cpu["LoadPng_OurLibpngPath"] / cpu["LoadPng_LibpngSimplified"]
         }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
