#!/bin/sh
# The docked panels of a real run: their outlines lie where the default
# placement puts them; a panel stored as floating opens as a window of its own
# at its stored place, closing that window hides the panel, and the store says
# so after the editor has closed.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
style="$(dirname "$program")/style.conf"

# visible_named NAME: the ids of the shown windows with that title.
visible_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null
}

# 1. The default layout's outlines.
write_store "[Window]" "x=0" "y=0" "w=1280" "h=720"
start_editor layout
wait_main
shot="$QV_TEST_TMP/layout.ppm"
check="$QV_TEST_TMP/layout_check.py"
cat >"$check" <<'PY'
import sys

sys.path.insert(0, sys.argv[3])
from window_shot import read_ppm, read_style

width, height, pixel = read_ppm(sys.argv[1])
colour, layout = read_style(sys.argv[2])
background, border = colour("Background"), colour("WindowBorder")
footer_height = layout("FooterHeight")
s = layout("WindowSeparatorSize")

# The drawing area begins at the first row of the explorer's background.
top = next((y for y in range(height) if pixel(width // 10, y) == background), None)
if top is None:
    sys.exit("no row of the explorer's background yet")
client_height = height - top
W = width + s - 2
H = client_height + s - footer_height

# The default records of the shown panels, as their areas lay them out: the
# colour panel is hidden, so the object list and its settings share the right
# column in proportion 0.3 : 0.4; the timeline fills the bottom band.
panels = {
    "explorer": (0.0, 0.0, 0.2, 0.7),
    "scene list": (0.0, 0.7, 0.2, 1.0),
    "object list": (0.8, 0.0, 1.0, 0.3 / 0.7),
    "object setting": (0.8, 0.3 / 0.7, 1.0, 1.0),
    "preview": (0.2, 0.0, 0.8, 0.7),
    "timeline": (0.2, 0.7, 0.8, 1.0),
}
failures = []

def near_border(points):
    return any(0 <= x < width and 0 <= y < height and pixel(x, y) == border for x, y in points)

for name, (l, t, r, b) in panels.items():
    x0 = int(W * l) + 1
    y0 = int(H * t)
    x1 = max(int(W * r) - s, int(W * l)) + 1
    y1 = max(int(H * b) - s, int(H * t))
    mid_x = (x0 + x1) // 2
    mid_y = top + (y0 + y1) // 2
    edges = {
        "left": [(x0 - 1 + d, mid_y) for d in (-1, 0, 1)],
        "right": [(x1 + d, mid_y) for d in (-1, 0, 1)],
        "bottom": [(mid_x, top + y1 + d) for d in (-1, 0, 1)],
    }
    if y0 > 0:
        edges["top"] = [(mid_x, top + y0 - 1 + d) for d in (-1, 0, 1)]
    for edge, points in edges.items():
        if not near_border(points):
            failures.append("%s: no outline at its %s edge near %s" % (name, edge, points[1]))
    # The preview shows the scene's transparent frame over the area outside the frame; the
    # timeline shows its rows, shaded after the empty scene's end (the cursor row brighter).
    insides = [background]
    if name == "preview":
        insides = [colour("OutsideDisplay")]
    elif name == "timeline":
        insides = [colour("LayerDisable"), colour("LayerSelect")]
    elif name == "explorer":
        # Below its bar the explorer shows the toolkit's folder view, in the toolkit's colours.
        insides = None
    if insides is not None and pixel(mid_x, mid_y) not in insides:
        failures.append("%s: inside %s, not %s" % (name, pixel(mid_x, mid_y), " or ".join(map(str, insides))))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PY
# A busy machine paints the panels late: look again until the outlines are there (bounded).
laid_out=no
for _ in $(seq 1 40); do
  sleep 0.5
  import -depth 8 -window "$main_window" "ppm:$shot" || fail "import could not take the window"
  python3 "$check" "$shot" "$style" "$QV_SOURCE_DIR/tests/tools" >"$QV_TEST_TMP/layout_check.out" 2>&1 && {
    laid_out=yes
    break
  }
done
[ "$laid_out" = yes ] || {
  cat "$QV_TEST_TMP/layout_check.out"
  fail "panel outlines not where the default placement puts them"
}
close_main
wait_exit
[ "$status" -eq 0 ] || fail "layout run exited $status"

# 2. The scene list stored as floating opens in a window of its own there.
write_store "[Window]" "x=0" "y=0" "w=1000" "h=700" \
  "[Window.scene.list]" "floating=1" "x=700" "y=150" "w=300" "h=250"
start_editor floating
floating=""
for _ in $(seq 1 600); do
  floating=$(visible_named "シーンリスト" | head -n1)
  [ -n "$floating" ] && break
  kill -0 "$editor_pid" 2>/dev/null || fail "editor ended during start-up"
  sleep 0.1
done
[ -n "$floating" ] || fail "no window シーンリスト"
main_window=$(visible_named "Quelmo Vantor2" | head -n1)
[ -n "$main_window" ] || fail "no main window beside the floating one"
[ "$floating" != "$main_window" ] || fail "the scene list is not a window of its own"
placed=$(xdotool getwindowgeometry "$floating" | awk '/Position:/ {p=$2} /Geometry:/ {g=$2} END {print g, p}')
[ "$placed" = "300x250 700,150" ] || fail "scene list window at '$placed', not '300x250 700,150'"

# Closing it hides the panel: the window goes away, the editor stays.
"$xwindow" close "$floating"
for _ in $(seq 1 600); do
  [ -z "$(visible_named "シーンリスト")" ] && break
  sleep 0.1
done
[ -z "$(visible_named "シーンリスト")" ] || fail "the scene list window is still shown after closing it"
kill -0 "$editor_pid" 2>/dev/null || fail "closing the scene list ended the editor"
close_main
wait_exit
[ "$status" -eq 0 ] || fail "floating run exited $status"
[ "$(store_value Window.scene.list hide)" = "1" ] ||
  fail "store holds hide=$(store_value Window.scene.list hide) under Window.scene.list, not 1"
[ "$(store_value Window.scene.list floating)" = "1" ] || fail "the scene list no longer floats in the store"
echo "docked outlines placed; the floating scene list opened, hid on close and was stored hidden"
