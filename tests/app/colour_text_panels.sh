#!/bin/sh
# The colour and text panels in a real run on the panel fixture, docked right of the timeline.
# A click on the text object binds "色設定" to its text colour; a click on the square's top-right
# corner and one straight above the ring's centre save ff0000 and ffff00, and two Ctrl+Z take
# them back one step each. A palette cell given the panel's colour keeps it over a restart and
# applies it with a click. In "テキスト編集", typed text wrapped by two assist presses and a
# CP932 text file carried onto the editor are saved.
set -u
program=$1
xwindow=$2
drag_source=$3
. "$(dirname "$0")/fixture.sh"

panel_fixture_edit_right=0.668
panel_fixture_shown="setting.color setting.text"
panel_fixture "[Window.setting.color]" "left=0.668" "top=0" "right=1" "bottom=0.6" "area=1" "hide=0" \
  "[Window.setting.text]" "left=0.668" "top=0.6" "right=1" "bottom=1" "area=1" "hide=0"
unset panel_fixture_edit_right panel_fixture_shown
shot="$QV_TEST_TMP/main_shot.png"

# A value of the text object (the object on layer 7) as saved.
saved() {
  python3 - "$panel_project" "$1" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
found = [s for s in parser.sections() if parser.get(s, "layer", fallback="") == "7" and parser.has_option(s, "frame")]
print(",".join(parser.get(s + ".0", sys.argv[2], fallback="?") for s in found))
PY
}

