#!/bin/sh
# The colour, list and check rows of the property panel in a real run on a text object:
# a typed colour is saved and a five-digit entry changes nothing; the pick button and a
# click on the screen save the colour of that pixel; Ctrl+wheel steps a list row while a
# plain wheel scrolls the panel; a click on a check row's label toggles it as one undo step.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

project="$QV_TEST_TMP/rows.vnp2"
# A text object on layer 0 over frames 0-89; its text colour 12ab34 marks the colour row.
{
  small_scene_header | sed "s/^cursor.layer=0$/cursor.layer=4/"
  echo "display.zoom=10000"
  cat <<PROJECT
[0]
layer=0
frame=0,89
[0.0]
effect.name=テキスト
文字色=12ab34
[0.1]
effect.name=標準描画
合成モード=通常
PROJECT
} | crlf >"$project"
# The timeline over the left 60 % of the main window, the property panel right of it.
set -- "[Window]" "x=0" "y=0" "w=1280" "h=800" \
  "[Window.edit]" "left=0" "top=0" "right=0.6" "bottom=1" "area=4" "hide=0" \
  "[Window.setting]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
for panel in preview scene.preview setting.color setting.text setting.time layer.setting \
  explorer:1 log scene.list object.list system.info graph.histogram; do
  set -- "$@" "[Window.$panel]" "hide=1"
done
write_store "$@"

start_editor property_rows "$project"
wait_main
# shot_until's screenshots.
shot="$QV_TEST_TMP/main_shot.png"

# The colour of a pixel of the last screenshot, as rrggbb.
pixel() {
  convert "$shot" -format "%[hex:p{$1,$2}]" info:- | cut -c1-6 | tr 'A-F' 'a-f'
}
# The box (x0 y0 x1 y1) of the pixels of the colour inside X0 Y0 X1 Y1 of the last screenshot.
find_box() {
  picture_search "$shot" '
want = sys.argv[1]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
found = [(x, y) for y in range(y0, min(y1, height)) for x in range(x0, min(x1, width)) if rgb(x, y) == want]
if found:
    xs = [p[0] for p in found]
    ys = [p[1] for p in found]
    print(min(xs), min(ys), max(xs), max(ys))
' "$@"
}
# A value of the text object's sections: SECTION KEY.
saved() {
  project_value "$project" "$1" "$2" 2>/dev/null
}

# The strip's frame 0 and the top of its first row, from the last screenshot.
strip_painted() {
  set -- $(find_box e04040 0 400 760 401)
  missed="no timeline row on the screen"
  [ $# -eq 4 ] || return 1
  strip_left=$1
  set -- $(find_box 1a1a1a $((strip_left + 300)) 0 $((strip_left + 301)) 400)
  missed="no scene end on the screen"
  [ $# -eq 4 ] || return 1
  strip_top=$(($2 - 1))
}
shot_until "the timeline was not painted" strip_painted
xdotool mousemove --window "$main_window" $((strip_left + 45)) $((strip_top + 15)) click 1 ||
  fail "xdotool could not click the text object"

# The colour row: its swatch is the only patch of the text colour, right of the timeline.
# The layout metrics ("SettingItemHeaderWidth" 110, "SettingItemHeight" 22 + 2 per row,
# "SettingItemMarginWidth" 4) place the rest: the hex field left of the pick button left of
# the swatch; the blend mode list row of the output seven rows above, the first check row of
# the text seven rows below (past the four-row text row).
# find_rows COLOUR [ABOVE]: waits until the panel shows the colour row with that colour, above
# the row ABOVE when given (a scroll shows late on a busy machine).
find_rows() {
  shot_until "no colour row showing $1${2:+ above $2} in the property panel" rows_shown "$@"
}
rows_shown() {
  set -- $(find_box "$1" 850 0 1280 800) "${2:-}"
  [ $# -ge 4 ] || return 1
  [ -z "${5:-}" ] || [ $((($2 + $4) / 2)) -lt "$5" ] || return 1
  swatch_left=$(($1 - 1))
  row_y=$((($2 + $4) / 2))
  field_x=$((swatch_left - 4 - 22 - 2 - 55))
  pick_x=$((swatch_left - 4 - 11))
  blend_y=$((row_y - 7 * 24))
  check_y=$((row_y + 7 * 24))
}
# Ctrl+S into a removed file, then waits until the saved SECTION KEY is VALUE.
save_and_expect() {
  rm -f "$project"
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  wait_until "the saved $1 $2 is not $3" saved_is "$@"
}
saved_is() {
  missed="it is $(saved "$1" "$2")"
  [ -f "$project" ] && [ "$(saved "$1" "$2")" = "$3" ]
}
# Types TEXT into the hex field and ends it with Return.
type_colour() {
  xdotool mousemove --window "$main_window" "$field_x" "$row_y" click 1 || fail "xdotool could not click the field"
  sleep 0.3
  xdotool type --delay 80 "$1" || fail "xdotool could not type"
  xdotool key Return || fail "xdotool could not press Return"
  sleep 0.3
}

find_rows 12ab34
type_colour ff8000
save_and_expect 0.0 文字色 ff8000
# Five digits never match the field: the colour stays.
type_colour 12345
save_and_expect 0.0 文字色 ff8000
find_rows ff8000

# A click on the check row's label toggles it; one Ctrl+Z takes back only that.
xdotool mousemove --window "$main_window" $((swatch_left - 200)) "$check_y" click 1 ||
  fail "xdotool could not click the check row"
save_and_expect 0.0 文字毎に個別オブジェクト 1
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_expect 0.0 文字毎に個別オブジェクト 0
[ "$(saved 0.0 文字色)" = ff8000 ] || fail "one Ctrl+Z took back the colour as well"

# A plain wheel over the list row scrolls the panel and leaves the value.
first_y=$row_y
xdotool mousemove --window "$main_window" "$swatch_left" "$blend_y" click 5 || fail "xdotool could not turn the wheel"
find_rows ff8000 "$first_y"
save_and_expect 0.1 合成モード 通常
# Ctrl+wheel towards the user steps to the next entry.
xdotool mousemove --window "$main_window" "$swatch_left" "$blend_y" keydown ctrl click 5 keyup ctrl ||
  fail "xdotool could not turn the wheel with Ctrl"
save_and_expect 0.1 合成モード 加算
find_rows ff8000 "$first_y"

# The pick button, then a click on a pixel of the timeline's one-pixel cursor line: that
# pixel's colour as the screen showed it just before, not its neighbours'.
xdotool mousemove --window "$main_window" "$pick_x" "$row_y" click 1 || fail "xdotool could not click the pick button"
xdotool mousemove "$strip_left" 300 || fail "xdotool could not move the mouse"
sleep 0.5
import -window root "$shot" || fail "import could not take the screenshot"
picked=$(pixel "$strip_left" 300)
[ "$picked" != ff8000 ] || fail "the picked pixel has the old colour"
[ "$picked" != "$(pixel $((strip_left + 1)) 300)" ] || fail "the cursor line is not where it was found"
xdotool click 1 || fail "xdotool could not click the pixel"
save_and_expect 0.0 文字色 "$picked"

close_editor property_rows
rm -f "$shot"
exit 0
