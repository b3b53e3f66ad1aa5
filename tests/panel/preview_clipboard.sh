#!/bin/sh
# The main preview of a real run: a right click in it and its first clipboard
# item put the cursor frame of a 320 x 240 scene on the desktop clipboard as
# other programs read it: the white 100 x 100 square of its figure object over the
# background; the log names the rendered frame and no unbuilt operation of the figure.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

project="$QV_TEST_TMP/bg.vnp2"
{
  small_scene_header
  cat <<'PROJECT'
[0]
layer=0
frame=0,99
[0.0]
effect.name=図形
図形の種類=四角形
サイズ=100
縦横比=0.00
ライン幅=4000
色=ffffff
角を丸くする=0
PROJECT
  standard_drawing 0.1
} | crlf >"$project"

write_window_store 1
start_editor preview "$project"
wait_main

got="$QV_TEST_TMP/clipboard.png"
copy_preview_frame "$got"
expected="$QV_TEST_TMP/expected.png"
convert -size 320x240 xc:'#3366cc' -fill white -draw 'rectangle 110,70 209,169' "$expected" ||
  fail "convert could not make the reference"
difference=$(compare -metric AE "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "clipboard image differs from the square over the background in $difference pixels ($(identify "$got"))"

close_editor
grep -q "rendered video frame \[0\](0)" "$data"/Log/*.log || fail "the log lacks the rendered frame"
! grep -q "not built\. in Effect::FigureLoad::" "$data"/Log/*.log || fail "the log names an unbuilt operation of the figure"
echo "the preview's frame reached the clipboard"
