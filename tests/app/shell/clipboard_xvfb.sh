#!/usr/bin/env bash
# shellcheck disable=SC2317 # the conditions and hooks are called by xvfb_lib.sh
# End to end on a real X server: Ctrl+C in the image window puts the
# composed image on the clipboard as image/png, pixel for pixel the PNG the
# window saves, with that file as text/uri-list; File > Open with the
# default viewer hands the same image as a PNG to xdg-open (a stand-in that
# records its arguments) from a folder only the user can enter. Once the
# window is closed the clipboard still holds the image, and the folder goes
# when the program ends.
# Usage: clipboard_xvfb.sh R57SOFTWARE BOARDSIM
# Exit 77 (skipped) when Xvfb or the X tools are missing.
set -euo pipefail
program=$1
boardsim=$2

# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xwininfo xdotool xclip identify compare convert python3

begin_work
diagnose() {
  [[ ! -f $work/app.log ]] || sed 's/^/  app: /' "$work/app.log" | tail -20
  echo "  windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
}

start_xvfb "$work" 1920x1080
mkdir -p "$work/data" "$work/runtime" "$work/documents" "$work/tmp" "$work/bin"
chmod 700 "$work/runtime"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime XDG_DOCUMENTS_DIR=$work/documents
export BOARDLINK_TRACE=0

cat >"$work/bin/xdg-open" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$0.args.part" && mv "$0.args.part" "$0.args"
EOF
chmod +x "$work/bin/xdg-open"

"$boardsim" --write-scan "$work/scan.png" --mark-colour white --monitor 1024x768 >/dev/null
convert -size 1024x768 gradient:'#2b5876-#4e4376' -fill '#f4d35e' -draw 'rectangle 80,90 520,330' \
  "$work/shot.png"

PATH=$work/bin:$PATH TMPDIR=$work/tmp start_child "$work/app.log" "$program" \
  --open "$work/scan.png" --screenshot "$work/shot.png"
app=$child_pid
wait_for 30 "the image window" focused Preview
image_id=$(xdotool search --onlyvisible --name '^Preview$' | head -n1)

# Saved as PNG through File > Save as: the type list is the dialog's bottom
# row; its second entry is PNG.
xdotool key alt+f a
wait_for 10 "the save dialog" focused "Save As"
shown "Save As" || fail "the save dialog went away"
IFS='x+' read -r dw dh dx dy <<<"$geometry"
xdotool mousemove $((dx + dw / 2)) $((dy + dh - 24)) click 1
xdotool key Down Return Return
wait_for 10 "the saved PNG" file_in "$work/documents" '*_01.PNG'
saved=$found_file
identify "$saved" | grep -q 'PNG 2400x1800' || fail "saved file is not a 2400 x 1800 PNG: $(identify "$saved")"
echo "saved $(basename "$saved")"

# clipboard_png: image/png is among the clipboard's targets.
clipboard_png() {
  seen=$(xclip -selection clipboard -t TARGETS -o 2>/dev/null | tr '\n' ' ')
  [[ " $seen " == *" image/png "* ]]
}
# the_saved_image FILE: FILE decodes to the saved image, pixel for pixel.
the_saved_image() {
  identify "$1" | grep -q 'PNG 2400x1800' || { seen=$(identify "$1" 2>&1); return 1; }
  seen="$(compare -metric AE "$1" "$saved" null: 2>&1) pixels differ"
  [[ $seen == "0 pixels differ" ]]
}
copied_is_saved() {
  xclip -selection clipboard -t image/png -o >"$work/copied.png" 2>/dev/null
  the_saved_image "$work/copied.png"
}

# Without a window manager the focus stays where the dialog left it.
xdotool windowfocus --sync "$image_id" key ctrl+c
wait_for 10 "image/png on the clipboard" clipboard_png
wait_for 10 "the clipboard's image/png to be the saved image" copied_is_saved
uri=$(xclip -selection clipboard -t text/uri-list -o | head -n1 | tr -d '\r')
file=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "${uri#file://}")
[[ $file == "$saved" ]] || fail "the clipboard's file is $uri, not the saved one"
echo "Ctrl+C: image/png equal to the saved PNG, and its file"

# Open with the default viewer: a PNG of the same image, in a folder of
# the program's own under TMPDIR.
xdotool windowfocus --sync "$image_id" key alt+f o
wait_for 10 "xdg-open to be started" test -s "$work/bin/xdg-open.args"
handed=$(head -n1 "$work/bin/xdg-open.args")
folder=$(dirname "$handed")
[[ $folder == "$work/tmp/"* ]] || fail "handed $handed, not a file under TMPDIR"
[[ $(stat -c %a "$folder") == 700 ]] || fail "the folder $folder has mode $(stat -c %a "$folder")"
the_saved_image "$handed" || fail "the file handed to xdg-open is not the saved image: $seen"
echo "Open with: $(basename "$handed") handed to xdg-open"

# Closed as a window manager closes it: the clipboard keeps the image.
close_window "$image_id"
wait_for 10 "the image window to close" not shown Preview
rm -f "$work/copied.png"
clipboard_png || fail "the clipboard lost image/png when the window closed ($seen)"
copied_is_saved || fail "the clipboard's image changed when the window closed: $seen"
echo "the clipboard holds the image after the window closed"

# The program ends by its close button: the private folder goes with it.
main_x=$((1920 - 306))
xdotool mousemove $((main_x + 193 + 8)) $((54 + 3 + 8)) click 1
wait_for 10 "the program to end" ended "$app"
[[ ! -e $folder ]] || fail "the private folder $folder outlived the program"
echo "the private folder went with the program"
exit 0
