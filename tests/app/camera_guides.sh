#!/bin/sh
# The camera's guides in the edit preview: a camera at "Y" -500 looking down on its target at the
# origin over a black 640 x 360 scene, "CameraGrid" at its default 1. The main preview (a frame
# with handles) shows the ground grid's grey lines, the whole picture lying below the horizon;
# the clipboard copy of the same frame (a render without handles) shows none.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

{
  scene_header -b 000000 640 360
  next_object=0
  numbered_object 0 0,0 "$(effect カメラ制御 Y=-500.00)"
} | crlf >"$QV_TEST_TMP/guides.vnp2"

# greys PICTURE all|black: the grey pixels (channels within 8 of each other, 25 to 200) of the
# whole picture, or with "black" of the box of the rows and columns holding 100 black pixels or more
# (the preview's picture; the interface's black text holds far fewer).
greys() {
  picture_search "$1" '
box = (0, 0, width - 1, height - 1)
if len(sys.argv) > 1 and sys.argv[1] == "black":
    rows, columns = [0] * height, [0] * width
    for y in range(height):
        for x in range(width):
            if rgb(x, y) == "000000":
                rows[y] += 1
                columns[x] += 1
    ys = [y for y in range(height) if rows[y] >= 100]
    xs = [x for x in range(width) if columns[x] >= 100]
    if not ys or not xs:
        print(0)
        sys.exit()
    box = (xs[0], ys[0], xs[-1], ys[-1])
n = 0
for y in range(box[1], box[3] + 1):
    for x in range(box[0], box[2] + 1):
        i = (y * width + x) * 3
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if max(r, g, b) - min(r, g, b) <= 8 and 25 <= r <= 200:
            n += 1
print(n)' "$2"
}

# grid_shown: the last screenshot's preview holds grid lines.
grid_shown() {
  shown=$(greys "$QV_TEST_TMP/main_shot.png" black)
  missed="$shown grey pixels"
  [ "$shown" -ge 40 ]
}

preview_frame_of guides "$QV_TEST_TMP/guides.vnp2" "$QV_TEST_TMP/copy.png"
shot_until "the preview shows no camera grid" grid_shown
copied=$(greys "$QV_TEST_TMP/copy.png" all)
[ "$copied" -eq 0 ] || fail "the copied frame holds $copied grey pixels"
close_editor
echo "preview $shown grey grid pixels, copied frame $copied"
