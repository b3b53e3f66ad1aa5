#!/bin/sh
# The property panel's header time gauge in a real run on the panel fixture: with the clip
# focused, a click at the gauge's right end puts the cursor on the clip's last frame, and
# "中間点を均等配置" from the panel header's context menu moves the clip's section point from
# frame 30 to 45, one undo step; Ctrl+S writes each into the project.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

property_fixture
start_editor property_gauge "$panel_project"
wait_main
shot="$QV_TEST_TMP/main_shot.png"

# The saved frames of the clip (the object on layer 0).
clip_frames() {
  python3 - "$panel_project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print([parser.get(s, "frame") for s in parser.sections() if parser.get(s, "layer", fallback="") == "0"
       and parser.has_option(s, "frame")])
PY
}
cursor_frame() {
  project_value "$panel_project" scene.0 cursor.frame
}

find_strip

# Focusing the clip shows it in the property panel: the gauge's cursor line at the bar's left end.
xdotool mousemove --window "$main_window" $((strip_left + 10)) $((strip_top + 15)) click 1 ||
  fail "xdotool could not click the clip"
# Sets bar_left, bar_y and bar_right from the last screenshot.
gauge_shown() {
  set -- $(find_colour "$shot" e04040 850 0 1280 120)
  missed="no gauge cursor in the property panel"
  [ $# -eq 2 ] || return 1
  bar_left=$1
  bar_y=$2
  # The bar's right end: the last pixel of the bar's row before the header's colour ("Grouping").
  bar_right=$(picture_search "$shot" '
x, y = int(sys.argv[1]), int(sys.argv[2])
while x < 1279 and rgb(x + 1, y) != "2a2a2a":
    x += 1
print(x)
' "$bar_left" "$bar_y")
  missed="the gauge's bar is $((bar_right - bar_left + 1)) pixels wide"
  [ $((bar_right - bar_left)) -gt 100 ]
}
shot_until "the clip's gauge is not shown" gauge_shown

# A click at the right end: the clip's last frame, not one past it.
xdotool mousemove --window "$main_window" "$bar_right" "$bar_y" click 1 || fail "xdotool could not click the gauge"
save_and_wait_for 89 cursor_frame

# The header's context menu: with the cursor on the last frame, the entries before
# "中間点を均等配置" that can apply are "中間点を削除" only.
before=$(visible_windows)
xdotool mousemove --window "$main_window" $(((bar_left + bar_right) / 2)) "$bar_y" click 3 ||
  fail "xdotool could not right-click the header"
new_window "$before" >/dev/null || fail "no context menu shown"
sleep 0.5
xdotool key Down Down Return || fail "xdotool could not choose the entry"
sleep 0.5
save_and_wait_for "['0,45,89']" clip_frames
# One undo step.
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
sleep 0.5
save_and_wait_for "['0,30,89']" clip_frames

close_editor property_gauge
rm -f "$shot"
exit 0
