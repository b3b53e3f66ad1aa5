#!/bin/sh
# A figure resized from a corner of its frame on the main preview of a real run. A 640 x 360
# scene holds a 200 square ("図形", "サイズ" 200) drawn 1:1 in the middle; at a display zoom of
# 50 % it shows as 100 x 100 preview pixels. A click focuses it, then the bottom-right corner
# handle dragged 40 right and 30 down (80 and 60 scene pixels) makes the square larger
# about its top-left corner, which stays at -100, -100: the saved "サイズ" grows and X and Y
# follow by half of the growth. Snapping is off, so the drag lands exactly.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

project="$QV_TEST_TMP/figure.vnp2"
{
  scene_header 640 360
  next_object=0
  numbered_object 0 0,99 "$(effect 図形 図形の種類=四角形 サイズ=200)" "$(drawing_effect)"
} | crlf >"$project"
export SDL_AUDIODRIVER=dummy

handles_editor figure-corners "$project"
# The 320 x 180 frame sits in the middle of the area, the square's corners 50 pixels from it.
cx=$((ax + aw / 2))
cy=$((ay + ah / 2))

# hover X Y: the pointer onto the point, from a little beside it, so that the handle under it
# is picked again from the newest frame's handles.
hover() {
  xdotool mousemove $(($1 + 3)) $(($2 + 3)) || fail "xdotool could not move"
  sleep 0.3
  xdotool mousemove "$1" "$2" || fail "xdotool could not move"
  sleep 0.5
}

# A click on the square, clear of the rotation ball on its centre, focuses it.
hover $((cx + 20)) "$cy"
xdotool click 1 || fail "xdotool could not click"
sleep 1

# The bottom-right corner, dragged in steps a pointer takes.
hover $((cx + 50)) $((cy + 50))
xdotool mousedown 1 || fail "xdotool could not press"
sleep 0.2
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((cx + 50 + step * 4)) $((cy + 50 + step * 3))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1 || fail "xdotool could not release"
sleep 0.5

# resized: whether the saved square is larger than 200 with its top-left corner at -100, -100
# (within a pixel: "サイズ" is saved in whole steps); `missed` says what the file holds.
resized() {
  _size=$(project_value "$project" 0.0 サイズ 2>/dev/null)
  _x=$(project_value "$project" 0.1 X 2>/dev/null)
  _y=$(project_value "$project" 0.1 Y 2>/dev/null)
  missed="サイズ $_size, X $_x, Y $_y"
  awk -v s="${_size:-0}" -v x="${_x:-0}" -v y="${_y:-0}" 'BEGIN {
    d = x - s / 2 + 100; e = y - s / 2 + 100
    exit !(s > 250 && d < 1 && d > -1 && e < 1 && e > -1)
  }'
}
xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
wait_until "the corner drag did not resize the square about its opposite corner" resized

close_editor figure-corners
echo "figure corners: ok"
