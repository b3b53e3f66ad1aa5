#!/bin/sh
# A text drawn by a script in a real run: an image object whose "スクリプト制御" sets the font
# (Noto Sans CJK JP, 64 px, decoration 3, white on blue) and loads "縦書き。ー" written vertically
# and centred (align 13); "PNGファイル出力" from the File menu writes the frame. Its ink box
# (ImageMagick's -trim) is where the reference reading of the layout puts it (within 1 px), and
# the region matches the reference's FreeType rendering placed on the background (34 dB).
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

reference="/usr/bin/python3 $QV_SOURCE_DIR/tests/tools/text_reference.py"
picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
font=$(fc-match -f '%{file}:%{index}' 'Noto Sans CJK JP:style=Regular')
font_file=${font%:*}
font_index=${font##*:}
[ -f "$font_file" ] || fail "Noto Sans CJK JP is not installed"

project="$QV_TEST_TMP/text.vnp2"
{
  scene_header -b 3366cc 480 400
  image_object 0 "$picture" \
    "$(script_filter 'obj.setfont("Noto Sans CJK JP", 64, 3, 0xffffff, 0x0000ff) obj.load("text", "縦書き。ー", 0, 0, 13)')"
} | crlf >"$project"

written="$QV_TEST_TMP/frame.png"
write_window_store 1
start_editor text "$project"
wait_main
output_to "$written" "PNGファイル出力"
wait_output_complete
close_editor
[ -s "$written" ] || fail "no file at $written"

# The reference frame: the reference picture as the object's image, its box centred (align 13)
# on the frame's middle and sampled bilinearly, over the background.
expected="$QV_TEST_TMP/expected.png"
$reference frame "$font_file" "$font_index" 64 3 1 0.5 0 0 0 '縦書き。ー' "$QV_TEST_TMP/expected.ppm" \
  480 400 0 0 3366cc || fail "the reference could not draw the frame"
convert "$QV_TEST_TMP/expected.ppm" "$expected" || fail "convert could not read the reference frame"

got_box=$(convert "$written" -alpha off -fuzz 2% -trim -format '%w %h %X %Y' info:)
want_box=$(convert "$expected" -fuzz 2% -trim -format '%w %h %X %Y' info:)
echo "ink box: written $got_box, reference $want_box"
set -- $got_box $want_box
for i in 1 2 3 4; do
  eval "a=\${$i}; b=\${$((i + 4))}"
  a=${a#+}; b=${b#+}
  d=$((a - b))
  [ "$d" -ge -1 ] && [ "$d" -le 1 ] || fail "ink box $got_box differs from the reference's $want_box"
done
region="$1x$2+${3#+}+${4#+}"
convert "$written" -alpha off -crop "$region" +repage "$QV_TEST_TMP/got_region.png"
convert "$expected" -crop "$region" +repage "$QV_TEST_TMP/want_region.png"
psnr=$(compare -metric PSNR "$QV_TEST_TMP/got_region.png" "$QV_TEST_TMP/want_region.png" null: 2>&1)
echo "PSNR of the region: $psnr dB"
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 34) }' || fail "PSNR $psnr dB is below 34"
echo "the script's vertical text lands where the reference puts it"
