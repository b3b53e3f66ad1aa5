#!/bin/sh
# A script file in the script folder, end to end: "@fx.anm2" holding "Blur" registers
# "Blur@fx", and an image object under it is moved by the script's "--track" default,
# as ImageMagick composites it.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

mkdir -p "$data/Script"
{
  echo "-- text before the first script belongs to none"
  echo "@Blur"
  echo "--track0:Move,-200,200,40"
  echo "--track1:Lift,-200,200,-10"
  echo "obj.ox = obj.ox + obj.track0"
  echo "obj.oy = obj.oy + obj.track1"
} | crlf >"$data/Script/@fx.anm2"
# The file counts as accepted, as the trust list stores it.
printf '%s\n' "[@fx.anm2]" "trust=1" | crlf >"$data/module.ini"

{
  small_scene_header
  image_object 0 "$picture" "effect.name=Blur@fx"
} | crlf >"$QV_TEST_TMP/fx.vnp2"

write_window_store 2

# The scene's middle (160, 120), moved 40 right and 10 up, less half the picture.
expected="$QV_TEST_TMP/expected.png"
convert -size 320x240 xc:'#3366cc' "$picture" -geometry +168+86 -composite -alpha off "$expected" \
  || fail "convert could not make the composite"

start_editor fx "$QV_TEST_TMP/fx.vnp2"
wait_main
got="$QV_TEST_TMP/fx.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 1% "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from ImageMagick's composite in $difference pixels ($(identify "$got"))"
grep -q "register effect \[Blur@fx\]" "$data"/Log/*.log || fail "no registration of Blur@fx in the log"
if grep -q "script exception" "$data"/Log/*.log; then
  fail "the script failed: $(grep "script exception" "$data"/Log/*.log | head -n1)"
fi
close_editor
echo "Blur@fx moves the picture by its track defaults"
