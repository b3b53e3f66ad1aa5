#!/bin/sh
# "スクリプト制御" in a real run: an image object whose script moves it 40 pixels right and
# halves its opacity shows as ImageMagick's composite of that; a script that fails leaves the
# background alone and logs the warning.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

# project NAME SCRIPT: a scene with the picture under the script and the standard output.
project() {
  {
    small_scene_header
    image_object 0 "$picture" "$(script_filter "$2")"
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

write_window_store 1

# The picture's top left: the scene's middle (160, 120) plus 40 to the right, less half the picture.
expected="$QV_TEST_TMP/expected.png"
convert -size 320x240 xc:'#3366cc' \( "$picture" -alpha set -channel A -evaluate set 50% +channel \) \
  -geometry +168+96 -composite -alpha off "$expected" || fail "convert could not make the composite"

project ctl "obj.ox = 40 obj.alpha = 0.5"
start_editor script "$QV_TEST_TMP/ctl.vnp2"
wait_main
got="$QV_TEST_TMP/ctl.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 1% "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from ImageMagick's composite in $difference pixels ($(identify "$got"))"
grep -q "register script plugin \[LuaJIT2.1\]" "$data"/Log/*.log || fail "no engine registration in the log"
close_editor

project broken 'error("x")'
background="$QV_TEST_TMP/background.png"
convert -size 320x240 xc:'#3366cc' -alpha off "$background" || fail "convert could not make the background"
rm -f "$data"/Log/*.log
start_editor broken "$QV_TEST_TMP/broken.vnp2"
wait_main
got="$QV_TEST_TMP/broken.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 1% "$got" "$background" null: 2>&1)
[ "$difference" = "0" ] || fail "a failing script left $difference pixels drawn"
grep -q "script exception:" "$data"/Log/*.log || fail "no script exception in the log"
close_editor
echo "the script moves and fades the picture; a failing one leaves the background"
