#!/bin/sh
# The script functions in a real run of an image under "スクリプト制御". A text
# that prints at a chosen level (random numbers, bit operations, a nested and a
# cyclic table, the build number) and asks for a filter that does not exist
# leaves those lines in the editor's log; one that flips the picture through
# obj.effect, and one that draws it twice through obj.multiobject, show as
# ImageMagick's composites of the picture.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

# project NAME SCRIPT: a scene with the picture, the standard output and the script.
project() {
  {
    small_scene_header
    # The script comes after the drawing here.
    image_object 0 "$picture"
    printf '[0.2]\n%s\n' "$(script_filter "$2")"
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

# compare_preview NAME EXPECTED: the preview's copy against an expected frame.
compare_preview() {
  got="$QV_TEST_TMP/$1.png"
  copy_preview_frame "$got"
  difference=$(compare -metric AE -fuzz 1% "$got" "$2" null: 2>&1)
  [ "$difference" = "0" ] || fail "$1: the frame differs from ImageMagick's in $difference pixels ($(identify "$got"))"
}

write_window_store 1

project lines 'print("@warn", rand(1, 6, -10, 5), OR(-1, 0), {1, {2, "x"}}, obj.getinfo("version")) local t = {} t.t = t print(t) obj.effect("無いフィルタ")'
start_editor lines "$QV_TEST_TMP/lines.vnp2"
wait_main

# The preview draws the first frame once the window is up.
expect_line() {
  for _ in $(seq 1 300); do
    grep -qF "$1" "$data"/Log/*.log 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the log holds no line with: $1"
}
expect_line '[WARN] [スクリプト制御] 4 4294967295 {1,{2,"x"}} 2001000'
expect_line '[SCRIPT] [スクリプト制御] {t={...}}'
expect_line '[SCRIPT] [スクリプト制御] invalid filter effect. effect=無いフィルタ'
if grep -qF "script exception" "$data"/Log/*.log; then
  fail "the script failed"
fi
close_editor

# The picture mirrored left to right, in the middle of the scene.
flipped="$QV_TEST_TMP/flipped-expected.png"
convert -size 320x240 xc:'#3366cc' \( "$picture" -flop \) -geometry +128+96 -composite -alpha off "$flipped" \
  || fail "convert could not make the flipped composite"
project flipped 'obj.effect("反転", "左右反転", 1)'
start_editor flipped "$QV_TEST_TMP/flipped.vnp2"
wait_main
compare_preview flipped "$flipped"
close_editor

# Two pieces, 50 pixels left and right of the middle; the object itself is not drawn again.
twice="$QV_TEST_TMP/twice-expected.png"
convert -size 320x240 xc:'#3366cc' "$picture" -geometry +78+96 -composite "$picture" -geometry +178+96 -composite \
  -alpha off "$twice" || fail "convert could not make the two pieces"
project twice 'obj.multiobject(2, function() obj.ox = obj.index * 100 - 50 end)'
start_editor twice "$QV_TEST_TMP/twice.vnp2"
wait_main
compare_preview twice "$twice"
close_editor
echo "the script's lines reached the log; obj.effect and obj.multiobject drew as ImageMagick does"
