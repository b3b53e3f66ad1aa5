#!/bin/sh
# The two checks of "エッジ抽出" in a real run: a click on "透明度エッジを抽出" while
# "輝度エッジを抽出" is on switches the latter off, and one Ctrl+Z takes back both.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
# The clip of layer 0 becomes an image object with the filter; the editor saves it after the drawing,
# as section 0.2.
python3 - "$panel_project" "$picture" <<'PY' || fail "could not add the filter"
import sys
path, picture = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8", newline="").read()
start = text.index("[0.0]\r\n")
end = text.index("[1]\r\n")
text = text[:start] + "\r\n".join(["[0.0]", "effect.name=画像ファイル", "ファイル=" + picture, "[0.1]",
                                   "effect.name=エッジ抽出", "[0.2]", "effect.name=標準描画", ""]) + text[end:]
open(path, "w", encoding="utf-8", newline="").write(text)
PY
preview_property_store
export SDL_AUDIODRIVER=dummy
start_editor edge_checks "$panel_project"
wait_main

saved() {
  save_and_wait_for "$3" project_value "$panel_project" "$1" "$2"
}
# The object of layer 0 (the timeline's first row) takes the panel: the picture's fifteen rows
# (the drawing's thirteen, "ファイル", "連番ファイル"), then the filter's "強さ", "しきい値",
# "色", "輝度エッジを抽出" and "透明度エッジを抽出".
xdotool mousemove --window "$main_window" 380 486 click 1 || fail "xdotool could not click the object"
alpha_row=$(row_y 4 15)
rows_shown() { [ "$(shot_pixel 1000 "$alpha_row")" != "$(shot_pixel 1000 790)" ]; }
shot_until "the panel shows no filter rows" rows_shown
saved 0.2 輝度エッジを抽出 1

xdotool mousemove --window "$main_window" "$name_x" "$alpha_row" click 1 ||
  fail "xdotool could not click 透明度エッジを抽出"
saved 0.2 透明度エッジを抽出 1
[ "$(project_value "$panel_project" 0.2 輝度エッジを抽出)" = 0 ] || fail "輝度エッジを抽出 stayed on"
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
saved 0.2 透明度エッジを抽出 0
[ "$(project_value "$panel_project" 0.2 輝度エッジを抽出)" = 1 ] || fail "one Ctrl+Z did not switch 輝度エッジを抽出 back on"

close_editor edge_checks
echo "one edge check switched the other off, and one undo step took back both"
