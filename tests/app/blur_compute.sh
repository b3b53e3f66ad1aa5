#!/bin/sh
# "ぼかし" at "範囲" 200 on an image object, end to end: a range this wide runs
# the blur's compute passes, which write read-write images. The preview equals
# a box blur computed here on the CPU: four passes (down, across, down,
# across) of 201 taps each, every pass widening the picture by 200 pixels,
# the result over the scene's background.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

# Blocks on a gradient, larger than the scene: the blurred frame is opaque in
# its middle and has a colour of its own at every place.
picture="$QV_TEST_TMP/picture.png"
convert -size 480x360 gradient:'#ff2000-#20e0ff' -fill '#ffff00' -draw 'rectangle 0,0 179,119' \
  -fill '#000000' -draw 'rectangle 300,240 479,359' -fill '#ffffff' -draw 'rectangle 220,0 259,359' \
  -alpha off PNG24:"$picture" ||
  fail "convert could not write the picture"

{
  small_scene_header
  image_object 0 "$picture" "$(printf 'effect.name=ぼかし\n範囲=200\n縦横比=0.00\n光の強さ=0.0\nサイズ固定=0')"
} | crlf >"$QV_TEST_TMP/blur.vnp2"
write_window_store

expected="$QV_TEST_TMP/expected.png"
picture_search "$picture" '
# Premultiplied planes of rows: red, green, blue, alpha.
planes = [[[pixels[(y * width + x) * 3 + c] / 255.0 for x in range(width)] for y in range(height)]
          for c in range(3)]
planes.append([[1.0] * width for _ in range(height)])

def widen(lane, radius):
    # Each output is the mean of the 2r + 1 inputs up to it; outside the picture is transparent.
    divide = 1.0 / (2 * radius + 1)
    out, total = [], 0.0
    for pos in range(len(lane) + 2 * radius):
        if pos < len(lane):
            total += lane[pos]
        out.append(total * divide)
        if pos >= 2 * radius:
            total -= lane[pos - 2 * radius]
    return out

def across(plane, radius):
    return [widen(row, radius) for row in plane]

def down(plane, radius):
    columns = across([list(column) for column in zip(*plane)], radius)
    return [list(row) for row in zip(*columns)]

for step in (down, across, down, across):
    planes = [step(plane, 100) for plane in planes]

background = (0x33, 0x66, 0xcc)
rows, columns = len(planes[3]), len(planes[3][0])
left, top = (columns - 320) // 2, (rows - 240) // 2
out = bytearray()
for y in range(top, top + 240):
    for x in range(left, left + 320):
        alpha = planes[3][y][x]
        for c in range(3):
            value = planes[c][y][x] * 255.0 + background[c] * (1.0 - alpha)
            out.append(max(0, min(255, int(value + 0.5))))
sys.stdout.buffer.write(b"P6\n320 240\n255\n" + bytes(out))
' | convert ppm:- "$expected" || fail "the reference blur failed"

start_editor blur "$QV_TEST_TMP/blur.vnp2"
wait_main
got="$QV_TEST_TMP/blur.png"
copy_preview_frame "$got"
# Half floats between the passes and the rounding to bytes stay well inside the fuzz.
difference=$(compare -metric AE -fuzz 1% "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the blurred frame differs from the CPU blur in $difference pixels ($(identify "$got"))"
close_editor
echo "the wide blur's compute passes match the CPU blur"
