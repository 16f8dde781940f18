#!/bin/sh
# Whole-process timing of a one-page PDF from the same 3000 x 2000 PNG, RUNS
# times each, alternating:
#   ours       r57_pdf_driver board.png ours.pdf (the PNG's image data kept)
#   decoded    r57_pdf_driver --decode board.png decoded.pdf (from the pixels, as
#              a composed image is written: deflated on two threads)
#   ... 1 core the same pinned to one core (taskset), the one-thread figure
#   img2pdf    img2pdf board.png -o img2pdf.pdf
# Prints medians of wall and CPU (user + system) time, the peak memory, the
# PDF's size and the CPU ratio to img2pdf, with the load average.
# Usage: bench/output/pdf_vs_img2pdf.sh BUILD_DIR [RUNS]
set -eu
build=${1:?build folder}
runs=${2:-11}
driver="$build/bench/output/r57_pdf_driver"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$driver" make-png "$work/board.png" 3000 2000
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
have_img2pdf=0
command -v img2pdf >/dev/null && have_img2pdf=1
timed() { # NAME OUTPUT COMMAND...
    name=$1
    shift
    /usr/bin/time -a -o "$work/$name.txt" -f "%e %U %S %M" "$@"
}
i=0
while [ "$i" -lt "$runs" ]; do
    timed ours "$driver" "$work/board.png" "$work/ours.pdf"
    timed ours1 taskset -c 0 "$driver" "$work/board.png" "$work/ours1.pdf"
    timed decoded "$driver" --decode "$work/board.png" "$work/decoded.pdf"
    timed decoded1 taskset -c 0 "$driver" --decode "$work/board.png" "$work/decoded1.pdf"
    if [ "$have_img2pdf" = 1 ]; then
        timed img2pdf img2pdf "$work/board.png" -o "$work/img2pdf.pdf"
    fi
    i=$((i + 1))
done
# Median wall, median CPU and median peak memory of one line's file.
medians() {
    awk '{ print $1 }' "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%s ", v[int((NR + 1) / 2)] }'
    awk '{ print $2 + $3 }' "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%s ", v[int((NR + 1) / 2)] }'
    awk '{ print $4 }' "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%s\n", v[int((NR + 1) / 2)] }'
}
echo "input PNG: $(stat -c %s "$work/board.png") bytes"
base=""
[ "$have_img2pdf" = 1 ] && base=$(medians "$work/img2pdf.txt" | cut -d' ' -f2)
printf "%-16s %8s %8s %10s %12s %s\n" "" "wall s" "CPU s" "peak KB" "PDF bytes" "CPU / img2pdf"
for name in ours ours1 decoded decoded1 img2pdf; do
    [ -f "$work/$name.txt" ] || continue
    set -- $(medians "$work/$name.txt")
    ratio=""
    [ -n "$base" ] && ratio=$(awk -v a="$2" -v b="$base" 'BEGIN { printf "%.2fx", a / b }')
    label=$name
    case $name in ours1 | decoded1) label="${name%1} 1 core" ;; esac
    printf "%-16s %8s %8s %10s %12s %s\n" "$label" "$1" "$2" "$3" "$(stat -c %s "$work/$name.pdf")" "$ratio"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
