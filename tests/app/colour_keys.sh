#!/bin/sh
# "クロマキー" (基準色 00ff00) then "単色化" at its defaults on an image object, end to
# end: the green half is keyed out and shows the background, the red half turns grey 76.
# The preview equals the chain computed here on the CPU: the key's border correction of 1
# lowers the red texels beside the keyed half and at the picture's edge, where the 3 x 3
# square reaches outside.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/halves.png"
convert -size 80x90 xc:'#00ff00' -size 80x90 xc:'#ff0000' +append -alpha off PNG24:"$picture" ||
  fail "convert could not write the picture"

{
  scene_header -b 3366cc 320 180
  image_object 0 "$picture" "$(effect クロマキー 基準色=00ff00)" "$(effect 単色化)"
} | crlf >"$QV_TEST_TMP/keys.vnp2"

expected="$QV_TEST_TMP/expected.png"
python3 -c '
import sys
width, height, left, top = 160, 90, 80, 45
def red(x, y):
    return 0 <= x < width and 0 <= y < height and x >= width // 2
def keep(x, y):
    # The key map w is 1 on red, 0 on green and outside; k = S x w / 9 with border correction 1.
    if not red(x, y):
        return 0.0
    return sum(red(x + i, y + j) for i in (-1, 0, 1) for j in (-1, 0, 1)) / 9.0
background = (0x33, 0x66, 0xcc)
out = bytearray()
for y in range(180):
    for x in range(320):
        k = keep(x - left, y - top)
        # Monochrome keeping luminance: the premultiplied red (k, 0, 0) becomes grey 0.299 k.
        for c in range(3):
            value = 0.299 * k * 255.0 + background[c] * (1.0 - k)
            out.append(max(0, min(255, int(value + 0.5))))
sys.stdout.buffer.write(b"P6\n320 180\n255\n" + bytes(out))
' | convert ppm:- "$expected" || fail "the reference chain failed"

got="$QV_TEST_TMP/keys.png"
preview_frame_of keys "$QV_TEST_TMP/keys.vnp2" "$got"
expect_same_picture "$got" "$expected" "the keyed frame"
close_editor
echo "the chroma key and monochrome chain matches the CPU chain"
