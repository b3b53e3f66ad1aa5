#!/bin/sh
# Tips and menus over the timeline in a real run on the panel fixture: a click on a bar's
# tooltip lands in the strip beneath it, moving the cursor there, and the tip is gone; the layer
# menu with its "オプション" sub-menu (closed by Escape, opened again in place without a move, then
# closed by choosing an entry), the Edit menu
# and an object's menu leave no window of the program mapped once closed, and rows 0 and 1 show
# their colours again. Saves with Ctrl+S, read by configparser.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
start_editor tips "$panel_project"
wait_main
find_strip
eval "$(xdotool getwindowgeometry --shell "$main_window")"
window_x=$X
window_y=$Y

# Resting on the text object's bar (hidden layer 7) near its start shows its tip below the
# pointer, over the empty rows; a click at the tip's middle moves the cursor to that point of
# the strip, which lies inside the scene's 90 frames.
xdotool mousemove --window "$main_window" "$(strip_x 5)" "$(strip_row 7)" || fail "xdotool could not move"
tip=$(named_window "^テキスト" 50) || fail "no tooltip over the bar"
eval "$(xdotool getwindowgeometry --shell "$tip")"
click_x=$((X + WIDTH / 2))
click_y=$((Y + HEIGHT / 2))
frame=$((click_x - window_x - strip_left))
layer=$(((click_y - window_y - strip_top) / 30))
[ "$layer" -ne 4 ] && [ "$frame" -gt 0 ] || fail "the tip lies where the cursor already is"
[ "$frame" -lt 89 ] || fail "the tip's middle lies past the scene's end, at frame $frame"
xdotool mousemove "$click_x" "$click_y" click 1 || fail "xdotool could not click the tip"
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name "^テキスト" 2>/dev/null)" ] || fail "the tip stayed after the click"
save_and_wait_for "$frame" project_value "$panel_project" scene.0 cursor.frame
save_and_wait_for "$layer" project_value "$panel_project" scene.0 cursor.layer

# no_new_windows WHAT: the program's visible windows are among those of $before again.
no_new_windows() {
  for _ in $(seq 1 30); do
    [ -z "$(xdotool search --onlyvisible --class quelmo2 2>/dev/null | sort | comm -13 "$before" -)" ] && return 0
    sleep 0.1
  done
  fail "$1 left windows mapped: $(xdotool search --onlyvisible --class quelmo2 | sort | comm -13 "$before" - |
    while read -r id; do xdotool getwindowgeometry "$id" | tr '\n' ' '; done)"
}
# menu_keys X Y KEYS...: the menu of a right click there, walked with the keys.
menu_keys() {
  menu_at 3 "$@"
}
before="$QV_TEST_TMP/windows-first"
cp "$(visible_windows)" "$before"
menu_keys "$(strip_x 60)" "$(strip_row 0)" Escape
no_new_windows "the clip's menu"
header_x=$((strip_left - 30))
# The layer menu: eleven entries down, its "オプション" sub-menu.
menu_keys "$header_x" "$(strip_row 0)" Down Down Down Down Down Down Down Down Down Down Down Right Escape Escape
no_new_windows "the layer menu closed by Escape"
# A menu closed by keys gives the pointer back where it was, without a move: a right click there
# opens the layer menu again, after the sub-menu and after a plain Escape alike.
for _ in 1 2; do
  menu_keys "$header_x" "$(strip_row 0)" Escape
  no_new_windows "the layer menu opened again in place"
done
# Rows 0 and 1 past the bars, where neither the selection nor the cursor layer (row 0 since the
# layer menu) changes from here on.
probe_x=$(strip_x 150)
xdotool mousemove --window "$main_window" "$(strip_x 200)" "$(strip_row 9)"
main_shot
row0=$(shot_pixel "$probe_x" "$(strip_row 0)")
row1=$(shot_pixel "$probe_x" "$(strip_row 1)")
# Again, choosing "選択オブジェクトの追従" there, and once more to turn it back.
for _ in 1 2; do
  menu_keys "$header_x" "$(strip_row 0)" Down Down Down Down Down Down Down Down Down Down Down Right Down Return
  no_new_windows "the layer menu's option chosen"
done
open_menu_bar
xdotool key Right || fail "xdotool could not walk to the Edit menu"
sleep 0.5
xdotool key Escape Escape || fail "xdotool could not close the menu"
no_new_windows "the Edit menu"

xdotool mousemove --window "$main_window" "$(strip_x 200)" "$(strip_row 9)"
main_shot
[ "$(shot_pixel "$probe_x" "$(strip_row 0)")" = "$row0" ] || fail "row 0 shows $(shot_pixel "$probe_x" "$(strip_row 0)"), not $row0"
[ "$(shot_pixel "$probe_x" "$(strip_row 1)")" = "$row1" ] || fail "row 1 shows $(shot_pixel "$probe_x" "$(strip_row 1)"), not $row1"

close_editor tips
echo "ok"
