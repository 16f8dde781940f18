#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
# End to end on a real X server: an album of six captures made by r57cli is
# shown by the program's album window, opened from the main window's context
# menu; its thumbnails are drawn, a page dragged elsewhere moves there, a page
# r57cli adds while it is open shows up, and Enter opens the selected page in
# the image window.
# Usage: album_xvfb.sh R57SOFTWARE BOARDSIM R57CLI [SCREENSHOT_DIR]
# (SCREENSHOT_DIR: where to write the pictures of docs/screenshots)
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
diagnose() {
  xwininfo -root -tree 2>/dev/null | grep r57software | sed 's/^/  window: /'
  [[ ! -f $work/app.log ]] || sed 's/^/  app: /' "$work/app.log" | tail -20
}

start_xvfb "$work" 1280x800
if command -v xsetroot >/dev/null; then xsetroot -solid '#6f8296' || true; fi

mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime BOARDLINK_TRACE=0

# Six captures of one lesson: the board's handwriting differs by seed, the
# projected slides by colour and shapes.
"$r57cli" album new "Geography 3b: tides" >/dev/null
slide() { # N FILE
  local shape
  case $(($1 % 4)) in
    1) shape=(-fill '#f4d35e' -draw 'rectangle 80,90 520,330' -fill white
              -draw 'rectangle 80,420 560,450' -draw 'rectangle 80,480 480,510') ;;
    2) shape=(-fill white -draw 'circle 512,384 512,600' -fill '#355c7d'
              -draw 'circle 512,384 512,470') ;;
    3) shape=(-fill '#355c7d' -draw 'polygon 100,650 500,120 900,650') ;;
    *) shape=(-fill '#f8b195' -draw 'rectangle 120,120 900,260' -draw 'rectangle 120,420 700,560') ;;
  esac
  local gradients=('#232526-#414345' '#2b5876-#4e4376' '#134e5e-#71b280' '#ee9ca7-#ffdde1')
  convert -size 1024x768 "gradient:${gradients[$(($1 % 4))]}" "${shape[@]}" "$2"
}
add_capture() { # N
  "$boardsim" --write-scan "$work/scan$1.png" --mark-colour white --monitor 1024x768 \
    --seed $(($1 + 11)) >/dev/null
  slide "$1" "$work/shot$1.png"
  "$r57cli" album add "Geography 3b: tides" "$work/scan$1.png" "$work/shot$1.png" >/dev/null ||
    fail "r57cli could not add capture $1"
}
for n in 1 2 3 4 5 6; do add_capture "$n"; done

start_child "$work/app.log" "$program"
wait_for 30 "the main window at 1006,40" \
  in_tree '"DARO R-57 Software": ("r57software" [^)]*)  210x82+1006+40'
wait_for 10 "the end of the start-up (the device label)" started_up 1006 40

album_window() { # -> its id in $album_id and WxH+X+Y in $geometry
  album_id=$(xdotool search --onlyvisible --name '^Album ' 2>/dev/null | head -n1)
  [[ -n $album_id ]] || return 1
  geometry=$(window_geometry "$album_id")
  [[ -n $geometry ]]
}
album_at() { # X Y
  album_window && [[ $geometry == *+$1+$2 ]]
}
no_placeholder() { # the placeholder's grey is nowhere in the window
  local grey
  grey=$(import -window root -crop "$geometry" +repage miff:- |
    convert - -fill black +opaque 'rgb(232,232,232)' -fill white -opaque 'rgb(232,232,232)' \
      -format '%[fx:int(mean*w*h)]' info:)
  seen="$grey placeholder pixels"
  ((grey < 1000))
}
# The context menu of the main window's background, below the buttons.
# The menu opens at the pointer, to its right or, near the screen's edge, to
# its left: either way over this spot.
spot=40x30+$((1006 + 130))+$((40 + 72))
before=$(region_sum "$spot")
xdotool mousemove $((1006 + 150)) $((40 + 70)) click 3
wait_for 10 "the main window's context menu" changed "$spot" "$before"
# Its first entry clicked: keys sent while the menu is drawn but before it
# holds the keyboard would be lost on a busy machine.
context_menu() { # -> the menu's X Y in $menu_x $menu_y
  local line
  line=$(xwininfo -root -tree | grep '"DARO R-57 Software": ("r57software"' |
    grep -v ' 210x82+' | grep -v '"Marker"' | head -n1) || return 1
  [[ $line =~ \ ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)\ \  ]] || return 1
  menu_x=${BASH_REMATCH[3]} menu_y=${BASH_REMATCH[4]}
}
wait_for 10 "the context menu's window" context_menu
xdotool mousemove $((menu_x + 30)) $((menu_y + 11)) click 1
wait_for 20 "the album window" album_window
echo "album window shown from the main window's context menu"

# Without a window manager it opens at the top-left corner, under a mark:
# moved clear of the marks and the main window.
xdotool windowmove --sync "$album_id" 40 70
wait_for 10 "the album window at 40,70" album_at 40 70
# The thumbnails are made in the background: drawn once no grey placeholder
# is left.
xdotool mousemove 1279 799
wait_for 60 "the thumbnails to be drawn" no_placeholder
wait_settled 10 "the album window to be drawn" "$geometry"
screenshot "$work/album.png" "$geometry"
if [[ -n $shots ]]; then
  mkdir -p "$shots"
  cp "$work/album.png" "$shots/album_window.png"
fi
echo "thumbnails drawn"

# The first page dragged onto the third one's place moves there. The grid's
# cells are 224 x 190, the first thumbnail's centre 113, 156 in the window.
album_file=$(find "$work/data" -name album.json | head -n1)
order_is() { # ORDER: album.json's order, as "2,3,1"
  seen=$(tr -d ' \n' <"$album_file")
  [[ $seen == *"\"order\":[$1]"* ]]
}
y=$((70 + 156))
xdotool mousemove $((40 + 113)) "$y" mousedown 1
for x in $(seq 133 24 561); do
  xdotool mousemove $((40 + x)) "$y"
  sleep 0.03
done
xdotool mouseup 1
wait_for 10 "the dragged page in third place" order_is 2,3,1,4,5,6
echo "a page dragged to another place moves there"

# r57cli adds a page while the window is open: it shows without a reload.
before=$(region_sum "$geometry")
add_capture 7
wait_for 20 "the seventh page to show" changed "$geometry" "$before"
echo "a page added by r57cli shows"

# Enter opens the selected page in the image window.
xdotool windowactivate --sync "$album_id" 2>/dev/null || xdotool windowfocus "$album_id"
xdotool key Return
wait_for 30 "the image window with the page" shown Preview
echo "Enter opened the page in the image window"
