#!/bin/sh
# A movement script in a real run: "%Script%/move.tra2" declares a parameter 速さ of 300
# and returns the start point plus 速さ × the time. A white 20 x 20 picture whose X track
# uses it from -200, at frame 15 of a 30 fps scene (0.5 s), stands at -50: its centre at
# x = 270 of 640 in the frame "PNGファイル出力" writes, as ImageMagick finds it.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

square="$QV_TEST_TMP/square.png"
convert -size 20x20 xc:white PNG24:"$square" || fail "convert could not write the square"

mkdir -p "$data/Script"
{
  echo "--param:速さ,300"
  echo 'return obj.getpoint(0) + obj.getpoint("param") * obj.getpoint("time")'
} | crlf >"$data/Script/move.tra2"
printf '%s\n' "[move.tra2]" "trust=1" | crlf >"$data/module.ini"

{
  scene_header -b 000000 -a 48000 -c 15 640 360
  image_object -f 0,29 -x "-200.00,-200.00,move,0" 0 "$square"
} | crlf >"$QV_TEST_TMP/move.vnp2"

write_window_store 2
rm -f "$data"/Log/*.log
start_editor move "$QV_TEST_TMP/move.vnp2"
wait_main
mkdir -p "$QV_TEST_TMP/out"
output_to "$QV_TEST_TMP/out/frame.png" PNGファイル出力
wait_output_complete
close_editor
if grep -q "script exception\|script params load faild" "$data"/Log/*.log; then
  fail "the movement failed: $(grep "script exception\|script params load faild" "$data"/Log/*.log | head -n1)"
fi
written=$(ls "$QV_TEST_TMP/out"/*.png 2>/dev/null | head -n1)
[ -n "$written" ] || fail "no PNG file written"
box=$(convert "$written" -threshold 50% -trim -format '%w %h %X %Y' info:) || fail "convert could not trim the frame"
set -- $box
centre_x=$(($3 + $1 / 2))
centre_y=$(($4 + $2 / 2))
[ "$1" -eq 20 ] && [ "$2" -eq 20 ] || fail "the square is $1 x $2, not 20 x 20"
[ "$centre_x" -ge 269 ] && [ "$centre_x" -le 271 ] || fail "the square's centre is at x = $centre_x, not 270"
[ "$centre_y" -ge 179 ] && [ "$centre_y" -le 181 ] || fail "the square's centre is at y = $centre_y, not 180"
echo "the movement script puts the square's centre at ($centre_x, $centre_y)"
