#!/bin/sh
# Whole-process timing of a one-page PDF from the same 3000 x 2000 PNG:
# our writer (r57_pdf_driver) against img2pdf, alternating, RUNS times each.
# Usage: bench/output/pdf_vs_img2pdf.sh BUILD_DIR [RUNS]
set -eu
build=${1:?build folder}
runs=${2:-11}
driver="$build/bench/output/r57_pdf_driver"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$driver" make-png "$work/board.png" 3000 2000
: >"$work/ours.txt"
: >"$work/img2pdf.txt"
i=0
while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -a -o "$work/ours.txt" -f "%e %M" "$driver" "$work/board.png" "$work/ours.pdf"
    /usr/bin/time -a -o "$work/img2pdf.txt" -f "%e %M" img2pdf "$work/board.png" -o "$work/img2pdf.pdf"
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); printf "median %.2f s, peak %d KB\n", t[i], m[i] }'; }
echo "input PNG: $(stat -c %s "$work/board.png") bytes"
echo "ours:    $(median "$work/ours.txt"), PDF $(stat -c %s "$work/ours.pdf") bytes"
echo "img2pdf: $(median "$work/img2pdf.txt"), PDF $(stat -c %s "$work/img2pdf.pdf") bytes"
