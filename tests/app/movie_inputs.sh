#!/bin/sh
# The movie and image-sequence inputs in real runs, each on a project the test writes:
# - movie.vnp2: a 320 x 240 scene at 30 fps whose one object plays a 10 s rawvideo
#   bgr24 AVI (ffmpeg's testsrc) from "再生位置" 2 s at speed 100 %; with the cursor at
#   the object's frame 30 the preview's clipboard copy is the file's frame at 3 s, as
#   ffmpeg -ss 3 decodes it.
# - sequence.vnp2: img0005.png ... img0010.png without img0008.png as an image
#   sequence; with the cursor on the object's fourth frame the copy is img0007.png.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

media="$QV_TEST_TMP/media"
mkdir -p "$media"
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=10 -c:v rawvideo -pix_fmt bgr24 \
  "$media/f.avi" || fail "ffmpeg could not write the AVI"
ffmpeg -v error -ss 3 -i "$media/f.avi" -frames:v 1 "$media/at3.png" || fail "ffmpeg could not decode 3 s"
# Six different pictures numbered 5 to 10; number 8 is missing.
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=1 -frames:v 6 -start_number 5 "$media/img%04d.png" \
  || fail "ffmpeg could not write the sequence"
rm "$media/img0008.png"

{
  scene_header -b 3366cc -c 40 320 240
  cat <<PROJECT
[0]
layer=0
frame=10,309
[0.0]
effect.name=動画ファイル
再生位置=2.000
再生速度=100.00
ファイル=$media/f.avi
PROJECT
  standard_drawing 0.1
} | crlf >"$QV_TEST_TMP/movie.vnp2"

{
  scene_header -b 3366cc -c 3 320 240
  cat <<PROJECT
[0]
layer=0
frame=0,5
[0.0]
effect.name=画像ファイル
ファイル=$media/img0005.png
表示番号=5
連番ファイル=1
PROJECT
  standard_drawing 0.1
} | crlf >"$QV_TEST_TMP/sequence.vnp2"

# check NAME REFERENCE: opens NAME.vnp2, copies the preview's frame and compares it.
check() {
  got="$QV_TEST_TMP/$1.png"
  preview_frame_of "$1" "$QV_TEST_TMP/$1.vnp2" "$got"
  difference=$(compare -metric AE -fuzz 1% "$got" "$2" null: 2>&1)
  case "$difference" in
    ''|*[!0-9]*) fail "$1: compare failed: $difference ($(identify "$got"))" ;;
  esac
  [ "$difference" -eq 0 ] || fail "$1: the frame differs from $(basename "$2") in $difference pixels"
  close_editor "$1"
  echo "$1: the preview shows $(basename "$2")"
}

check movie "$media/at3.png"
check sequence "$media/img0007.png"
# QV_KEEP=FOLDER keeps the copies and their references for a look.
if [ -n "${QV_KEEP:-}" ]; then
  cp "$QV_TEST_TMP"/*.png "$media/at3.png" "$media/img0007.png" "$QV_KEEP"/
fi
