#!/bin/sh
# Trims undone and redone in a real run on the panel fixture: the clip's end pressed at frame 88
# and dragged 10 frames left, then the sound's; Ctrl+Z gives back the saved project from before
# the drag (frames and play position), Ctrl+Shift+Z the one from after it. Each state is read from the
# project saved with Ctrl+S.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
start_editor timeline_drag_undo "$panel_project"
wait_main
find_strip

# place SECTION: the saved layer and frames of an object.
place() {
  python3 - "$panel_project" "$1" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(parser.get(sys.argv[2], "layer") + ":" + parser.get(sys.argv[2], "frame"))
PY
}
# keep NAME: a copy of the saved project.
keep() {
  cp "$panel_project" "$QV_TEST_TMP/$1.vnp2" || fail "could not copy the saved project"
}
# same_as NAME: the saved project's objects and effects are those of the copy.
same_as() {
  python3 "$project_check" same-objects "$QV_TEST_TMP/$1.vnp2" "$panel_project" || fail "the project is not as $1"
}
# trim SECTION ROW FRAMES_BEFORE FRAMES_AFTER: the end at frame 88 of the object on that row,
# dragged to 78 in small steps, undone and redone.
trim() {
  # A click on the body first: the focus the press gives is saved with the object, and no undo
  # takes it back.
  xdotool mousemove --window "$main_window" "$(strip_x 60)" "$(strip_row "$2")" click 1 ||
    fail "xdotool could not click"
  save_and_wait_for "1" project_value "$panel_project" "$1" focus
  [ "$(place "$1")" = "$2:$3" ] || fail "the object is not at $2:$3"
  keep before
  xdotool mousemove --window "$main_window" "$(strip_x 88)" "$(strip_row "$2")" mousedown 1 ||
    fail "xdotool could not press"
  sleep 0.2
  for x in $(seq 87 -1 78); do
    xdotool mousemove --window "$main_window" "$(strip_x "$x")" "$(strip_row "$2")"
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1 || fail "xdotool could not release"
  save_and_wait_for "$2:$4" place "$1"
  keep after
  xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
  save_and_wait_for "$2:$3" place "$1"
  same_as before
  xdotool key --window "$main_window" ctrl+shift+z || fail "xdotool could not press Ctrl+Shift+Z"
  save_and_wait_for "$2:$4" place "$1"
  same_as after
}

# "動画ファイル" with its point at frame 30; "音声ファイル".
trim 0 0 0,30,89 0,30,79
trim 1 1 0,89 0,79

close_editor timeline_drag_undo
exit 0
