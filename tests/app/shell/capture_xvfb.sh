#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
# End to end on a real X server: the program's scan button against the
# simulated board, over the LAN and over USB. The progress dialog shows, the
# composed capture opens in the image window, and inside the detected area
# it shows the projector screen (the desktop's picture) under the
# handwriting; the device label takes the model. A wide board's image window
# has the aspect button, and its saves follow the aspect shown. Runs in a
# network namespace of its own.
# Usage: capture_xvfb.sh R57SOFTWARE BOARDSIM [SCREENSHOT_DIR]
# Exit 77 (skipped) when Xvfb, the X tools or the namespace are missing.
set -euo pipefail
program=$1
boardsim=$2
shots=${3:-}

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xdotool import convert display unshare ip
enter_netns "$0" "$@"

begin_work
diagnose() {
  xwininfo -root -tree 2>/dev/null | grep -E '"(DARO|Preview|[A-Z][a-z]+ .*progress)' | sed 's/^/  window: /'
  [[ -f $work/app.log ]] && sed 's/^/  app: /' "$work/app.log" | tail -20
  [[ -f $work/sim.log ]] && sed 's/^/  sim: /' "$work/sim.log" | tail -10
}

start_xvfb "$work" 1920x1080

# The projector screen: a slide as the desktop's picture.
convert -size 1920x1080 gradient:'#2b5876-#4e4376' \
  -fill '#f4d35e' -draw 'rectangle 160,170 1000,620' -fill '#ee964b' -draw 'circle 1420,780 1420,1040' \
  -fill white -draw 'rectangle 160,790 1050,850' -draw 'rectangle 160,900 900,960' "$work/slide.png"
display -window root "$work/slide.png" || true # sets the picture, then ends with 1
# The program's own default for the board library's trace is checked below.
unset BOARDLINK_TRACE

main_window() { # the 210 x 82 main window (the hidden leader window has its name too) -> mx, my
  local main
  main=$(xwininfo -root -tree | grep '"DARO R-57 Software": ("r57software"' |
    grep -o ' 210x82+[0-9]*+[0-9]*' | head -n1 || true)
  [[ -n $main ]] || return 1
  mx=$(echo "$main" | cut -d+ -f2)
  my=$(echo "$main" | cut -d+ -f3)
}
progress_shown() { # the progress dialog is viewable -> its id and "name"
  progress_id=$(xdotool search --onlyvisible --name 'in progress' 2>/dev/null | head -n1)
  [[ -n $progress_id ]] || return 1
  progress="\"$(xdotool getwindowname "$progress_id")\""
}
# wait_capture_shown WHAT: the image window takes the focus once it has a
# capture and draws it after that: the projector's picture inside the area
# shows once it has. -> image, wx, wy, top (the display's top: the first row
# of white board paper below the buttons), inside and root.png
wait_capture_shown() {
  wait_for 40 "$1" focused Preview
  wait_for 10 "$1: the projector's picture inside the area" capture_drawn
}
capture_drawn() {
  image=$(window_geometry Preview)
  [[ -n $image ]] || return 1
  wx=$(echo "$image" | cut -d+ -f2)
  wy=$(echo "$image" | cut -d+ -f3)
  screenshot "$work/root.png"
  top=""
  local t r g b
  for t in $(seq $((wy + 44)) $((wy + 110))); do
    if [[ $(pixel "$work/root.png" $((wx + 30)) "$t") == 255,255,255 ]]; then
      top=$t
      break
    fi
  done
  seen="no display in the image window"
  [[ -n $top ]] || return 1
  inside=$(pixel "$work/root.png" $((wx + 5 + 1200 * 1122 / 2400)) $((top + 1400 * 841 / 1800)))
  # The board's paper as well: under load the window may show the
  # projection a moment before the board's layer is over it.
  local paper
  paper=$(pixel "$work/root.png" $((wx + 5 + 60 * 1122 / 2400)) $((top + 1760 * 841 / 1800)))
  seen="$inside inside the area, $paper outside"
  IFS=, read -r r g b <<<"$inside"
  ((b > 90 && r < 130 && g < 120)) && [[ $paper == 255,255,255 ]]
}

