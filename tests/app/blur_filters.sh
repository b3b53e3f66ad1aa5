#!/bin/sh
# "方向ブラー" (範囲 10, 角度 90, サイズ固定) then "モザイク" (サイズ 16) on a 160 x 96 image
# object, end to end. The preview equals the chain computed here on the CPU: each pixel the
# parabola-weighted mean of 10 texels to its left and 9 to its right (texels at the integer
# part of their position, transparent past the picture), then 16 x 16 cells of their mean
# colour, over the scene's background.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/gradient.png"
convert -size 160x96 gradient:'#ff2000-#20e0ff' -fill '#ffff00' -draw 'rectangle 0,0 40,30' \
  -fill '#ffffff' -draw 'rectangle 100,0 104,95' -alpha off PNG24:"$picture" ||
  fail "convert could not write the picture"

{
  scene_header -b 3366cc 320 180
  image_object 0 "$picture" "$(effect 方向ブラー 範囲=10 角度=90.00 サイズ固定=1)" "$(effect モザイク サイズ=16)"
} | crlf >"$QV_TEST_TMP/blur.vnp2"

expected="$QV_TEST_TMP/expected.png"
picture_search "$picture" '
import math
n = 10
# Premultiplied opaque texels, then each row blurred along x: at 90 degrees the step is one
# pixel to the left, and the single-precision cosine leaves the rows where they are.
texels = [[[int(rgb(x, y)[2 * c:2 * c + 2], 16) / 255.0 for c in range(3)] + [1.0] for x in range(width)]
          for y in range(height)]
def at(row, position):
    column = math.trunc(position)
    return row[column] if 0 <= column < width else [0.0] * 4
blurred = []
for row in texels:
    out = []
    for x in range(width):
        p = x + 0.5
        total = at(row, p)[:]
        weights = 1.0
        for i in range(1, n):
            w = 1.0 - i * i / (n * n)
            for texel in (at(row, p - i), at(row, p + i)):
                total = [t + w * v for t, v in zip(total, texel)]
            weights += 2.0 * w
        out.append([t / weights for t in total])
    blurred.append(out)
# 160 x 96 holds 10 x 6 whole cells of 16: each pixel takes the mean of its cell.
size = 16
cells = {}
for cy in range(height // size):
    for cx in range(width // size):
        block = [blurred[y][x] for y in range(cy * size, cy * size + size) for x in range(cx * size, cx * size + size)]
        cells[cx, cy] = [sum(t[c] for t in block) / len(block) for c in range(4)]
background = (0x33, 0x66, 0xcc)
left, top = (320 - width) // 2, (180 - height) // 2
out = bytearray()
for y in range(180):
    for x in range(320):
        inside = left <= x < left + width and top <= y < top + height
        texel = cells[(x - left) // size, (y - top) // size] if inside else [0.0] * 4
        for c in range(3):
            value = texel[c] * 255.0 + background[c] * (1.0 - texel[3])
            out.append(max(0, min(255, int(value + 0.5))))
sys.stdout.buffer.write(b"P6\n320 180\n255\n" + bytes(out))
' | convert ppm:- "$expected" || fail "the reference chain failed"

got="$QV_TEST_TMP/blur.png"
preview_frame_of blur "$QV_TEST_TMP/blur.vnp2" "$got"
expect_same_picture "$got" "$expected" "the blurred mosaic"
close_editor
echo "the directional blur and mosaic chain matches the CPU chain"
