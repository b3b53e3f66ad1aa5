#!/bin/sh
# "パーティクル出力" in real runs: a picture emitted at 20 a second, turned about random axes
# and falling under "重力" 200, over frames 0-59 of a 160 x 120 scene, written with
# "AVIファイル出力" whole and then through the selected range ("[" at the cursor's frame 30,
# End, "]" at 59). ffmpeg's framemd5 gives the same frames 30-59 both times, since a frame's
# particles depend on nothing drawn before it; the object moved to another layer draws
# other particles.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

# project NAME LAYER: the particle object on LAYER, the cursor at frame 30.
project() {
  next_object=0
  {
    scene_header -b 000000 -c 30 160 120
    numbered_object "$2" 0,59 "$(effect 画像ファイル "ファイル=$picture")" \
      "$(effect パーティクル出力 出力頻度=20.0 重力=200.00 3Dランダム回転=1)"
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

select_30_to_59() {
  xdotool key --window "$main_window" --delay 200 bracketleft End bracketright \
    || fail "xdotool could not select the range"
}

project whole 0
export_avi whole
! unbuilt_operations || fail "an operation of the particle output is not built"
cp "$QV_TEST_TMP/whole.vnp2" "$QV_TEST_TMP/range.vnp2"
before_output=select_30_to_59
export_avi range
before_output=
project moved 3
export_avi moved

frame_md5s "$QV_TEST_TMP/whole.avi" >"$QV_TEST_TMP/whole.md5"
frame_md5s "$QV_TEST_TMP/range.avi" >"$QV_TEST_TMP/range.md5"
frame_md5s "$QV_TEST_TMP/moved.avi" >"$QV_TEST_TMP/moved.md5"
for name in whole moved; do
  [ "$(wc -l <"$QV_TEST_TMP/$name.md5")" -eq 60 ] || fail "$name: $(wc -l <"$QV_TEST_TMP/$name.md5") frames, not 60"
done
[ "$(wc -l <"$QV_TEST_TMP/range.md5")" -eq 30 ] || fail "the range gave $(wc -l <"$QV_TEST_TMP/range.md5") frames, not 30"
# The frames change as the particles move: no two alike.
[ "$(sort -u "$QV_TEST_TMP/whole.md5" | wc -l)" -eq 60 ] || fail "some frames of the stream are alike"
sed -n 31,60p "$QV_TEST_TMP/whole.md5" >"$QV_TEST_TMP/whole_30.md5"
cmp -s "$QV_TEST_TMP/whole_30.md5" "$QV_TEST_TMP/range.md5" \
  || fail "frames 30-59 differ between the whole output and the range: $(diff "$QV_TEST_TMP/whole_30.md5" "$QV_TEST_TMP/range.md5" | head -n 4)"
echo "frames 30-59 alike whether written from frame 0 or from 30"
same=$(sed -n 31,60p "$QV_TEST_TMP/moved.md5" | paste -d' ' - "$QV_TEST_TMP/whole_30.md5" | awk '$1 == $2' | wc -l)
[ "$same" -eq 0 ] || fail "$same of frames 30-59 are alike on layers 0 and 3"
echo "on layer 3 every one of frames 30-59 differs from layer 0"
