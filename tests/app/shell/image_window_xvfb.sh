#!/usr/bin/env bash
# End to end on a real X server: `r57software --open SCAN --screenshot SHOT`
# shows the scan composed in the image window at its fitted size, the
# screenshot inside the detected area and the board outside it; a click
# inside the projection shows the handles, and a handle drag reshapes it.
# Usage: image_window_xvfb.sh R57SOFTWARE BOARDSIM R57CLI [SCREENSHOT_DIR]
# Exit 77 (skipped) when Xvfb or the X tools are missing.
set -euo pipefail
program=$1
boardsim=$2
r57cli=$3
shots=${4:-}

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xdotool import convert

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  [[ -n ${xvfb_pid:-} ]] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  [[ -n ${cups_socket:-} ]] && "$cups" stop "$work/cups" R57XVFB
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -f $work/app.log ]] && sed 's/^/  app: /' "$work/app.log" | tail -20
  exit 1
}

start_xvfb "$work" 1920x1080
command -v xsetroot >/dev/null && xsetroot -solid '#6f8296' || true

mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0
mkdir -p "$work/documents"
export XDG_DOCUMENTS_DIR=$work/documents

# A private print queue that writes PDF files, when CUPS can start here.
cups=$(dirname "$0")/../output/cups_queue.sh
cups_socket=$("$cups" start "$work/cups" R57XVFB 2>"$work/cups.log" || true)
if [[ -n $cups_socket ]]; then
  export CUPS_SERVER=$cups_socket
else
  echo "printing left out: $(tail -n1 "$work/cups.log")"
fi

# A scan from the simulated board (white marks, as the program starts with)
# and a projector picture of distinct colours.
"$boardsim" --write-scan "$work/scan.png" --mark-colour white --monitor 1024x768 >/dev/null
# Where the detection finds the area: corners TL TR BR BL.
read -r tlx tly trx try brx bry blx bly < <("$r57cli" detect "$work/scan.png" --mark-colour 0 |
  grep -o '"corners":\[.*\]\]' | tr -c '0-9\n' ' ')
[[ -n ${bly:-} ]] || fail "the simulated board's scan has no detectable marks"
convert -size 1024x768 gradient:'#2b5876-#4e4376' \
  -fill '#f4d35e' -draw 'rectangle 80,90 520,330' -fill '#ee964b' -draw 'circle 760,420 760,560' \
  -fill white -draw 'rectangle 80,420 560,450' -draw 'rectangle 80,480 480,510' \
  "$work/shot.png"

"$program" --open "$work/scan.png" --screenshot "$work/shot.png" >"$work/app.log" 2>&1 &
pids+=($!)

geometry() { # window name -> WxH+X+Y of the client area
  xwininfo -name "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /IsViewable/ {v=1}
    END {if (v) printf "%sx%s+%s+%s\n", w, h, x, y}'
}
for _ in $(seq 300); do
  g=$(geometry Preview || true)
  [[ -n $g ]] && break
  sleep 0.1
done
[[ -n ${g:-} ]] || fail "image window not shown"
sleep 1
g=$(geometry Preview)
echo "image window $g"
# 2400 x 1800 on 1920 x 1080: display 1122 x 841, window 1142 x 951.
[[ $g == 1142x951+* ]] || fail "image window is $g, not 1142x951"
wx=$(echo "$g" | cut -d+ -f2)
wy=$(echo "$g" | cut -d+ -f3)

