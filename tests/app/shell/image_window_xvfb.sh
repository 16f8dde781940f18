#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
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

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xdotool import convert

begin_work
finish() {
  [[ -z ${cups_socket:-} ]] || "$cups" stop "$work/cups" "$queue"
}
diagnose() {
  [[ ! -f $work/app.log ]] || sed 's/^/  app: /' "$work/app.log" | tail -20
}

start_xvfb "$work" 1920x1080
if command -v xsetroot >/dev/null; then xsetroot -solid '#6f8296' || true; fi

mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0
mkdir -p "$work/documents"
export XDG_DOCUMENTS_DIR=$work/documents

# A private print queue that writes PDF files, when CUPS can start here. Its
# PDF settings live in /etc/cups under the queue's name, so two runs at once
# (two checkouts on one machine) need names of their own.
cups=$(dirname "$0")/../output/cups_queue.sh
queue=R57XVFB$$
cups_socket=$("$cups" start "$work/cups" "$queue" 2>"$work/cups.log" || true)
if [[ -n $cups_socket ]]; then
  export CUPS_SERVER=$cups_socket
else
  echo "printing left out: $(tail -n1 "$work/cups.log")"
fi

# A scan from the simulated board (white marks, as the program starts with)
# and a projector picture of distinct colours.
"$boardsim" --write-scan "$work/scan.png" --mark-colour white --monitor 1024x768 >/dev/null
# Where the detection finds the area: corners TL TR BR BL.
read -r tlx tly trx _ brx bry _ bly < <("$r57cli" detect "$work/scan.png" --mark-colour 0 |
  grep -o '"corners":\[.*\]\]' | tr -c '0-9\n' ' ')
[[ -n ${bly:-} ]] || fail "the simulated board's scan has no detectable marks"
convert -size 1024x768 gradient:'#2b5876-#4e4376' \
  -fill '#f4d35e' -draw 'rectangle 80,90 520,330' -fill '#ee964b' -draw 'circle 760,420 760,560' \
  -fill white -draw 'rectangle 80,420 560,450' -draw 'rectangle 80,480 480,510' \
  "$work/shot.png"

start_child "$work/app.log" "$program" --open "$work/scan.png" --screenshot "$work/shot.png"
app=$child_pid

# The display: 4, 44 in the panel below the menu bar, inside a 1-pixel frame;
# its top is the first row of white paper below the buttons.
scale_x() { echo $((wx + 5 + $1 * 1122 / 2400)); }
scale_y() { echo $((found + $1 * 841 / 1800)); }
# projection_drawn: the projector picture's gradient (blue-violet) shows
# below its blocks inside the detected area of a new root.png. -> g, wx, wy,
# found (the display's top) and centre
projection_drawn() {
  g=$(window_geometry Preview)
  [[ -n $g ]] || return 1
  wx=$(echo "$g" | cut -d+ -f2)
  wy=$(echo "$g" | cut -d+ -f3)
  screenshot "$work/root.png"
  found=""
  local top r gg b
  for top in $(seq $((wy + 44)) $((wy + 110))); do
    # Board paper outside the projection is white after whitening.
    if [[ $(pixel "$work/root.png" "$(scale_x 60)" "$top") == 255,255,255 ]]; then
      found=$top
      break
    fi
  done
  seen="no display below the buttons"
  [[ -n $found ]] || return 1
  centre=$(pixel "$work/root.png" "$(scale_x $(((tlx + trx) / 2)))" "$(scale_y $((tly + (bly - tly) * 92 / 100)))")
  seen="pixel $centre inside the area"
  IFS=, read -r r gg b <<<"$centre"
  ((b > 90 && r < 120))
}

# The image window takes the focus once it has the scan, and draws it after.
wait_for 30 "the image window" focused Preview
wait_for 10 "the projection in the image window" projection_drawn
echo "image window $g"
# 2400 x 1800 on 1920 x 1080: display 1122 x 841, window 1142 x 951.
[[ $g == 1142x951+* ]] || fail "image window is $g, not 1142x951"
[[ -n $found ]] || fail "no display found below the buttons"

