#!/bin/sh
# Colours of movie clips in real runs, each the only object of a scene of its size: the
# preview's clipboard copy of a 1280 x 720 MJPEG clip (whose decoder states BT.601, full range)
# against ffmpeg's own decode, and of raw YUY2 clips, which state nothing, against the height
# rule's references: BT.709 limited range at 1280 x 720, BT.601 at 640 x 360. Each at least 40 dB.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

media="$QV_TEST_TMP/media"
mkdir -p "$media"
ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=30 -frames:v 1 -c:v mjpeg -q:v 2 "$media/hd.avi" ||
  fail "ffmpeg could not write the MJPEG clip"
ffmpeg -v error -i "$media/hd.avi" -frames:v 1 "$media/hd.png" || fail "ffmpeg could not decode the MJPEG clip"
for size in 1280x720:bt709 640x360:bt601; do
  dims=${size%%:*}
  ffmpeg -v error -f lavfi -i testsrc2=size=$dims:rate=30 -frames:v 1 -c:v rawvideo -pix_fmt yuyv422 \
    "$media/yuy2_$dims.avi" || fail "ffmpeg could not write the $dims YUY2 clip"
  ffmpeg -v error -i "$media/yuy2_$dims.avi" -frames:v 1 \
    -vf "scale=in_color_matrix=${size#*:}:in_range=tv:out_range=pc,format=rgb24" "$media/yuy2_$dims.png" ||
    fail "ffmpeg could not make the $dims reference"
done

# check NAME CLIP REFERENCE WIDTH HEIGHT: the clip over a scene of its size, copied from the
# preview and compared with the reference.
check() {
  {
    scene_header "$4" "$5"
    cat <<PROJECT
[0]
layer=0
frame=0,29
[0.0]
effect.name=動画ファイル
ファイル=$2
PROJECT
    standard_drawing 0.1
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
  got="$QV_TEST_TMP/$1.png"
  preview_frame_of "$1" "$QV_TEST_TMP/$1.vnp2" "$got"
  psnr=$(compare -metric PSNR "$got" "$3" null: 2>&1 | cut -d' ' -f1)
  awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 40) }' ||
    fail "$1: the preview is $psnr dB from the reference ($(identify "$got"))"
  close_editor "$1"
  echo "$1: $psnr dB"
}

check mjpeg "$media/hd.avi" "$media/hd.png" 1280 720
check yuy2_720 "$media/yuy2_1280x720.avi" "$media/yuy2_1280x720.png" 1280 720
check yuy2_360 "$media/yuy2_640x360.avi" "$media/yuy2_640x360.png" 640 360
