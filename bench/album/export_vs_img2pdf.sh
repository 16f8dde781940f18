#!/bin/sh
# Whole-process timing of an album exported as one PDF against img2pdf
# building the same pages from the same composed images:
#   composing  r57cli album export Bench -o composing.pdf with no page composed
#              before: each composed from its board scan and screenshot
#   ours       r57cli album export Bench -o ours.pdf from the compositions
#              the pages keep after an export: the same start as img2pdf's
#   img2pdf    img2pdf composed/*.png -o img2pdf.pdf (the pages as r57cli
#            album export --type png wrote them, made once beforehand)
# The album: PAGES captures of 2400 x 1800 boards (boardsim's scans, a seed
# each) with a 1920 x 1080 slide, added with r57cli album add. RUNS runs
# each, alternating. Prints medians of wall and CPU (user + system) time,
# CPU per page, peak memory and the PDF's size, with the load average.
# Usage: bench/album/export_vs_img2pdf.sh BUILD_DIR [RUNS] [PAGES]
set -eu
build=${1:?build folder}
runs=${2:-5}
pages=${3:-40}
r57cli="$build/cli/r57cli"
boardsim="$build/tools/boardsim/boardsim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
convert -size 1920x1080 gradient:navy-white -fill white -draw "rectangle 100,100 1800,260" \
    -fill black -pointsize 72 -draw "text 140,210 'Tides and the moon'" \
    -fill '#c03030' -draw "rectangle 200,400 900,900" "$work/slide.png"
"$r57cli" album new Bench >/dev/null
i=1
while [ "$i" -le "$pages" ]; do
    "$boardsim" --write-scan "$work/scan.png" --scan-size 2400x1800 --monitor 1920x1080 \
        --seed "$i"
    "$r57cli" album add Bench "$work/scan.png" "$work/slide.png" >/dev/null
    i=$((i + 1))
done
"$r57cli" album export Bench -o "$work/composed" --type png >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
timed() { # NAME COMMAND...
    name=$1
    shift
    /usr/bin/time -a -o "$work/$name.txt" -f "%e %U %S %M" "$@" >/dev/null 2>&1
}
i=0
while [ "$i" -lt "$runs" ]; do
    find "$XDG_DATA_HOME" -name 'composed-*.png' -delete
    timed composing "$r57cli" album export Bench -o "$work/composing.pdf"
    timed ours "$r57cli" album export Bench -o "$work/ours.pdf"
    if command -v img2pdf >/dev/null; then
        timed img2pdf img2pdf "$work"/composed/*.png -o "$work/img2pdf.pdf"
    fi
    i=$((i + 1))
done
median() { # FILE AWK-EXPRESSION
    awk "{ print $2 }" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
printf "%-10s %8s %8s %12s %10s %12s\n" "" "wall s" "CPU s" "CPU s/page" "peak KB" "PDF bytes"
for name in composing ours img2pdf; do
    [ -f "$work/$name.txt" ] || continue
    wall=$(median "$work/$name.txt" '$1')
    cpu=$(median "$work/$name.txt" '$2 + $3')
    peak=$(median "$work/$name.txt" '$4')
    per=$(awk -v c="$cpu" -v p="$pages" 'BEGIN { printf "%.3f", c / p }')
    printf "%-10s %8s %8s %12s %10s %12s\n" "$name" "$wall" "$cpu" "$per" "$peak" \
        "$(stat -c %s "$work/$name.pdf")"
done
pdfinfo "$work/ours.pdf" | grep -E "^Pages"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
