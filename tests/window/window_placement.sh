#!/bin/sh
# The main window's place over real runs: it opens where the store says, its
# new size is written back at exit, a place wholly off the screen is moved
# back until it touches the screen, and the empty area's outline and the
# footer band lie where the window's size puts them.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
style="$(dirname "$program")/style.conf"

# geometry WINDOW: "WIDTHxHEIGHT X,Y" as xdotool reports it.
geometry() {
  xdotool getwindowgeometry "$1" | awk '/Position:/ {p=$2} /Geometry:/ {g=$2} END {print g, p}'
}

# 1. The saved place, then a new size that the close writes back.
write_store "[Window]" "x=100" "y=80" "w=900" "h=600"
start_editor saved
wait_main
placed=$(geometry "$main_window")
[ "$placed" = "900x600 100,80" ] || fail "main window at '$placed', not '900x600 100,80'"
xdotool windowsize --sync "$main_window" 1000 700 || fail "xdotool could not size the window"
for _ in $(seq 1 600); do
  [ "$(geometry "$main_window")" = "1000x700 100,80" ] && break
  sleep 0.1
done
close_main
wait_exit
[ "$status" -eq 0 ] || fail "sized run exited $status"
[ "$(store_value Window w)x$(store_value Window h)" = "1000x700" ] ||
  fail "store holds w=$(store_value Window w) h=$(store_value Window h), not 1000x700"

# 2. A place right of the screen: moved back until its right edge touches the screen's (1280 wide).
write_store "[Window]" "x=5000" "y=80" "w=900" "h=600"
start_editor offscreen
wait_main
placed=$(geometry "$main_window")
[ "$placed" = "900x600 380,80" ] || fail "off-screen window at '$placed', not '900x600 380,80'"

# 3. The picture of the editor with no panel: the outline of the empty area in
#    the first and the last column, the footer band in the bottom rows.
shot="$QV_TEST_TMP/editor.ppm"
check="$QV_TEST_TMP/editor_check.py"
cat >"$check" <<'PY'
import sys

sys.path.insert(0, sys.argv[3])
from window_shot import read_ppm, read_style

width, height, pixel = read_ppm(sys.argv[1])
colour, layout = read_style(sys.argv[2])
background, border, footer = colour("Background"), colour("WindowBorder"), colour("Footer")
footer_height = layout("FooterHeight")
failures = []

def expect_edge(name, found, expected):
    if found is None or abs(found - expected) > 1:
        failures.append("%s at %s, expected %d" % (name, found, expected))

# The drawing area starts below the menu bar: the first row, from the bottom
# up past the footer, whose middle is the empty area's colour, is inside it.
middle_x = width // 2
footer_top = next((y for y in range(height - 1, -1, -1) if pixel(middle_x, y) != footer), None)
expect_edge("footer top", None if footer_top is None else footer_top + 1, height - footer_height)
row = height - footer_height - 10
left = next((x for x in range(width) if pixel(x, row) == border), None)
right = next((x for x in range(width - 1, -1, -1) if pixel(x, row) == border), None)
expect_edge("left outline", left, 0)
expect_edge("right outline", right, width - 1)
# The timeline's scroll bar band lies there now; it is drawing area all the same.
if pixel(middle_x, row) in (footer, border):
    failures.append("drawing area %s, expected neither the footer's nor the outline's colour" % (pixel(middle_x, row),))
if pixel(middle_x, height - 1) != footer:
    failures.append("bottom row %s, expected the footer's %s" % (pixel(middle_x, height - 1), footer))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PY
# A busy machine paints late: look again until the picture is there (bounded).
drawn=no
for _ in $(seq 1 40); do
  sleep 0.5
  import -depth 8 -window "$main_window" "ppm:$shot" || fail "import could not take the window"
  python3 "$check" "$shot" "$style" "$QV_SOURCE_DIR/tests/tools" >"$QV_TEST_TMP/editor_check.out" 2>&1 && {
    drawn=yes
    break
  }
done
[ "$drawn" = yes ] || {
  cat "$QV_TEST_TMP/editor_check.out"
  fail "empty area or footer not where the window's size puts them"
}
close_main
wait_exit
[ "$status" -eq 0 ] || fail "off-screen run exited $status"
echo "main window placed, sized, fitted and drawn as its size says"
