#!/bin/sh
# An image object through the whole road in a real run: a 64 x 48 PNG moved by "座標",
# turned by "回転", scaled by "拡大率", faded by "透明度", blurred by "ぼかし" and drawn by
# "標準描画" in a 320 x 240 scene. The preview's first clipboard item gives the frame as other
# programs read it; it differs from the road test's CPU reference in no more pixels than the
# picture's outline holds.
set -u
program=$1
xwindow=$2
render_tests=$3
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

reference="$QV_TEST_TMP/reference"
mkdir -p "$reference"
QV_ROAD_OUTPUT="$reference" "$render_tests" --gtest_filter='ObjectRoad.ImageMovedTurnedScaledFadedAndBlurred' \
  >"$QV_TEST_TMP/reference.log" 2>&1 || fail "the road test failed: $(tail -n 20 "$QV_TEST_TMP/reference.log")"
for file in road.png reference.png outline.txt; do
  [ -s "$reference/$file" ] || fail "the road test wrote no $file"
done
outline=$(cat "$reference/outline.txt")

project="$QV_TEST_TMP/road.vnp2"
{
  small_scene_header
  # The filters come after the drawing here.
  image_object 0 "$reference/road.png"
  cat <<PROJECT
[0.2]
effect.name=座標
X=40.00
Y=-30.00
Z=0.00
[0.3]
effect.name=回転
X=0.00
Y=0.00
Z=30.00
[0.4]
effect.name=拡大率
拡大率=80.000
[0.5]
effect.name=透明度
透明度=20.00
[0.6]
effect.name=ぼかし
範囲=3
PROJECT
} | crlf >"$project"

write_window_store 1
start_editor road "$project"
wait_main

got="$QV_TEST_TMP/clipboard.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 2% "$got" "$reference/reference.png" null: 2>&1)
case "$difference" in
  ''|*[!0-9]*) fail "compare failed: $difference ($(identify "$got"))" ;;
esac
[ "$difference" -le "$outline" ] \
  || fail "the frame differs from the reference in $difference pixels, more than the $outline of the outline"

close_editor
echo "the road's frame matches the reference outside the outline ($difference of $outline pixels differ)"