import -window root "$work/root.png"
pixel() { # x y -> r,g,b of the root picture
  convert "$work/root.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
# The display: 4, 44 in the panel below the menu bar, inside a 1-pixel frame;
# its top is the first row of white paper below the buttons.
scale_x() { echo $((wx + 5 + $1 * 1122 / 2400)); }
found=""
for top in $(seq $((wy + 44)) $((wy + 110))); do
  # Board paper outside the projection is white after whitening.
  if [[ $(pixel "$(scale_x 60)" "$top") == 255,255,255 ]]; then
    found=$top
    break
  fi
done
[[ -n $found ]] || fail "no display found below the buttons"
scale_y() { echo $((found + $1 * 841 / 1800)); }

# Inside the detected area the projector picture's gradient (blue-violet)
# shows below its blocks; a corner of the scan outside it is white.
centre=$(pixel "$(scale_x $(((tlx + trx) / 2)))" "$(scale_y $((tly + (bly - tly) * 92 / 100)))")
IFS=, read -r r gg b <<<"$centre"
((b > 90 && r < 120)) || fail "projection not shown inside the area (pixel $centre)"
[[ $(pixel "$(scale_x 40)" "$(scale_y 1790)") == 255,255,255 ]] || fail "board outside the area is not white"
# The yellow block of the screenshot lands near its warped place.
yellow=$(pixel "$(scale_x $((tlx + 300 * (trx - tlx) / 1024)))" "$(scale_y $((tly + 200 * (bly - tly) / 768)))")
IFS=, read -r r gg b <<<"$yellow"
((r > 200 && gg > 170 && b < 140)) || fail "screenshot content misplaced (pixel $yellow)"
echo "composed capture shown"
[[ -n $shots ]] && mkdir -p "$shots" &&
  convert "$work/root.png" -crop "$g" +repage "$shots/image-window.png"

# A left click inside the projection shows the eight handles.
xdotool mousemove "$(scale_x 1200)" "$(scale_y 900)" click 1
sleep 0.5
import -window root "$work/root2.png"
handle=$(convert "$work/root2.png" -format "%[fx:int(255*p{$(scale_x $((tlx + 9))),$(scale_y $((tly + 9)))}.b)]" info:)
((handle == 128)) || fail "handles not shown after a click (blue $handle at the top-left handle)"
echo "handles shown"

# Drag the bottom-right handle 60 and 40 board pixels out: the projection is
# warped anew onto the larger area.
probe_x=$((brx + 13))
probe_y=$((bry + 10))
[[ $(pixel "$(scale_x $probe_x)" "$(scale_y $probe_y)") == 255,255,255 ]] || fail "outside not white before"
xdotool mousemove "$(scale_x $((brx - 9)))" "$(scale_y $((bry - 9)))" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove "$(scale_x $((brx - 9 + 10 * step)))" "$(scale_y $((bry - 9 + 7 * step)))"
  sleep 0.05
done
sleep 0.3
import -window root "$work/root3.png"
[[ -n $shots ]] && convert "$work/root3.png" -crop "$g" +repage "$shots/image-window-drag.png"
# The magnifier: 160 x 160 beside the pointer (16 right of and below it, or
# on the other side where the display ends). It shows the outline, in red,
# through the pointer, and the board's own pixels around it.
px=$(((brx - 9 + 60) * 1122 / 2400))
py=$(((bry - 9 + 42) * 841 / 1800))
lx=$((px + 16)); ((lx + 160 > 1122)) && lx=$((px - 16 - 160))
ly=$((py + 16)); ((ly + 160 > 841)) && ly=$((py - 16 - 160))
loupe="156x156+$((wx + 5 + lx + 2))+$((found + ly + 2))"
red=$(convert "$work/root3.png" -crop "$loupe" +repage -fx '(r>0.8 && g<0.25 && b<0.25) ? 1 : 0' \
  -format '%[fx:int(mean*w*h)]' info:)
((red > 150)) || fail "the magnifier shows no outline ($red red pixels in $loupe)"
echo "magnifier shows the outline ($red red pixels)"
xdotool mouseup 1
sleep 3
import -window root "$work/root.png"
grown=$(pixel "$(scale_x $probe_x)" "$(scale_y $probe_y)")
[[ $grown != 255,255,255 ]] || fail "the reshape did not grow the projection"
echo "reshape re-warped ($grown)"

# Undo and redo by the keys the README gives.
image_id=$(xdotool search --onlyvisible --name '^Preview$' | head -n1)
key_and_probe() { # keys -> the probe's pixel once the re-warp is shown
  xdotool windowfocus --sync "$image_id" key "$@"
  sleep 3
  import -window root "$work/root.png"
  pixel "$(scale_x $probe_x)" "$(scale_y $probe_y)"
}
[[ $(key_and_probe ctrl+z) == 255,255,255 ]] || fail "Ctrl+Z did not undo the reshape"
[[ $(key_and_probe ctrl+shift+z) != 255,255,255 ]] || fail "Ctrl+Shift+Z did not redo the reshape"
echo "undo and redo by keys"
[[ -n $shots ]] &&
  convert "$work/root2.png" -crop "$g" +repage "$shots/image-window-handles.png"

window_of() { # name -> WxH+X+Y once viewable
  local w=""
  for _ in $(seq 100); do
    w=$(geometry "$1" || true)
    [[ -n $w ]] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# The buttons sit in the row below the menu bar: save at 0, print at 76.
button_y=$((found - 45 + 3 + 18))

# press_into_dialog X NAME SHOT: clicks the button at X, waits for the
# dialog NAME, keeps its picture as SHOT and answers it with Enter.
press_into_dialog() {
  local dialog
  xdotool mousemove $((wx + $1 + 18)) "$button_y" click 1
  dialog=$(window_of "$2") || fail "no $2 dialog"
  sleep 0.5
  if [[ -n $shots && -n $3 ]]; then
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "$dialog" +repage "$shots/$3"
  fi
  xdotool key Return
}
# first_file DIR PATTERN TRIES: the first file matching, once one is there.
first_file() {
  local file=""
  for _ in $(seq "$3"); do
    file=$(find "$1" -name "$2" | head -n1)
    [[ -n $file ]] && { echo "$file"; return 0; }
    sleep 0.1
  done
  return 1
}

# Save: the dialog proposes a generated name in the documents folder, and
# Enter writes the composed image there as JPEG.
press_into_dialog 0 "Save As" save-dialog.png
saved=$(first_file "$work/documents" '*_01.JPG' 100) || fail "nothing saved in the documents folder"
identify "$saved" | grep -q 'JPEG 2400x1800' || fail "saved file is not the 2400 x 1800 JPEG: $(identify "$saved")"
echo "saved $(basename "$saved")"

# Print, when a queue is there: the print dialog, then a landscape page.
if [[ -n $cups_socket ]]; then
  press_into_dialog 76 Print print-dialog.png
  printed=$(first_file "$work/cups/out" '*.pdf' 300) || fail "the print queue produced no PDF"
  echo "printed $(basename "$printed")"
fi

# A second start with --open hands the scan to the running program, which
# shows it (here with a red screenshot); a file it cannot show fails.
convert -size 1024x768 xc:'rgb(220,30,30)' "$work/red.png"
status=0
timeout 60 "$program" --open "$work/scan.png" --screenshot "$work/red.png" >"$work/second.log" 2>&1 ||
  status=$?
((status == 0)) || fail "second start with --open ended with $status: $(cat "$work/second.log")"
sleep 1
import -window root "$work/root.png"
IFS=, read -r r gg b <<<"$(pixel "$(scale_x 1200)" "$(scale_y 900)")"
((r > 180 && gg < 90 && b < 90)) || fail "the handed-over scan is not shown ($r,$gg,$b)"
status=0
timeout 60 "$program" --open "$work/absent.png" >"$work/second.log" 2>&1 || status=$?
((status != 0)) || fail "a scan the running program cannot show ended with 0"
[[ -s $work/second.log ]] || fail "a failed hand-over says nothing"
echo "second start handed its scan over ($(head -n1 "$work/second.log"))"

# Saved, then adjusted: quitting asks once, and Yes ends the program.
press_into_dialog 0 "Save As" ""
first_file "$work/documents" '*_02.JPG' 100 >/dev/null || fail "the handed-over scan was not saved"
xdotool mousemove "$(scale_x 1200)" "$(scale_y 900)" click 1
sleep 0.3
xdotool mousemove "$(scale_x 1200)" "$(scale_y 900)" mousedown 1 mousemove "$(scale_x 1150)" "$(scale_y 880)"
sleep 0.2
xdotool mouseup 1
sleep 0.5
main_x=$((1920 - 306))
xdotool mousemove $((main_x + 193 + 8)) $((54 + 3 + 8)) click 1
window_of "R-57 Software" >/dev/null || fail "no question when quitting after an adjustment"
xdotool key Return
asked=1
for _ in $(seq 50); do
  kill -0 "${pids[0]}" 2>/dev/null || break
  if [[ -n $(geometry "R-57 Software" || true) ]]; then
    ((asked == 0)) && fail "a second question when quitting"
  else
    asked=0
  fi
  sleep 0.1
done
kill -0 "${pids[0]}" 2>/dev/null && fail "the program did not end after Yes"
echo "quitting with an adjusted image asked once"
exit 0
