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
    cat <<PROJECT
[0]
layer=0
frame=0,99
[0.0]
effect.name=画像ファイル
ファイル=$picture
[0.1]
effect.name=スクリプト制御
スクリプト=$2
[0.2]
effect.name=標準描画
X=0.00
Y=0.00
Z=0.00
拡大率=100.000
透明度=0.00
合成モード=通常
PROJECT
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1"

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
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"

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
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
echo "the script moves and fades the picture; a failing one leaves the background"
