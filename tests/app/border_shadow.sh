#!/bin/sh
# "縁取り" (サイズ 5) then "ドロップシャドウ" (defaults) on a 160 x 90 image object with a
# transparent hole, end to end. The preview equals the chain computed by decoration_reference.py:
# the outline around the picture and the hole's rim, the blurred shadow 40 left and 24 down
# behind it, and the picture where it stood without the shadow.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/holed.png"
convert -size 160x90 gradient:'#ff2000-#20e0ff' -fill '#ffff00' -draw 'rectangle 0,0 40,30' \
  \( +clone -fill white -colorize 100 -fill black -draw 'rectangle 60,30 99,59' \) \
  -alpha off -compose CopyOpacity -composite PNG32:"$picture" || fail "convert could not write the picture"

{
  scene_header -b 3366cc 320 180
  image_object 0 "$picture" "$(effect 縁取り サイズ=5)" "$(effect ドロップシャドウ)"
} | crlf >"$QV_TEST_TMP/border.vnp2"

expected="$QV_TEST_TMP/expected.png"
convert "$picture" -depth 8 rgba:- | python3 "$QV_SOURCE_DIR/tests/app/decoration_reference.py" 160 90 |
  convert ppm:- "$expected" || fail "the reference chain failed"

got="$QV_TEST_TMP/border.png"
preview_frame_of border "$QV_TEST_TMP/border.vnp2" "$got"
expect_same_picture "$got" "$expected" "the bordered picture and its shadow"
close_editor
echo "the border and drop shadow chain matches the CPU chain"