# run_capture NAME CONNECT_METHOD MODEL MONITOR: starts a board of that
# model, on the LAN (method 2) or as a drive (1), set up for that projector
# monitor, and the program with its own data folder; clicks the scan button
# and checks the composed capture.
run_capture() {
  local name=$1 method=$2 model=$3 monitor=$4
  # Where the board projects the monitor in its 2400 x 1800 scan: left, top,
  # width, height (of the area's wider, bottom edge).
  local al at aw ah
  case $monitor in
    1920x1080) read -r al at aw ah <<<"120 290 2160 1220" ;;
    1024x768) read -r al at aw ah <<<"120 88 2160 1618" ;;
  esac
  local board=(--model "$model" --monitor "$monitor" --scan-size 2400x1800 --mark-colour white
    --capture-time 2)
  if ((method == 2)); then
    start_child "$work/sim.log" "$boardsim" --address 127.0.0.2 "${board[@]}"
    wait_for 10 "the simulated board on 127.0.0.2:60000" answers 127.0.0.2 60000
  else
    rm -rf "$work/drive" && mkdir -p "$work/drive"
    start_child "$work/sim.log" "$boardsim" --usb "R-57=$work/drive" "${board[@]}"
    # The board's command folder on its drive is the sign of a drive in use.
    wait_for 10 "the simulated board's drive" test -d "$work/drive/cmd"
  fi
  local data=$work/$name/data documents=$work/$name/documents
  mkdir -p "$data/DARO Glyphboard/R57_Software" "$work/$name/runtime" "$documents"
  chmod 700 "$work/$name/runtime"
  printf '[General]\nConnectMethod=%s\nBoardIP=127.0.0.2\nEditPortNum=60001\n' "$method" \
    >"$data/DARO Glyphboard/R57_Software/R57Software.ini"
  local drives=""
  ((method == 1)) && drives="R-57=$work/drive"
  XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$work/$name/runtime XDG_DOCUMENTS_DIR=$documents \
    R57_SIMULATED_DRIVES=$drives start_child "$work/app.log" "$program"

  local mx my label progress progress_id image wx wy top inside
  wait_for 30 "$name: the main window" main_window
  # The start-up takes the connection settings; the buttons act on them.
  wait_for 10 "$name: the end of the start-up (the device label)" started_up "$mx" "$my"
  local label_before=$label
  xdotool mousemove $((mx + 4 + 20)) $((my + 23 + 20)) click 1

  # The progress dialog, while the board scans.
  wait_for 10 "$name: the progress dialog" progress_shown
  echo "$name: progress dialog $progress"
  if [[ -n $shots && $name == lan ]]; then
    local pg
    if pg=$(window_geometry "$progress_id") && [[ -n $pg ]]; then
      wait_for 10 "$name: the progress dialog to be drawn" drawn_over "$work/started.png" "$pg"
      screenshot "$shots/capture-progress.png" "$pg"
    fi
  fi

  wait_capture_shown "$name: the image window with the capture"
  echo "$name: image window $image"
  [[ -n $top ]] || fail "$name: no display in the image window"
  # 2400 x 1800 shown at 1122 x 841 (a wide board too, until squeezed). The
  # slide's gradient shows below its blocks, inside either monitor's area.
  local sx=$((wx + 5 + 1200 * 1122 / 2400)) sy=$((top + 1400 * 841 / 1800))
  local outside
  inside=$(pixel "$work/root.png" "$sx" "$sy")
  outside=$(pixel "$work/root.png" $((wx + 5 + 60 * 1122 / 2400)) $((top + 1760 * 841 / 1800)))
  IFS=, read -r r g b <<<"$inside"
  ((b > 90 && r < 130 && g < 120)) || fail "$name: no projector picture inside the area ($inside)"
  [[ $outside == 255,255,255 ]] || fail "$name: board outside the area not white ($outside)"
  echo "$name: composed capture shown ($inside inside, $outside outside)"
  if [[ -n $shots && $name == lan ]]; then
    convert "$work/root.png" -crop "$image" +repage "$shots/capture-composed.png"
  fi
  # The slide's orange circle (centre 1420, 780 of the screen) lies where the
  # image window stands; it must show in each capture, not the window.
  local cx=$((wx + 5 + (al + 1420 * aw / 1920) * 1122 / 2400))
  local cy=$((top + (at + 780 * ah / 1080) * 841 / 1800))
  orange_at "$work/root.png" "$cx" "$cy" || fail "$name: no slide at the circle ($(mean_at "$work/root.png" "$cx" "$cy"))"
  # The label's text grew by the model (white on the window's picture).
  local label_after
  label_after=$(device_label "$work/root.png" "$mx" "$my")
  ((label_after > label_before)) ||
    fail "$name: the device label did not take the model ($label_before, then $label_after white pixels)"
  # The button row below the menu bar, 38 apart from the display's left:
  # save, aspect (wide boards only), full screen, print, copy, drag.
  local row="" expected=111110 x
  [[ $model == ????W* ]] && expected=111111
  for x in 0 38 76 114 152 190; do
    row+=$(drawn_at "$work/root.png" $((wx + x + 4)) $((top - 38)))
  done
  [[ $row == "$expected" ]] || fail "$name: buttons drawn $row, not $expected"
  echo "$name: label took the model ($label_before, then $label_after white pixels), buttons $row"
  [[ $model == ????W* ]] && check_wide_saves
  if [[ $name == lan ]]; then
    grep -q 'send _res' "$work/app.log" && fail "the board library's trace is on by default"
    # A second capture with the first one's image window open: the question
    # about the unsaved image, then the window stays out of the screenshot.
    xdotool mousemove $((mx + 4 + 20)) $((my + 23 + 20)) click 1
    wait_for 10 "$name: the question about the unsaved image" focused "R-57 Software"
    xdotool key Return
    wait_for 10 "$name: the second capture's progress dialog" progress_shown
    # The image window lost the focus to the question; it takes it again
    # once it has the second capture.
    wait_capture_shown "$name: the second capture in the image window"
    orange_at "$work/root.png" "$cx" "$cy" ||
      fail "$name: the second capture shows the image window ($(mean_at "$work/root.png" "$cx" "$cy"))"
    echo "$name: a second capture leaves the image window out"
    check_album_survives_a_kill
  fi
  stop_children
}
# check_album_survives_a_kill: run_capture's two captures are pages of
# today's album; the program killed while a third is written to it leaves an
# album that reads whole, and a program started again adds to it.
check_album_survives_a_kill() {
  local albums="$data/DARO Glyphboard/R57_Software/albums" pages
  pages=$(find "$albums" -name page.json | wc -l)
  ((pages == 2)) || fail "$name: $pages album pages after two captures, not 2"
  local app=$child_pid
  xdotool mousemove $((mx + 4 + 20)) $((my + 23 + 20)) click 1
  wait_for 10 "$name: the question about the unsaved image" focused "R-57 Software"
  xdotool key Return
  wait_for 40 "$name: the third page's folder" page_folder_made "$albums"
  kill -9 "$app"
  wait "$app" 2>/dev/null || true
  if [[ -n ${R57CLI:-} ]]; then
    local shown
    shown=$(XDG_DATA_HOME=$data "$R57CLI" album show "$(basename "$(dirname "$(dirname "$found_page")")")" --json)
    [[ $shown == *'"problems":[]'* ]] || fail "$name: the album after the kill: $shown"
    echo "$name: killed while writing its third page, the album reads whole"
  fi
}
page_folder_made() { # ALBUMS: a page folder numbered 0003 -> found_page
  found_page=$(find "$1" -maxdepth 3 -type d -name 0003 | head -n1)
  [[ -n $found_page ]]
}