# Inside the detected area the projector picture's gradient (blue-violet)
# shows below its blocks; a corner of the scan outside it is white.
centre=$(pixel "$work/root.png" "$(scale_x $(((tlx + trx) / 2)))" "$(scale_y $((tly + (bly - tly) * 92 / 100)))")
IFS=, read -r r gg b <<<"$centre"
((b > 90 && r < 120)) || fail "projection not shown inside the area (pixel $centre)"
[[ $(pixel "$work/root.png" "$(scale_x 40)" "$(scale_y 1790)") == 255,255,255 ]] || fail "board outside the area is not white"
# The yellow block of the screenshot lands near its warped place.
yellow=$(pixel "$work/root.png" "$(scale_x $((tlx + 300 * (trx - tlx) / 1024)))" "$(scale_y $((tly + 200 * (bly - tly) / 768)))")
IFS=, read -r r gg b <<<"$yellow"
((r > 200 && gg > 170 && b < 140)) || fail "screenshot content misplaced (pixel $yellow)"
echo "composed capture shown"
[[ -n $shots ]] && mkdir -p "$shots" &&
  convert "$work/root.png" -crop "$g" +repage "$shots/image-window.png"

# A left click inside the projection shows the eight handles.
handles_shown() { # the top-left handle's blue is 128 in a new root2.png
  screenshot "$work/root2.png"
  handle=$(convert "$work/root2.png" -format "%[fx:int(255*p{$(scale_x $((tlx + 9))),$(scale_y $((tly + 9)))}.b)]" info:)
  seen="blue $handle at the top-left handle"
  ((handle == 128))
}
xdotool mousemove "$(scale_x 1200)" "$(scale_y 900)" click 1
wait_for 10 "the handles after a click" handles_shown
echo "handles shown"

# Drag the bottom-right handle 60 and 40 board pixels out: the projection is
# warped anew onto the larger area.
probe_x=$((brx + 13))
probe_y=$((bry + 10))
probe_is() { # white|coloured: the probe's pixel in a new root.png
  screenshot "$work/root.png"
  seen=$(pixel "$work/root.png" "$(scale_x "$probe_x")" "$(scale_y "$probe_y")")
  if [[ $1 == white ]]; then [[ $seen == 255,255,255 ]]; else [[ $seen != 255,255,255 ]]; fi
}
[[ $(pixel "$work/root.png" "$(scale_x $probe_x)" "$(scale_y $probe_y)") == 255,255,255 ]] || fail "outside not white before"
xdotool mousemove "$(scale_x $((brx - 9)))" "$(scale_y $((bry - 9)))" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove "$(scale_x $((brx - 9 + 10 * step)))" "$(scale_y $((bry - 9 + 7 * step)))"
done
# The magnifier: 160 x 160 beside the pointer (16 right of and below it, or
# on the other side where the display ends). It shows the outline, in red,
# through the pointer, and the board's own pixels around it.
px=$(((brx - 9 + 60) * 1122 / 2400))
py=$(((bry - 9 + 42) * 841 / 1800))
lx=$((px + 16)); ((lx + 160 > 1122)) && lx=$((px - 16 - 160))
ly=$((py + 16)); ((ly + 160 > 841)) && ly=$((py - 16 - 160))
loupe="156x156+$((wx + 5 + lx + 2))+$((found + ly + 2))"
magnifier_shown() { # the outline's red in the magnifier of a new root3.png
  screenshot "$work/root3.png"
  red=$(convert "$work/root3.png" -crop "$loupe" +repage -fx '(r>0.8 && g<0.25 && b<0.25) ? 1 : 0' \
    -format '%[fx:int(mean*w*h)]' info:)
  seen="$red red pixels in $loupe"
  ((red > 150))
}
wait_for 10 "the magnifier to show the outline" magnifier_shown
[[ -n $shots ]] && convert "$work/root3.png" -crop "$g" +repage "$shots/image-window-drag.png"
echo "magnifier shows the outline ($red red pixels)"
xdotool mouseup 1
# The projection is warped anew beside the window; the probe shows it.
wait_for 20 "the reshape to grow the projection over the probe" probe_is coloured
echo "reshape re-warped ($seen)"

# Undo and redo by the keys the README gives.
image_id=$(xdotool search --onlyvisible --name '^Preview$' | head -n1)
xdotool windowfocus --sync "$image_id" key ctrl+z
wait_for 20 "Ctrl+Z to undo the reshape (the probe white again)" probe_is white
xdotool windowfocus --sync "$image_id" key ctrl+shift+z
wait_for 20 "Ctrl+Shift+Z to redo the reshape" probe_is coloured
echo "undo and redo by keys"
[[ -n $shots ]] &&
  convert "$work/root2.png" -crop "$g" +repage "$shots/image-window-handles.png"

