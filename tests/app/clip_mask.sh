#!/bin/sh
# "クリッピング" (左 40), "マスク" with a white disc fitted to the image, then "グラデーション"
# multiplying, on a 160 x 90 image object, end to end. The clip keeps the right 120 columns in
# place on screen (scene columns 80-119 show the background); the disc PNG is as large as the
# clipped image, so each pixel takes its own mask texel; the white gradient multiplied atop an
# opaque pixel leaves it. The preview equals the chain computed here.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
disc="$QV_TEST_TMP/disc.png"
expected="$QV_TEST_TMP/expected.png"
QV_PICTURE=$picture QV_DISC=$disc QV_EXPECTED=$expected python3 -c '
import os, subprocess
def colour(x, y):
    return ((x * 37 + y * 11) % 256, (y * 53 + 40) % 256, (x * 5 + y * 7 + 90) % 256)
def inside(x, y):
    return (x + 0.5 - 60) ** 2 + (y + 0.5 - 45) ** 2 <= 40 ** 2
def write(path, width, height, texel):
    body = bytes(c for y in range(height) for x in range(width) for c in texel(x, y))
    head = b"P6\n%d %d\n255\n" % (width, height)
    subprocess.run(["convert", "ppm:-", "PNG24:" + path], input=head + body, check=True)
write(os.environ["QV_PICTURE"], 160, 90, colour)
write(os.environ["QV_DISC"], 120, 90, lambda x, y: (255, 255, 255) if inside(x, y) else (0, 0, 0))
def frame(x, y):
    # The clipped image spans scene columns 120-239 and rows 45-134.
    if 120 <= x < 240 and 45 <= y < 135 and inside(x - 120, y - 45):
        return colour(x - 80, y - 45)
    return (0x33, 0x66, 0xcc)
write(os.environ["QV_EXPECTED"], 320, 180, frame)
' || fail "the reference chain failed"

{
  scene_header -b 3366cc 320 180
  image_object 0 "$picture" "$(effect クリッピング 左=40)" \
    "$(effect マスク "マスクの種類=$disc" 元のサイズに合わせる=1)" "$(effect グラデーション 合成モード=乗算)"
} | crlf >"$QV_TEST_TMP/clip.vnp2"

got="$QV_TEST_TMP/clip.png"
preview_frame_of clip "$QV_TEST_TMP/clip.vnp2" "$got"
expect_same_picture "$got" "$expected" "the clipped and masked frame"
close_editor
echo "the clip, mask and gradation chain matches the CPU chain"
