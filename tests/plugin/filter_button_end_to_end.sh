#!/bin/sh
# A filter plug-in's button in a real run: the test filter, trusted in module.ini, on an image
# object; its button's callback sets the focused object's "track" to 150 through its edit
# section. The object is clicked on the timeline, the button's row in the property panel is
# clicked, and the project saved with Ctrl+S holds the value.
set -u
program=$1
xwindow=$2
module=$3
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

panel_fixture
mkdir -p "$data/Plugin"
cp "$module" "$data/Plugin/" || fail "could not copy $module"
printf '[%s]\ntrust=1\n' "$(basename "$module")" | crlf >"$data/module.ini"
test_picture "$QV_TEST_TMP/a.png"
# Beside the fixture's objects: the image with the filter on layer 5.
python3 - "$panel_project" "$QV_TEST_TMP/a.png" <<'PY' || fail "could not add the image object"
import sys
path, picture = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8", newline="").read()
text += "\r\n".join(["[4]", "layer=5", "frame=0,89", "[4.0]", "effect.name=画像ファイル", "ファイル=" + picture,
                     "[4.1]", "effect.name=Test Filter", "[4.2]", "effect.name=標準描画", ""])
open(path, "w", encoding="utf-8", newline="").write(text)
PY
preview_property_store
export SDL_AUDIODRIVER=dummy
start_editor filter_button "$panel_project"
wait_main
log_shows 300 "register filter plugin [Test Filter]" || fail "the filter was not registered"

# layer_track: the "track" of the saved project's "Test Filter" on the object of layer 5.
layer_track() {
  awk '
    { sub(/\r$/, "") }
    /^\[[0-9]+\]$/ { object = substr($0, 2, length($0) - 2); section = ""; next }
    /^\[/ { section = substr($0, 2, length($0) - 2); effect = ""; next }
    section == "" && $0 == "layer=5" { found[object] = 1 }
    section != "" && /^effect\.name=/ { effect = substr($0, 13) }
    section != "" && effect == "Test Filter" && /^track=/ {
      split(section, parts, ".")
      if (found[parts[1]]) print substr($0, 7)
    }' "$panel_project"
}
[ -z "$(layer_track)" ] || fail "the project holds a track of $(layer_track) before the press"

# The strip: its frame 0 is the frame cursor's column ("FrameCursor") through the rows below
# the preview, its first row starts at the first row line ("505050") below the ruler.
strip_in_shot() {
  set -- $(find_colour "$QV_TEST_TMP/main_shot.png" e04040 0 700 900 701)
  [ $# -eq 2 ] || { missed="no timeline row on the screen"; return 1; }
  strip_left=$1
  set -- $(find_colour "$QV_TEST_TMP/main_shot.png" 505050 $((strip_left + 305)) 440 $((strip_left + 306)) 800)
  [ $# -eq 2 ] || { missed="no row line on the screen"; return 1; }
  strip_top=$2
}
shot_until "the timeline was not painted" strip_in_shot

# The object gets the panel; its picture's fifteen rows (the drawing's thirteen, "ファイル" and
# "連番ファイル") head it, then the filter's block: "track", then the button.
xdotool mousemove --window "$main_window" "$(strip_x 40)" "$(strip_row 5)" click 1 ||
  fail "xdotool could not click the object"
xdotool mousemove --window "$main_window" "$name_x" "$(row_y 1 15)" click 1 || fail "xdotool could not click the button"
save_and_wait_for 150.00 layer_track
close_editor filter_button
echo "the button's callback set the object's track to 150; the saved project holds it"
