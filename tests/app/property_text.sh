#!/bin/sh
# The text row of the property panel in a real run on the panel fixture: the fixture's text
# object, focused, shows its four-line text row; "abc" typed into it is saved with Ctrl+S, and
# three Ctrl+Z pressed inside the row take the text back one character per step.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

property_fixture
start_editor property_text "$panel_project"
wait_main
shot="$QV_TEST_TMP/main_shot.png"

# The text row's editor: the left edge of a box in the border colour ("Border") at least 80
# pixels high, right of the timeline; prints its x, top and bottom.
find_editor() {
  picture_search "$shot" '
for x in range(850, width):
    run = 0
    for y in range(0, height):
        run = run + 1 if rgb(x, y) == "505050" else 0
        if run >= 80 and (y + 1 == height or rgb(x, y + 1) != "505050"):
            print(x, y - run + 1, y)
            sys.exit(0)
'
}
# The saved text of the text object (the object on layer 7).
saved_text() {
  python3 - "$panel_project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
found = [s for s in parser.sections() if parser.get(s, "layer", fallback="") == "7" and parser.has_option(s, "frame")]
print(repr([parser.get(s + ".0", "テキスト", fallback=None) for s in found]))
PY
}

find_strip

# Focus the text object on (hidden) layer 7.
xdotool mousemove --window "$main_window" $((strip_left + 45)) $((strip_top + 7 * 30 + 15)) click 1 ||
  fail "xdotool could not click the text object"
# The row lies below the output's rows: scroll with the panel's scroll bar until it shows whole.
editor=""
for _ in 1 2 3 4 5 6 7 8; do
  main_shot
  editor=$(find_editor)
  [ -n "$editor" ] && break
  xdotool mousemove --window "$main_window" 1272 400 click 5 click 5 || fail "xdotool could not scroll the panel"
done
[ -n "$editor" ] || fail "no four-line text row in the property panel"
set -- $editor
editor_x=$1
editor_top=$2
editor_bottom=$3
# Four rows of the row metric ("SettingItemHeight" 22 + 2), less the row's bottom inset.
height=$((editor_bottom - editor_top + 1))
[ "$height" -ge 90 ] && [ "$height" -le 96 ] || fail "the text row's editor is $height pixels high"

# Keys go to the focused editor alone: a click on the timeline's ruler (a cursor move inside the
# text object) takes the focus away before Ctrl+S.
into_row() {
  xdotool mousemove --window "$main_window" $((editor_x + 40)) $((editor_top + 20)) click 1 ||
    fail "xdotool could not click the text row"
  sleep 0.3
}
out_of_row() {
  xdotool mousemove --window "$main_window" $((strip_left + 20)) $((strip_top - 14)) click 1 ||
    fail "xdotool could not click the ruler"
  sleep 0.3
}
into_row
xdotool type --delay 100 abc || fail "xdotool could not type"
out_of_row
save_and_wait_for "['abc']" saved_text
for text in ab a ""; do
  into_row
  xdotool key ctrl+z || fail "xdotool could not press Ctrl+Z"
  out_of_row
  save_and_wait_for "['$text']" saved_text
done

close_editor property_text
rm -f "$shot"
exit 0
