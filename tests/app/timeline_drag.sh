#!/bin/sh
# Object drags on the timeline in a real run on the panel fixture: the clip's body dragged
# 30 pixels right and four rows down lands on the empty layer 4 from frame 30, one Ctrl+Z
# brings it back, and its end edge dragged 20 pixels left ends it at frame 69 while a
# tooltip follows the edge. Each state is read from the project saved with Ctrl+S.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
start_editor timeline_drag "$panel_project"
wait_main
find_strip
rm -f "$QV_TEST_TMP/main_shot.png"

# The saved layer and frames of the clip with the section point (the one of layer 0).
clip_place() {
  python3 - "$panel_project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for section in parser.sections():
    frames = parser.get(section, "frame", fallback="").split(",")
    if section.isdigit() and len(frames) == 3:
        print(parser.get(section, "layer") + ":" + ",".join(frames))
PY
}
# drag_to X0 Y0 X1 Y1: the left button from one point to the other in small steps.
drag_to() {
  xdotool mousemove --window "$main_window" "$1" "$2" mousedown 1 || fail "xdotool could not press"
  sleep 0.2
  steps=10
  for i in $(seq 1 $steps); do
    xdotool mousemove --window "$main_window" $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
    sleep 0.05
  done
  sleep 0.2
}
release() {
  xdotool mouseup 1 || fail "xdotool could not release"
  sleep 0.3
}

# The body, pressed at frame 60 (clear of the point at 30 and of both edges), by the first
# press into the window, which the press itself activates. On the way the clip passes the
# occupied rows 1 and 2; where the pointer stops it is free.
drag_to "$(strip_x 60)" "$(strip_row 0)" "$(strip_x 90)" "$(strip_row 4)"
release
save_and_wait_for "4:30,60,119" clip_place
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_wait_for "0:0,30,89" clip_place

# The tooltip: the program's visible window beside the main window and its menus.
others() {
  xdotool search --onlyvisible --class quelmo2 2>/dev/null | grep -vx "$(printf '%d' "$main_window")"
}
tip_x() {
  for window in $(others); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X"
    return 0
  done
  return 1
}
eval "$(xdotool getwindowgeometry --shell "$main_window")"
origin_x=$X
origin_y=$Y

# The end edge, pressed 2 pixels inside the bar's right end: the tip stands under the row
# at the edge (frame 90) at once and follows it to frame 70.
drag_to "$(strip_x 88)" "$(strip_row 0)" "$(strip_x 78)" "$(strip_row 0)"
first=$(tip_x) || fail "no time tooltip during the end-edge drag"
drag_to_more() {
  for x in $(seq 77 -1 68); do
    xdotool mousemove --window "$main_window" "$(strip_x "$x")" "$(strip_row 0)"
    sleep 0.03
  done
  sleep 0.3
}
drag_to_more
second=$(tip_x) || fail "the time tooltip went away during the drag"
[ "$second" = "$((origin_x + strip_left + 70))" ] || fail "the tooltip stands at x=$second, not at the edge $((origin_x + strip_left + 70))"
[ "$first" -gt "$second" ] || fail "the tooltip did not follow the edge: $first, then $second"
eval "$(xdotool getwindowgeometry --shell "$(others | head -n1)")"
[ "$Y" = "$((origin_y + strip_top + 33))" ] || fail "the tooltip stands at y=$Y, not under row 0 at $((origin_y + strip_top + 33))"
release
# The tip at the edge is gone (the strip's own hover tip may show elsewhere).
tip_at_edge() {
  for window in $(others); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" = "$second" ] && [ "$Y" = "$((origin_y + strip_top + 33))" ] && return 0
  done
  return 1
}
tip_at_edge && fail "the time tooltip stays after the drag"
save_and_wait_for "0:0,30,69" clip_place

close_editor timeline_drag
exit 0
