#!/bin/sh
# The layer panel, the window title and the histogram in real runs. On the panel fixture with
# "レイヤー設定" docked right of the timeline and the cursor on layer 1: the title is the project's
# file name, marked "*" after an edit and clear after Ctrl+S; the header menu of layer 4
# retargets the panel, 50 typed into "音量" saves that layer's volume and Ctrl+Z takes it back.
# On a grey picture the histogram's luminance strip shows one white column, at value 128.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture_edit_right=0.6
panel_fixture_shown=layer.setting
panel_fixture "[Window.layer.setting]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
unset panel_fixture_edit_right panel_fixture_shown
sed -i 's/^cursor\.layer=4/cursor.layer=1/' "$panel_project"
shot="$QV_TEST_TMP/main_shot.png"

window_name() {
  xprop -id "$main_window" _NET_WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/'
}
# The keys of the saved [layer.*] section of layer 4, "key=value" words in order.
layer4() {
  python3 - "$panel_project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in parser.sections():
    if name.startswith("layer.") and parser.get(name, "layer") == "4":
        print(" ".join("%s=%s" % item for item in parser.items(name)))
PY
}
# The panel's separator under its title strip: two pixels of "Background" between the
# "Grouping" of the strip and of the rows, across the right part of the window. Sets panel_left
# and rows_top, the top of the first slider row below the margin.
panel_shown() {
  set -- $(picture_search "$1" '
for y in range(24, 200):
    run = [x for x in range(780, width) if rgb(x, y - 1) == rgb(x, y + 2) != rgb(x, y) == rgb(x, y + 1)]
    if len(run) > 400:
        print(run[0], y)
        sys.exit(0)
')
  [ $# -eq 2 ] || { missed="no layer panel"; return 1; }
  panel_left=$1
  rows_top=$(($2 + 2 + 4))
}

start_editor tool_panels "$panel_project"
wait_main
find_strip
shot_until "the layer panel was not painted" panel_shown "$shot"

[ "$(window_name)" = "timeline.vnp2" ] || fail "the title reads '$(window_name)' after loading"

# Layer 4's header menu: lock, show, then "レイヤーを設定".
menu_at 3 $((strip_left - 30)) "$(strip_row 4)" Down Down Down Return
# Row 2 ("音量"): the slider right of the label column ("SettingItemHeaderWidth" 110 and the margin).
xdotool mousemove --window "$main_window" $((panel_left + 4 + 110 + 4 + 60)) $((rows_top + 2 * 24 + 11)) click 1 ||
  fail "xdotool could not click the volume slider"
sleep 0.5
xdotool key --delay 100 ctrl+a 5 0 Return || fail "xdotool could not type the volume"
xdotool mousemove --window "$main_window" $((strip_left + 20)) $((strip_top - 14)) click 1 ||
  fail "xdotool could not click the ruler"
sleep 0.5
case $(window_name) in
  "timeline.vnp2*") ;;
  *) fail "the title reads '$(window_name)' after an edit" ;;
esac
save_and_wait_for "layer=4 volume=50.000000" layer4
[ "$(window_name)" = "timeline.vnp2" ] || fail "the title reads '$(window_name)' after saving"
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_wait_for "" layer4
close_editor layer

# The histogram beside the preview, over a grey picture.
convert -size 320x240 xc:'#808080' "$QV_TEST_TMP/g.png" || fail "convert could not write the picture"
grey_project="$QV_TEST_TMP/grey.vnp2"
{
  scene_header 320 240
  image_object 0 "$QV_TEST_TMP/g.png"
} | crlf >"$grey_project"
write_store "[Window]" "x=0" "y=0" "w=1280" "h=800" \
  "[Window.preview]" "left=0" "top=0" "right=0.5" "bottom=1" "area=2" "hide=0" \
  "[Window.graph.histogram]" "left=0.5" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
for panel in edit scene.preview setting setting.color setting.text setting.time layer.setting explorer:1 log \
  scene.list object.list system.info; do
  printf '[Window.%s]\nhide=1\n' "$panel" | crlf >>"$store"
done
# The luminance strip's row at a quarter of its height: the white run and, around it, the
# histogram's inner box (the colour (48, 48, 48) and its grid), as the value the run's middle
# stands for.
white_column() {
  set -- $(picture_search "$1" '
grid = ("303030", "404040", "505050", "ffffff")
for y in range(60, height // 4):
    white = [x for x in range(width // 2, width) if rgb(x, y) == "ffffff"]
    if not white:
        continue
    left, right = white[0], white[-1]
    while rgb(left - 1, y) in grid:
        left -= 1
    while rgb(right + 1, y) in grid:
        right += 1
    if right - left > 200:
        runs = sum(1 for x in white if rgb(x - 1, y) != "ffffff")
        print(runs, int(((white[0] + white[-1]) / 2 - left) * 256 / (right + 1 - left)))
        sys.exit(0)
')
  [ $# -eq 2 ] || { missed="no white column"; return 1; }
  column_runs=$1
  column_value=$2
}
start_editor histogram "$grey_project"
wait_main
shot_until "the histogram shows no column" white_column "$shot"
[ "$column_runs" -eq 1 ] || fail "the luminance strip has $column_runs white columns"
[ "$column_value" -eq 128 ] || fail "the white column stands at $column_value"
close_editor histogram
echo "ok"
