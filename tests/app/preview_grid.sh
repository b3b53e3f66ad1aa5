#!/bin/sh
# The XY grid of the main preview: with "GridXY" on in the store, a black 320 x 240 scene shown
# at 100 % shows its vertical grid lines ("GridLine", translucent white) every 8 pixels, the one
# through the frame's centre once, for a grid width of 8; a grid width of 7 shows none. The
# grid height of 7 keeps the rows free of lines.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

# grid_project FILE WIDTH: the black scene with that grid width and no object.
grid_project() {
  {
    scene_header -b 000000 320 240
    printf 'display.grid.width=%s\ndisplay.grid.height=7\n' "$2"
  } | crlf >"$1"
}

# grid_columns: on the last screenshot, the middle row of the black frame (the rows holding 100
# black pixels or more), from its first black pixel to its last: "frame LEFT RIGHT" and then the
# middle of each run of grey pixels (channels within 4, 8 to 90) across it, one a line.
grid_columns() {
  picture_search "$QV_TEST_TMP/main_shot.png" '
rows = [y for y in range(height) if sum(1 for x in range(width) if rgb(x, y) == "000000") >= 100]
if not rows:
    sys.exit(0)
y = (rows[0] + rows[-1]) // 2
blacks = [x for x in range(width) if rgb(x, y) == "000000"]
print("frame", blacks[0], blacks[-1])
def grey(x):
    i = (y * width + x) * 3
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    return max(r, g, b) - min(r, g, b) <= 4 and 8 <= r <= 90
run = []
for x in range(blacks[0], blacks[-1] + 1):
    if grey(x):
        run.append(x)
    elif run:
        print((run[0] + run[-1]) / 2)
        run = []'
}

# grid_lines_every_8: the frame shows 37 lines or more 8 pixels apart, one of them through its middle.
grid_lines_every_8() {
  grid_columns >"$QV_TEST_TMP/columns.txt"
  missed="lines found: $(tr '\n' ' ' <"$QV_TEST_TMP/columns.txt")"
  python3 - "$QV_TEST_TMP/columns.txt" <<'PY'
import sys
lines = open(sys.argv[1]).read().split("\n")
if not lines or not lines[0].startswith("frame"):
    sys.exit(1)
_, left, right = lines[0].split()
centre = (int(left) + int(right)) / 2
found = [float(v) for v in lines[1:] if v]
steps = [b - a for a, b in zip(found, found[1:])]
ok = len(found) >= 37 and all(abs(s - 8) <= 1 for s in steps)
ok = ok and min(abs(v - centre) for v in found) <= 1.5
sys.exit(0 if ok else 1)
PY
}

# grid_none: the frame is shown and holds no line.
grid_none() {
  grid_columns >"$QV_TEST_TMP/columns.txt"
  missed="seen: $(tr '\n' ' ' <"$QV_TEST_TMP/columns.txt")"
  [ "$(head -n1 "$QV_TEST_TMP/columns.txt" | cut -d' ' -f1)" = frame ] && [ "$(wc -l <"$QV_TEST_TMP/columns.txt")" -eq 1 ]
}

for spacing in 8 7; do
  project="$QV_TEST_TMP/grid$spacing.vnp2"
  grid_project "$project" "$spacing"
  write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Window.preview]" "DisplayZoom=100" \
    "[Render.video]" "GridXY=1"
  start_editor "grid$spacing" "$project"
  wait_main
  if [ "$spacing" -eq 8 ]; then
    shot_until "no grid lines every 8 pixels" grid_lines_every_8
    echo "width 8: $(($(wc -l <"$QV_TEST_TMP/columns.txt") - 1)) lines"
  else
    # The frame must be on the screen before its lack of lines means anything.
    shot_until "no frame without grid lines" grid_none
    echo "width 7: no lines"
  fi
  close_editor "grid $spacing"
  [ "$(store_value Render.video GridXY)" = 1 ] || fail "GridXY was not kept on"
done
