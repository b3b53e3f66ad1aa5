#!/bin/sh
# The time-control panel in a real run on the panel fixture, docked right of the timeline. A
# click on the clip binds it to the time-controlled X of its "標準描画" and shows the diagonal;
# dragging the first point's handle up saves a curve, which a preset stores and Ctrl+Z removes.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture_edit_right=0.598
panel_fixture_shown=setting.time
panel_fixture "[Window.setting.time]" "left=0.598" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
unset panel_fixture_edit_right panel_fixture_shown
shot="$QV_TEST_TMP/main_shot.png"
line="0.00,0.00,100.00,直線移動(時間制御),0"
python3 - "$panel_project" "$line" <<'PY'
import sys
path, line = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8", newline="").read()
anchor = "[0.1]\r\neffect.name=標準描画\r\n"
assert anchor in text
open(path, "w", encoding="utf-8", newline="").write(text.replace(anchor, anchor + "X=" + line + "\r\n", 1))
PY

# The curve editor's two handle rings: the first point's outgoing one ("AnchorIn") and the last
# point's incoming one ("AnchorOut"), each found as the middle of its pixels right of the timeline.
rings_shown() {
  set -- $(picture_search "$1" '
def middle(colour):
    found = [(x, y) for y in range(height) for x in range(780, width) if rgb(x, y) == colour]
    if not found:
        sys.exit(0)
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return (min(xs) + max(xs) + 1) // 2, (min(ys) + max(ys) + 1) // 2
print(*middle("40c0ff"), *middle("ff8040"))
')
  [ $# -eq 4 ] || { missed="no handle rings in the time panel"; return 1; }
  out_x=$1 out_y=$2 in_x=$3 in_y=$4
}
# A line of the curve's colour ("Anchor") through the pixel (X, Y) or one beside it.
curve_through() {
  picture_search "$shot" '
x, y = int(sys.argv[1]), int(sys.argv[2])
near = [rgb(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
sys.exit(0 if any(int(v[0:2], 16) > 0xc0 and int(v[2:4], 16) < 0x70 for v in near) else 1)
' "$1" "$2"
}
x_line() { project_value "$panel_project" 0.1 X; }

start_editor time_panel "$panel_project"
wait_main
find_strip
xdotool mousemove --window "$main_window" "$(strip_x 10)" "$(strip_row 0)" click 1 ||
  fail "xdotool could not click the clip"
shot_until "the time panel shows no curve" rings_shown "$shot"
# The rings sit a quarter of the plot in from opposite corners: their middle is the plot's centre.
curve_through $(((out_x + in_x) / 2)) $(((out_y + in_y) / 2)) || fail "no diagonal through the plot's centre"
plot_w=$((2 * (in_x - out_x)))
plot_h=$((2 * (out_y - in_y)))
[ "$plot_w" -gt 40 ] && [ "$plot_h" -gt 40 ] || fail "a plot of $plot_w x $plot_h"

xdotool mousemove --window "$main_window" "$out_x" "$out_y" sleep 0.3 mousedown 1 sleep 0.2 \
  mousemove --window "$main_window" "$out_x" $((out_y - 10)) sleep 0.2 \
  mousemove --window "$main_window" "$out_x" $((out_y - 30)) sleep 0.3 mouseup 1 ||
  fail "xdotool could not drag the handle"
curve_saved() {
  x_line | grep -Eq "^$(printf '%s' "$line" | sed 's/[().]/\\&/g')\|[-0-9.]+(,[-0-9.]+){3}\$"
}
xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
wait_until "the saved X line has no curve" curve_saved
curve=$(x_line | sed 's/.*|//')

# The preset button is left of the close button at the title strip's right end; the menu's
# last entry creates a preset.
plot_left=$((out_x - plot_w / 4))
plot_top=$((out_y - plot_h * 3 / 4))
right=$((plot_left - 10 + plot_w + 20))
title_y=$((plot_top - 10 - 22 + 11))
xdotool mousemove --window "$main_window" $((right - 35)) "$title_y" sleep 0.3 click 1 sleep 0.5 key Up Return ||
  fail "xdotool could not open the preset menu"
box_window=$(named_window "プリセットを作成") || fail "no preset dialog"
sleep 0.5
xdotool windowfocus --sync "$box_window" type --delay 30 "mine" || fail "xdotool could not type the name"
eval "$(xdotool getwindowgeometry --shell "$box_window")"
# OK stands left of キャンセル at the bottom right.
xdotool mousemove --window "$box_window" $((WIDTH - 145)) $((HEIGHT - 22)) click 1 || fail "xdotool could not press OK"
preset="$XDG_DATA_HOME/quelmo2/Default/mine.params"
wait_until "no preset file" test -s "$preset"
python3 - "$preset" "$curve" <<'PY' || fail "the preset does not hold the curve $curve"
import sys
lines = open(sys.argv[1], encoding="utf-8", newline="").read().split("\r\n")
assert lines[-1] == "" and len(lines) == 2, lines
assert lines[0].startswith("params="), lines
stored = [float(v) for v in lines[0][len("params="):].split(",")]
assert stored == [float(v) for v in sys.argv[2].split(",")], (stored, sys.argv[2])
PY

# The ruler gives the keyboard back to the main window.
xdotool mousemove --window "$main_window" "$(strip_x 20)" $((strip_top - 14)) click 1 sleep 0.3 ||
  fail "xdotool could not click the ruler"
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_wait_for "$line" x_line
close_editor
