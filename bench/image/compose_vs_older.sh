#!/bin/sh
# Whole-process timing of `r57cli compose` of the simulated board's
# 2400 x 1800 scan (seed 5, red marks) with a 1920 x 1080 screenshot to JPEG:
# an older r57cli (for example one built from an earlier commit) against this
# build's, alternating, RUNS times each; this build also pinned to one core
# (taskset), the one-thread figure. Also `r57cli --version`, the start-up
# alone, ten runs per timing. Prints medians of wall and CPU time and of the
# peak memory (max RSS), the ratio of the wall times, and the load.
# Usage: bench/image/compose_vs_older.sh OLDER_R57CLI BUILD_DIR [RUNS]
set -eu
older=${1:?older r57cli}
build=${2:?build folder}
runs=${3:-20}
newer="$build/cli/r57cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/image/png_load_bench" --write-scan "$work/board.png"
"$build/bench/output/r57_pdf_driver" make-png "$work/shot.png" 1920 1080
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
timed() { # NAME COMMAND...
    name=$1
    shift
    /usr/bin/time -a -o "$work/$name.txt" -f "%e %U %S %M" "$@" >/dev/null
}
compose() { # R57CLI OUTPUT
    echo "$1" compose "$work/board.png" "$work/shot.png" -o "$2" --mark-colour 1
}
versions='for i in 0 1 2 3 4 5 6 7 8 9; do "$0" --version >/dev/null; done'
timed warmup $(compose "$older" "$work/older.jpg")
timed warmup $(compose "$newer" "$work/newer.jpg")
i=0
while [ "$i" -lt "$runs" ]; do
    timed older $(compose "$older" "$work/older.jpg")
    timed newer $(compose "$newer" "$work/newer.jpg")
    timed newer1 taskset -c 0 $(compose "$newer" "$work/newer1.jpg")
    timed older-version sh -c "$versions" "$older"
    timed newer-version sh -c "$versions" "$newer"
    i=$((i + 1))
done
median() { # FILE AWK-EXPRESSION
    awk "{ print $2 }" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
printf "%-16s %8s %8s %10s\n" "" "wall s" "CPU s" "peak KB"
for name in older newer newer1; do
    label=$name
    [ "$name" = newer1 ] && label="newer 1 core"
    printf "%-16s %8s %8s %10s\n" "$label" "$(median "$work/$name.txt" '$1')" \
        "$(median "$work/$name.txt" '$2 + $3')" "$(median "$work/$name.txt" '$4')"
done
for name in older newer; do
    printf "%-16s %8s %8s %10s\n" "$name --version" "$(median "$work/$name-version.txt" '$1 / 10')" \
        "$(median "$work/$name-version.txt" '($2 + $3) / 10')" \
        "$(median "$work/$name-version.txt" '$4')"
done
awk -v a="$(median "$work/newer.txt" '$1')" -v b="$(median "$work/older.txt" '$1')" \
    'BEGIN { printf "newer / older wall time: %.2fx\n", a / b }'
cmp -s "$work/older.jpg" "$work/newer.jpg" && echo "outputs: identical" || echo "outputs: differ"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
