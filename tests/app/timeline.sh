#!/bin/sh
# The timeline panel in a real run on the panel fixture: the screen shows the rows, bars
# and marks where the geometry puts them; a click in the ruler and a click on an empty
# cell move the cursor, which a Ctrl+S save writes into the project.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
start_editor timeline "$panel_project"
wait_main
# The cursor's frame and layer, as saved.
cursor_place() {
  echo "$(project_value "$panel_project" scene.0 cursor.frame) $(project_value "$panel_project" scene.0 cursor.layer)"
}

# The green channel of an rrggbb colour, 0-255.
green() {
  printf '%d' "0x$(echo "$1" | cut -c3-4)"
}
# The rows, bars and marks of the first screen, on the last screenshot; else `missed` says
# what is wrong. A busy machine paints them (the waveform last, once read) a while after the
# window shows.
first_screen() {
  strip_shown "$QV_TEST_TMP/main_shot.png" || return 1
  # The lock picture's pixels in row 3's header, then the single points below, read at once.
  lock_points=""
  for x in $(seq $((strip_left - 16)) $((strip_left - 4))); do
    lock_points="$lock_points $x $(strip_row 3)"
  done
  # shellcheck disable=SC2086
  set -- $(shot_pixels $lock_points "$(strip_x 300)" "$(strip_row 2)" "$(strip_x 50)" "$(strip_row 4)" \
    "$(strip_x 45)" "$(strip_row 0)" "$(strip_x 45)" "$(strip_row 5)" \
    "$(strip_x 60)" $((strip_top + 30 + 16)) "$(strip_x 60)" $((strip_top + 30 + 21)) \
    "$(strip_x 30)" $((strip_top + 3)) "$(strip_x 20)" $((strip_top + 3)))
  # The lock picture in row 3's header: its right part differs from the header's colour.
  locked=0
  for _ in $(seq 1 13); do
    [ "$1" != "2e2e2e" ] && locked=$((locked + 1))
    shift
  done
  # Hidden row 2 before its bar ends is drawn under the bar; after the scene end it is shaded.
  missed="row 2 after the scene end is $1"
  [ "$1" = "1a1a1a" ] || return 1
  # The cursor row 4 shows "LayerSelect".
  missed="the cursor row is $2"
  [ "$2" = "34404e" ] || return 1
  # Row 0 in front of the scene end: the bar, not the row's background.
  missed="no bar on row 0"
  [ "$3" != "262626" ] || return 1
  # Row 5 is an empty row.
  missed="row 5 is $4"
  [ "$4" = "262626" ] || return 1
  # Row 1's tone at half of full scale: its waveform ("ObjectWaveform", white over the bar)
  # covers the row from about 13 to 24 pixels below its top; a silent or missing one leaves
  # the bar's colour there.
  missed="no waveform 16 pixels into row 1: $5"
  [ "$(green "$5")" -gt 120 ] || return 1
  missed="no waveform 21 pixels into row 1: $6"
  [ "$(green "$6")" -gt 120 ] || return 1
  # The section mark above frame 30 on row 0 ("ObjectSection", white over the row).
  missed="no section mark above frame 30"
  [ "$(green "$7")" -gt 96 ] || return 1
  missed="a mark where no section point is"
  [ "$(green "$8")" -lt 64 ] || return 1
  missed="no lock picture in row 3's header"
  [ "$locked" -gt 3 ]
}
shot_until "the timeline's first screen is wrong" first_screen
ruler_y=$((strip_top - 14))
xdotool mousemove --window "$main_window" "$(strip_x 40)" "$ruler_y" click 1 || fail "xdotool could not click the ruler"
sleep 0.5
# The ruler click keeps the cursor layer.
save_and_wait_for "40 4" cursor_place

xdotool mousemove --window "$main_window" "$(strip_x 60)" "$(strip_row 4)" click 1 || fail "xdotool could not click row 4"
sleep 0.5
save_and_wait_for "60 4" cursor_place

# The layer of the object with the section point (the clip of layer 0), as saved.
clip_layer() {
  python3 - "$panel_project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print([parser.get(s, "layer") for s in parser.sections() if parser.get(s, "frame", fallback="") == "0,30,89"])
PY
}

# Dragging the header of layer 0 onto row 2 moves the layer.
header_x=$((strip_left - 60))
xdotool mousemove --window "$main_window" "$header_x" "$(strip_row 0)" mousedown 1 || fail "xdotool could not press the header"
for y in $(seq "$(strip_row 0)" 6 "$(strip_row 2)") "$(strip_row 2)"; do
  xdotool mousemove --window "$main_window" "$header_x" "$y"
  sleep 0.05
done
xdotool mouseup 1 || fail "xdotool could not release the header"
sleep 0.5
save_and_wait_for "['2']" clip_layer
# The move is one undo step: Ctrl+Z brings the clip back to layer 0.
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
sleep 0.5
save_and_wait_for "['0']" clip_layer

# "スクロールバーを上側に表示", the last entry of the option sub-menu near the end of the strip's
# layer menu (Up from the top wraps to "ウィンドウ配置", the menu's last entry),
# moves the zoom gauge and the scroll bar to the top: the rows move down by the bar's height.
# The first shaded pixel after the scene end (on the first row that is not the cursor row);
# "none" when the screen has none.
first_shade() {
  set -- $(find_colour "$QV_TEST_TMP/main_shot.png" 1a1a1a $((strip_left + 300)) 0 $((strip_left + 301)) 401)
  [ $# -eq 2 ] && echo "$2" || echo none
}
main_shot
before=$(first_shade)
[ "$before" != none ] || fail "no scene end on the screen"
# On the cursor row 0: a right click on empty space makes its row the cursor row.
windows=$(visible_windows)
xdotool mousemove --window "$main_window" "$(strip_x 500)" "$(strip_row 0)" click 3 || fail "xdotool could not right-click"
new_window "$windows" >/dev/null || fail "no layer menu shown"
# The sub-menu takes the last keys once it shows.
windows=$(visible_windows)
xdotool key Up Up Right || fail "xdotool could not open the option sub-menu"
new_window "$windows" >/dev/null || fail "no option sub-menu shown"
xdotool key Up Return || fail "xdotool could not choose the entry"
moved_down() {
  after=$(first_shade)
  missed="the rows start at $after after the bars moved up, not $((before + 16))"
  [ "$after" = "$((before + 16))" ]
}
shot_until "the rows did not move" moved_down

close_main
wait_exit
[ "$(store_value Edit displayScrollBarUp)" = "1" ] || fail "the store holds displayScrollBarUp=$(store_value Edit displayScrollBarUp)"
[ "$status" -eq 0 ] || fail "run exited $status"
rm -f "$QV_TEST_TMP/main_shot.png"
exit 0