# The saturation/value square of a red hue: its right column runs from ff0000 down to black
# through reds (its top-left corner carries the marker). Sets square_left, square_top and side.
square_shown() {
  set -- $(picture_search "$1" '
for x in range(800, width):
    run, last = 0, 256
    for y in range(0, height):
        v = rgb(x, y)
        red = int(v[0:2], 16)
        if v[2:6] == "0000" and (run == 0 and v == "ff0000" or 0 < run and red <= last):
            run, last = run + 1, red
        else:
            run, last = 0, 256
        if run >= 40 and v == "000000":
            print(x, y - run + 1, run)
            sys.exit(0)
')
  [ $# -eq 3 ] || { missed="no saturation/value square"; return 1; }
  side=$3
  square_left=$(($1 - side + 1))
  square_top=$2
}
# The ring's box on the square's middle row: from the square outwards, the gap ("Grouping"),
# then the ring's painted pixels (its first column is transparent). Sets ring_left and ring_size.
ring_shown() {
  set -- $(picture_search "$1" '
y, left, side = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
def edge(x, step):
    while rgb(x, y) == "2a2a2a":
        x += step
    while rgb(x + step, y) != "2a2a2a":
        x += step
    return x
x0, x1 = edge(left - 1, -1), edge(left + side, 1)
print(x0 - 1, x1 - x0 + 2)
' $((square_top + side / 2)) "$square_left" "$side")
  [ $# -eq 2 ] || { missed="no ring"; return 1; }
  ring_left=$1
  ring_size=$2
}

start_editor colour_panel "$panel_project"
wait_main
find_strip

# Focus the text object on (hidden) layer 7.
xdotool mousemove --window "$main_window" "$(strip_x 45)" "$(strip_row 7)" click 1 ||
  fail "xdotool could not click the text object"
shot_until "the colour panel shows no square" square_shown "$shot"
shot_then ring_shown "$shot" || fail "$missed"
[ $((ring_size % 2)) -eq 0 ] || fail "the ring is $ring_size pixels wide: no pixel lies straight above its centre"
centre_x=$((ring_left + ring_size / 2))
centre_y=$((square_top - (ring_size - side) / 2 + ring_size / 2))
ring_y=$((centre_y - ring_size * 7 / 16))

xdotool mousemove --window "$main_window" $((square_left + side - 1)) "$square_top" sleep 0.3 click 1 ||
  fail "xdotool could not click the square"
save_and_wait_for ff0000 saved 文字色
xdotool mousemove --window "$main_window" "$centre_x" "$ring_y" sleep 0.3 click 1 ||
  fail "xdotool could not click the ring"
save_and_wait_for ffff00 saved 文字色

# The panel's colour into the first cell of the palette's last row, black in the palette
# "default" that a new data folder gets.
grid_left=$((ring_left + ring_size + 5))
cell_x=$((grid_left + ring_size / 16))
cell_y=$((square_top - (ring_size - side) / 2 + ring_size * 15 / 16))
cell_shows() {
  [ "$(shot_pixel "$cell_x" "$cell_y")" = "$1" ] || { missed="it shows $(shot_pixel "$cell_x" "$cell_y")"; return 1; }
}
shot_until "the palette cell is not black" cell_shows 000000
xdotool mousemove --window "$main_window" "$cell_x" "$cell_y" sleep 0.3 click 3 sleep 0.5 key Down Return ||
  fail "xdotool could not register the colour"
shot_until "the palette cell did not take the colour" cell_shows ffff00

# The menu's window had the keyboard: a click on the ruler gives it back to the main window.
xdotool mousemove --window "$main_window" "$(strip_x 20)" $((strip_top - 14)) click 1 sleep 0.3 ||
  fail "xdotool could not click the ruler"
for colour in ff0000 ffffff; do
  xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
  save_and_wait_for "$colour" saved 文字色
done

# The text: typed into the editor, wrapped in one pair of position tags by two assist presses.
find_editor() {
  picture_search "$shot" '
for x in range(850, width):
    run = 0
    for y in range(500, height):
        run = run + 1 if rgb(x, y) == "505050" else 0
        if run >= 80:
            print(x, y - run + 1)
            sys.exit(0)
'
}
main_shot
set -- $(find_editor)
[ $# -eq 2 ] || fail "no text editor in the text panel"
editor_x=$(($1 + 40))
editor_y=$(($2 + 20))
xdotool mousemove --window "$main_window" "$editor_x" "$editor_y" click 1 sleep 0.3 key ctrl+a sleep 0.2 \
  type --delay 100 Hello || fail "xdotool could not type"
xdotool key ctrl+a sleep 0.2 key ctrl+Right sleep 0.2 key ctrl+Right sleep 0.2 || fail "xdotool could not press the assist keys"
xdotool mousemove --window "$main_window" "$(strip_x 20)" $((strip_top - 14)) click 1 sleep 0.3 ||
  fail "xdotool could not click the ruler"
save_and_wait_for "<p+2,+0>Hello<p-2,+0>" saved テキスト

# A CP932 text file carried onto the editor goes in at the caret (the text's start).
printf 'テスト' | iconv -t CP932 >"$QV_TEST_TMP/japanese.txt" || fail "iconv could not write CP932"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
# A click left of the first line's text puts the caret at the start.
xdotool mousemove --window "$main_window" $((editor_x - 34)) $((editor_y - 10)) click 1 sleep 0.3 ||
  fail "xdotool could not place the caret"
carry_files 100 100 $((X + editor_x)) $((Y + editor_y)) "$QV_TEST_TMP/japanese.txt"
drop_files_here
xdotool mousemove --window "$main_window" "$(strip_x 20)" $((strip_top - 14)) click 1 sleep 0.3 ||
  fail "xdotool could not click the ruler"
save_and_wait_for "テスト<p+2,+0>Hello<p-2,+0>" saved テキスト
close_editor colour_panel

# After a restart the cell still holds the colour; a click applies it to the bound text colour.
start_editor colour_panel_again "$panel_project"
wait_main
find_strip
xdotool mousemove --window "$main_window" "$(strip_x 45)" "$(strip_row 7)" click 1 ||
  fail "xdotool could not click the text object"
shot_until "the colour panel shows no square" square_shown "$shot"
shot_then cell_shows ffff00 || fail "after the restart the palette cell $missed"
xdotool mousemove --window "$main_window" "$cell_x" "$cell_y" sleep 0.3 click 1 || fail "xdotool could not click the cell"
save_and_wait_for ffff00 saved 文字色
close_editor colour_panel_again
rm -f "$shot"
exit 0