# The buttons sit in the row below the menu bar: save at 0, print at 76.
button_y=$((found - 45 + 3 + 18))

# press_into_dialog X NAME SHOT: clicks the button at X, waits for the
# dialog NAME to take the focus, keeps its picture as SHOT and answers it
# with Enter.
press_into_dialog() {
  xdotool mousemove $((wx + $1 + 18)) "$button_y" click 1
  wait_for 10 "the $2 dialog" focused "$2"
  if [[ -n $shots && -n $3 ]]; then
    shown "$2" || fail "the $2 dialog went away"
    wait_settled 10 "the $2 dialog to be drawn" "$geometry"
    screenshot "$shots/$3" "$geometry"
  fi
  xdotool key Return
}

# Save: the dialog proposes a generated name in the documents folder, and
# Enter writes the composed image there as JPEG.
press_into_dialog 0 "Save As" save-dialog.png
wait_for 10 "the saved file in the documents folder" file_in "$work/documents" '*_01.JPG'
saved=$found_file
identify "$saved" | grep -q 'JPEG 2400x1800' || fail "saved file is not the 2400 x 1800 JPEG: $(identify "$saved")"
echo "saved $(basename "$saved")"

# Print, when a queue is there: the print dialog, then a landscape page.
if [[ -n $cups_socket ]]; then
  press_into_dialog 76 Print print-dialog.png
  wait_for 30 "a PDF from the print queue" file_in "$work/cups/out" '*.pdf'
  echo "printed $(basename "$found_file")"
fi

# A second start with --open hands the scan to the running program, which
# shows it (here with a red screenshot); a file it cannot show fails.
convert -size 1024x768 xc:'rgb(220,30,30)' "$work/red.png"
status=0
timeout 60 "$program" --open "$work/scan.png" --screenshot "$work/red.png" >"$work/second.log" 2>&1 ||
  status=$?
((status == 0)) || fail "second start with --open ended with $status: $(cat "$work/second.log")"
handed_over() { # the red screenshot inside the projection of a new root.png
  screenshot "$work/root.png"
  seen=$(pixel "$work/root.png" "$(scale_x 1200)" "$(scale_y 900)")
  IFS=, read -r r gg b <<<"$seen"
  ((r > 180 && gg < 90 && b < 90))
}
wait_for 10 "the handed-over scan in the image window" handed_over
status=0
timeout 60 "$program" --open "$work/absent.png" >"$work/second.log" 2>&1 || status=$?
((status != 0)) || fail "a scan the running program cannot show ended with 0"
[[ -s $work/second.log ]] || fail "a failed hand-over says nothing"
echo "second start handed its scan over ($(head -n1 "$work/second.log"))"

# Saved, then adjusted: quitting asks once, and Yes ends the program.
press_into_dialog 0 "Save As" ""
wait_for 10 "the handed-over scan saved" file_in "$work/documents" '*_02.JPG'
xdotool mousemove "$(scale_x 1200)" "$(scale_y 900)" click 1
wait_for 10 "the handles after a click on the handed-over scan" handles_shown
display="1122x841+$((wx + 5))+$found"
before=$(region_sum "$display")
xdotool mousemove "$(scale_x 1200)" "$(scale_y 900)" mousedown 1 mousemove "$(scale_x 1150)" "$(scale_y 880)"
wait_for 10 "the projection to follow the drag" changed "$display" "$before"
# The program takes the release before the click on its close button.
xdotool mouseup 1
main_x=$((1920 - 306))
xdotool mousemove $((main_x + 193 + 8)) $((54 + 3 + 8)) click 1
wait_for 10 "the question when quitting after an adjustment" focused "R-57 Software"
xdotool key Return
asked=1
quit_after_yes() { # the program ends; a second question fails at once
  ended "$app" && return 0
  if shown "R-57 Software"; then
    ((asked == 1)) || fail "a second question when quitting"
  else
    asked=0
  fi
  return 1
}
wait_for 10 "the program to end after Yes" quit_after_yes
echo "quitting with an adjusted image asked once"
exit 0
