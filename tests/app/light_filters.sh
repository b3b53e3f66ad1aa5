#!/bin/sh
# "発光" (拡散 20, しきい値 50) on a 160 x 90 dark image object whose white 20 x 20 square
# touches its right edge, end to end. The preview equals the filter computed on the CPU by
# tests/effect/filter/light_reference.py (the light above the threshold blurred at sizes 20,
# 10, 5 and 2 and added onto the picture grown by 20 on each side) over the black background;
# the halo reaches past the picture's right edge.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/dark.png"
expected="$QV_TEST_TMP/expected.png"
QV_PICTURE=$picture QV_EXPECTED=$expected QV_TMP=$QV_TEST_TMP python3 -c '
import os, subprocess, sys
import numpy as np
tmp = os.environ["QV_TMP"]
width, height = 160, 90
ys, xs = np.mgrid[0:height, 0:width]
rgb = np.stack([(xs * 3 + ys) % 60 + 10, (ys * 2) % 50 + 20, (xs + ys * 5) % 70 + 15], axis=-1)
rgb[35:55, 140:160] = 255
rgb = rgb.astype(np.uint8)
def png(path, pixels):
    h, w = pixels.shape[:2]
    subprocess.run(["convert", "ppm:-", "PNG24:" + path], input=b"P6\n%d %d\n255\n" % (w, h) + pixels.tobytes(),
                   check=True)
png(os.environ["QV_PICTURE"], rgb)
texels = np.concatenate([rgb / 255.0, np.ones((height, width, 1))], axis=-1).astype(np.float32)
texels.tofile(tmp + "/light_in.raw")
script = os.environ["QV_SOURCE_DIR"] + "/tests/effect/filter/light_reference.py"
arguments = [tmp + "/light_in.raw", tmp + "/light_out.raw", str(width), str(height), "bloom", "100", "20", "50", "0",
             "-1", "0", "0", "0"]
size = subprocess.run([sys.executable, script] + arguments, check=True, capture_output=True, text=True)
out_width, out_height = (int(v) for v in size.stdout.split()[:2])
bloom = np.fromfile(tmp + "/light_out.raw", dtype=np.float32).reshape(out_height, out_width, 4)
frame = np.zeros((180, 320, 4))
left, top = (320 - out_width) // 2, (180 - out_height) // 2
frame[top:top + out_height, left:left + out_width] = bloom
# Over the black background the premultiplied colour is the pixel.
png(os.environ["QV_EXPECTED"], np.clip(np.floor(frame[..., :3] * 255.0 + 0.5), 0, 255).astype(np.uint8))
' || fail "the reference filter failed"

{
  scene_header -b 000000 320 180
  image_object 0 "$picture" "$(effect 発光 拡散=20 しきい値=50.0)"
} | crlf >"$QV_TEST_TMP/light.vnp2"

got="$QV_TEST_TMP/light.png"
preview_frame_of light "$QV_TEST_TMP/light.vnp2" "$got"
expect_same_picture "$got" "$expected" "the bloom"
# The picture spans scene columns 80-239; the halo of the square lies beyond.
halo=$(picture_search "$got" 'print(rgb(245, 90))')
[ "$halo" != "000000" ] || fail "no halo beyond the picture's right edge"
close_editor
echo "the bloom matches the CPU filter and shines past the picture"
