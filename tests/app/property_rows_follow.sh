#!/bin/sh
# The property panel's rows follow a change made elsewhere, in a real run on the panel fixture:
# a drag of the clip on the main preview moves it, and the "X" row shows the new value at once,
# as the panel built anew for the clip shows it, also after a frame step.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
preview_property_store
export SDL_AUDIODRIVER=dummy
start_editor property_rows_follow "$panel_project"
wait_main

shot="$QV_TEST_TMP/main_shot.png"
clip_row=486
audio_row=516
x_row=$(row_y 0)
# The value of the "X" row: the middle of its slider, clear of the step buttons.
value_box="170x$((row_height - 6))+1060+$((x_row - row_height / 2 + 3))"
# value_crop FILE: that box of the last screenshot.
value_crop() {
  convert "$shot" -crop "$value_box" +repage "$1" || fail "convert could not crop the X row"
}
# same_value FILE: whether the box of the last screenshot is the picture FILE, pixel for pixel.
same_value() {
  value_crop "$QV_TEST_TMP/value.png"
  missed="$(compare -metric AE "$QV_TEST_TMP/value.png" "$1" null: 2>&1) pixels differ"
  [ "$(compare -metric AE "$QV_TEST_TMP/value.png" "$1" null: 2>&1)" = "0" ]
}
other_value() { ! same_value "$1"; }
click_row() {
  xdotool mousemove --window "$main_window" 380 "$1" click 1 || fail "xdotool could not click the timeline"
  # Off the panel and the preview's handles, so that no hover look changes what is read.
  xdotool mousemove --window "$main_window" 700 780
}

click_row "$clip_row"
# A name button where the "X" row stands, unlike the blank area below the block.
rows_shown() { [ "$(shot_pixel 1000 "$x_row")" != "$(shot_pixel 1000 600)" ]; }
shot_until "the panel shows no rows" rows_shown
sleep 1
main_shot
value_crop "$QV_TEST_TMP/before.png"

# The clip's picture left of its middle: the outline moves the whole clip, and the rotation
# ball at the middle is clear of the press.
cx=420
cy=230
xdotool mousemove --window "$main_window" $((cx + 3)) $((cy + 3)) || fail "xdotool could not move"
sleep 0.3
xdotool mousemove --window "$main_window" "$cx" "$cy" || fail "xdotool could not move"
sleep 0.3
xdotool mousedown 1 || fail "xdotool could not press"
sleep 0.2
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --window "$main_window" $((cx + step * 4)) $((cy - step * 2))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1 || fail "xdotool could not release"
xdotool mousemove --window "$main_window" 700 780

xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
moved_x() {
  x=$(project_value "$panel_project" 0.1 X 2>/dev/null)
  missed="X is '$x'"
  [ -n "$x" ] && [ "$x" != "0.00" ]
}
wait_until "the drag did not move the clip" moved_x

shot_until "the X row still shows the value before the drag" other_value "$QV_TEST_TMP/before.png"
sleep 1
main_shot
value_crop "$QV_TEST_TMP/after.png"

# The panel built anew for the clip, after the audio object took it, shows the same.
click_row "$audio_row"
shot_until "the audio object's rows did not replace the clip's" other_value "$QV_TEST_TMP/after.png"
click_row "$clip_row"
shot_until "the X row after the drag differs from the panel built anew (X $x)" same_value "$QV_TEST_TMP/after.png"

# A frame step keeps it.
xdotool key --window "$main_window" Right || fail "xdotool could not press Right"
sleep 1
main_shot
same_value "$QV_TEST_TMP/after.png" || fail "the X row changed with the frame step: $missed"

close_editor property_rows_follow
exit 0