# check_wide_saves: run_capture's wide board, saved as the image window
# shows it: at the scan's width, then squeezed by the aspect button at three
# quarters of it (truncated). The name starts with the model.
check_wide_saves() {
  local dy=$((top - wy)) saved="" file wide=2400x1800 narrow=$((2400 * 3 / 4))x1800
  xdotool mousemove $((wx + 18)) $((top - 24)) click 1
  wait_for 10 "$name: the save dialog" focused "Save As"
  xdotool key Return
  wait_for 10 "$name: the saved file" file_in "$documents" '*.JPG'
  saved=$found_file
  file=$(basename "$saved")
  [[ $file =~ ^${model:0:4}_[0-9]{6}_01\.JPG$ ]] || fail "$name: saved as $file"
  [[ $(identify -format %wx%h "$saved") == "$wide" ]] ||
    fail "$name: saved unsqueezed at $(identify -format %wx%h "$saved"), not $wide"
  xdotool mousemove $((wx + 38 + 18)) $((top - 24)) click 1
  local squeezed="" size=""
  wait_for 5 "$name: the aspect button to narrow the image window ($image)" narrowed
  wx=$(echo "$squeezed" | cut -d+ -f2)
  wy=$(echo "$squeezed" | cut -d+ -f3)
  # Saved before: the same file again, without a dialog.
  xdotool mousemove $((wx + 18)) $((wy + dy - 24)) click 1
  wait_for 10 "$name: the file saved again squeezed to $narrow" saved_at "$narrow"
  echo "$name: saved $file at $wide, squeezed at $size"
}
narrowed() { # the image window is narrower than $image -> squeezed
  squeezed=$(window_geometry Preview)
  seen=$squeezed
  [[ -n $squeezed && ${squeezed%%x*} -lt ${image%%x*} ]]
}
saved_at() { # WxH: $saved has that size -> size
  size=$(identify -format %wx%h "$saved" 2>/dev/null || true)
  seen=$size
  [[ $size == "$1" ]]
}
drawn_at() { # picture x y -> 1 when the 28 x 28 square there is not of one colour
  convert "$1" -crop "28x28+$2+$3" +repage -format '%[fx:standard_deviation > 0.01 ? 1 : 0]' info:
}
mean_at() { # picture x y -> r,g,b averaged over 9 x 9 pixels
  convert "$1" -crop "9x9+$(($2 - 4))+$(($3 - 4))" +repage -scale 1x1 \
    -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:
}
orange_at() { # picture x y: the slide's orange (238, 150, 75) is there
  local r g b
  IFS=, read -r r g b <<<"$(mean_at "$@")"
  ((r > 190 && g > 100 && g < 190 && b < 130))
}

[[ -n $shots ]] && mkdir -p "$shots"
run_capture lan 2 R-57S 1920x1080
# A wide board's detection wants its marks further apart than a full-HD
# monitor's are in this scan.
run_capture lan-wide 2 R-57W 1024x768
run_capture usb-wide 1 R-57W 1024x768
exit 0
