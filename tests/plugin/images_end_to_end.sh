#!/bin/sh
# Two image objects of a real run, read by the input service: a top-down BMP and a type-2
# TGA that carries a colour map it does not use. The preview's clipboard copy equals
# ImageMagick's composite of the same files over the scene's background.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

pictures="$QV_TEST_TMP/pictures"
mkdir -p "$pictures"
# Rows, columns and alpha differ, so a flip, a shift or a lost alpha shows. Alpha is 0 or 255
# only: the 8-bit copy of a blended edge would round, not the reading.
convert -size 64x48 gradient:'#ff2000-#0040ff' +antialias -fill '#ffff00' -draw 'rectangle 0,0 15,11' \
  -type TrueColor BMP3:"$pictures/bottom_up.bmp" || fail "convert could not write the BMP"
convert -size 64x48 gradient:'#20c040-#a000e0' +antialias -fill '#ffffff' -draw 'rectangle 48,0 63,7' \
  \( -size 64x48 xc:white -fill black -draw 'rectangle 40,30 59,43' \) -alpha off -compose CopyOpacity \
  -composite -compress None TGA:"$pictures/plain.tga" || fail "convert could not write the TGA"

# ImageMagick writes the BMP bottom-up and the TGA without a colour map: turn the rows of the
# one, give the other an identification field and a colour map before its pixels.
python3 - "$pictures" <<'PY' || fail "the fixtures could not be crafted"
import struct, sys
folder = sys.argv[1]

data = bytearray(open(folder + "/bottom_up.bmp", "rb").read())
offset = struct.unpack_from("<I", data, 10)[0]
size, width, height, planes, bits = struct.unpack_from("<IiiHH", data, 14)
assert size == 40 and height > 0 and bits == 24, (size, height, bits)
stride = (width * 3 + 3) & ~3
rows = [data[offset + y * stride:offset + (y + 1) * stride] for y in range(height)]
data[offset:offset + stride * height] = b"".join(reversed(rows))
struct.pack_into("<i", data, 22, -height)
open(folder + "/top_down.bmp", "wb").write(data)

data = open(folder + "/plain.tga", "rb").read()
id_length, map_type, image_type = data[0], data[1], data[2]
bits, descriptor = data[16], data[17]
assert image_type == 2 and map_type == 0 and bits == 32, (image_type, map_type, bits)
pixels = data[18 + id_length:]
identification = b"quelmo"
# 3 entries of 15 bits take 2 bytes each.
colour_map = bytes([0x1f, 0x7c, 0xe0, 0x03, 0x00, 0x7c])
header = struct.pack("<BBBHHBHHHHBB", len(identification), 1, 2, 0, 3, 15, 0, 0,
                     struct.unpack_from("<H", data, 12)[0], struct.unpack_from("<H", data, 14)[0], bits, descriptor)
open(folder + "/mapped.tga", "wb").write(header + identification + colour_map + pixels)
PY

bmp="$pictures/top_down.bmp"
tga="$pictures/mapped.tga"
# ImageMagick reads the turned BMP as the one it wrote. It takes a type-2 TGA's colour map for
# pixels, so the composite below is of the files it wrote, whose pixels the crafted ones hold;
# it tags a TGA's rows with their origin rather than turning them, hence -auto-orient.
[ "$(compare -metric AE "$bmp" "$pictures/bottom_up.bmp" null: 2>&1)" = "0" ] || fail "the top-down BMP lost its picture"

project="$QV_TEST_TMP/images.vnp2"
{
  small_scene_header
  image_object -x -80.00 -y -40.00 0 "$bmp"
  image_object -x 60.00 -y 50.00 1 "$tga"
} | crlf >"$project"

# The objects' top left corners: the scene's middle (160, 120) plus X, Y, less half the picture.
expected="$QV_TEST_TMP/expected.png"
convert -size 320x240 xc:'#3366cc' "$pictures/bottom_up.bmp" -geometry +48+56 -composite \
  \( "$pictures/plain.tga" -auto-orient \) -geometry +188+146 -composite \
  -alpha off "$expected" || fail "convert could not make the composite"

write_window_store 1
start_editor images "$project"
wait_main

got="$QV_TEST_TMP/clipboard.png"
copy_preview_frame "$got"
difference=$(compare -metric AE "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from ImageMagick's composite in $difference pixels ($(identify "$got"))"

close_editor
echo "both images show as ImageMagick composites them"
