#!/bin/sh
# "リサイズ" (拡大率 50) then "フェード" (its defaults) on a 160 x 90 image object over frames
# 0-59, end to end, at frame 7. The resize averages each 2 x 2 block into an 80 x 45 picture;
# seven frames into the half-second fade-in it is drawn at opacity 7/15 in the middle of the
# scene (half a pixel off the rows: 45 is odd), over the scene's background.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
resized="$QV_TEST_TMP/resized.png"
QV_PICTURE=$picture QV_RESIZED=$resized python3 -c '
import os, subprocess
# Neighbouring pixels differ, so a wrong kernel or a shifted block shows.
def colour(x, y):
    return ((x * 37 + y * 11) % 256, (y * 53 + x * 29 + 40) % 256, (x * 5 + y * 7 + 90) % 256)
def write(path, width, height, texel):
    body = bytes(c for y in range(height) for x in range(width) for c in texel(x, y))
    head = b"P6\n%d %d\n255\n" % (width, height)
    subprocess.run(["convert", "ppm:-", "PNG24:" + path], input=head + body, check=True)
def mean(x, y):
    block = [colour(2 * x + i, 2 * y + j) for i in (0, 1) for j in (0, 1)]
    return tuple(round(sum(c[k] for c in block) / 4) for k in range(3))
write(os.environ["QV_PICTURE"], 160, 90, colour)
write(os.environ["QV_RESIZED"], 80, 45, mean)
' || fail "the reference resize failed"
expected="$QV_TEST_TMP/expected.pam"
/usr/bin/python3 "$QV_SOURCE_DIR/tests/app/draw_reference.py" "$expected" 320 180 3366cc \
  -p "$resized" 0 0 0 0.46666667 && convert "$expected" "$QV_TEST_TMP/expected.png" || fail "no reference frame"

{
  scene_header -b 3366cc -c 7 320 180
  image_object -f 0,59 0 "$picture" "$(effect リサイズ 拡大率=50.000)" "$(effect フェード)"
} | crlf >"$QV_TEST_TMP/time.vnp2"

got="$QV_TEST_TMP/time.png"
preview_frame_of time "$QV_TEST_TMP/time.vnp2" "$got"
# Rows 67 and 112 have their centres exactly on the picture's top and bottom edges; which of
# the two a rasteriser covers is its own convention, not the filters': both are left out.
for _picture in "$got" "$QV_TEST_TMP/expected.png"; do
  convert "$_picture" -fill black -draw "rectangle 0,67 319,67" -draw "rectangle 0,112 319,112" \
    "${_picture%.png}-inner.png" || fail "convert could not mask the edge rows"
done
expect_same_picture "$QV_TEST_TMP/time-inner.png" "$QV_TEST_TMP/expected-inner.png" "the resized, fading frame"
close_editor
echo "the resize and fade chain matches the CPU chain"
