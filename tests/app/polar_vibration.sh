#!/bin/sh
# "極座標変換" (defaults) then "振動" (周期 4, ランダムに強さを変える off) on a 100 x 50 image
# object, end to end, at frame 2, the top of the shake's sine. The preview equals the picture
# wrapped around a 96 x 96 disc by polar_reference.py, centred on the object's position (the
# filter resets the centre) and moved by (10, 10).
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/band.png"
convert -size 100x50 gradient:'#ff2000-#20e0ff' -fill '#ffff00' -draw 'rectangle 0,0 24,12' \
  -fill '#102060' -draw 'rectangle 60,30 79,49' -alpha off PNG24:"$picture" ||
  fail "convert could not write the picture"

{
  scene_header -b 3366cc -c 2 320 180
  image_object 0 "$picture" "$(effect 極座標変換)" "$(effect 振動 周期=4 ランダムに強さを変える=0)"
} | crlf >"$QV_TEST_TMP/polar.vnp2"

expected="$QV_TEST_TMP/expected.png"
convert "$picture" -depth 8 rgba:- | python3 "$QV_SOURCE_DIR/tests/app/polar_reference.py" 100 50 10 10 |
  convert ppm:- "$expected" || fail "the reference chain failed"

got="$QV_TEST_TMP/polar.png"
preview_frame_of polar "$QV_TEST_TMP/polar.vnp2" "$got"
expect_same_picture "$got" "$expected" "the shaken disc"
close_editor
echo "the disc matches the CPU chain, moved by (10, 10)"
