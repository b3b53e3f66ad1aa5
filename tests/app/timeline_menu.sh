#!/bin/sh
# The strip's object menu in a real run on the panel fixture: a right click on the clip of
# layer 0 opens it, "分割" there splits the clip at the clicked frame, "削除" chosen with the
# keyboard removes the clip, and Ctrl+Z brings each back. Ctrl+S saves every step, which
# Python's configparser reads back. Ctrl with a wheel notch zooms in one step of the table.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
start_editor menu "$panel_project"
wait_main
find_strip

# The objects of layer 0 as saved, "start-end" words in order.
layer0() {
  python3 - "$panel_project" <<'PY'
import configparser, re, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
frames = []
for name in parser.sections():
    if re.fullmatch(r"\d+", name) and parser.get(name, "layer") == "0":
        values = [int(v) for v in parser.get(name, "frame").split(",")]
        frames.append((values[0], values[-1]))
print(" ".join("%d-%d" % f for f in sorted(frames)))
PY
}
# choose X LAYER KEYS...: right-clicks the strip at frame X of the row, waits for the menu
# and presses the keys in it.
choose() {
  local before menu
  before=$(visible_windows)
  xdotool mousemove --window "$main_window" "$(strip_x "$1")" "$(strip_row "$2")" click 3 ||
    fail "xdotool could not right-click"
  menu=$(new_window "$before") || fail "no menu shown"
  shift 2
  xdotool key "$@" || fail "xdotool could not press $*"
  sleep 0.5
}

# The object menu: cut, copy, paste (grey, passed over), delete, duplicate, split.
choose 45 0 Down Down Down Down Down Return
save_and_wait_for "0-44 45-89" layer0
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_wait_for "0-89" layer0

choose 45 0 Down Down Down Return
save_and_wait_for "" layer0
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_wait_for "0-89" layer0

# Ctrl and one wheel notch away from the user over the strip: the zoom table's next step.
xdotool mousemove --window "$main_window" "$(strip_x 200)" "$(strip_row 6)" keydown ctrl click 4 keyup ctrl ||
  fail "xdotool could not turn the wheel"
sleep 0.5
save_and_wait_for 15000 project_value "$panel_project" scene.0 display.zoom

close_editor
echo "ok"
