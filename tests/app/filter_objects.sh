#!/bin/sh
# The filter object and the partial filter in the real program: an image of a red left half and
# a blue right half (320 x 240, the scene's size) on layer 0, and on layer 1
# - frames 0-9: a "フィルタオブジェクト" with "ぼかし" at "範囲" 10: the whole frame blurred, the
#   edge between the halves mixed on every row;
# - frames 10-19: a "部分フィルタ" with the same blur inside a "四角形" of "サイズ" 100 at the
#   middle: the edge mixed inside the square only, sharp above it.
# Exported with "AVIファイル出力" and read back with ffmpeg. The cursor stands at frame 15, so
# the main preview's first frame holds the partial filter's handles; the log names no unbuilt
# operation. The frame after the filter object, the same at each of its frames, is kept from frame
# to frame: a second export with the VRAM cache off, which keeps nothing, writes the same frames
# by ffmpeg's framemd5.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

picture="$QV_TEST_TMP/halves.png"
convert -size 320x240 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 160,0 319,239' -alpha off \
  PNG24:"$picture" || fail "convert could not write the picture"

blur='effect.name=ぼかし
範囲=10
縦横比=0.00
光の強さ=0.0
サイズ固定=0'
next_object=0
{
  scene_header -b 3366cc -c 15 320 240
  image_object -f 0,19 0 "$picture"
  numbered_object 1 0,9 "$(effect フィルタオブジェクト)" "$blur"
  numbered_object 1 10,19 "$(effect 部分フィルタ X=0 Y=0 回転=0.00 サイズ=100 縦横比=0.00 ぼかし=0 \
    マスクの種類=四角形 マスクの反転=0)" "$blur"
} | crlf >"$QV_TEST_TMP/filters.vnp2"
preview_shown() {
  log_shows 600 "rendered video frame [15]" || fail "the main preview rendered no frame 15 within a minute"
}
output_log_level=1
before_output=preview_shown
export_avi filters "[Output.AVIファイル出力]" "VideoType=RGBA32bit"
kept=$(frame_md5s "$QV_TEST_TMP/filters.avi")
[ "$(echo "$kept" | wc -l)" -eq 20 ] || fail "ffmpeg read $(echo "$kept" | wc -l) frames of the output, not 20"
cp "$QV_TEST_TMP/filters.vnp2" "$QV_TEST_TMP/uncached.vnp2"
export_avi uncached "[Output.AVIファイル出力]" "VideoType=RGBA32bit" "[Cache]" "VramCacheSize=0"
[ "$(frame_md5s "$QV_TEST_TMP/uncached.avi")" = "$kept" ] ||
  fail "the export with the VRAM cache off wrote other frames (framemd5) than the one that kept frames"

frames="$QV_TEST_TMP/filters.rgb"
ffmpeg -v error -i "$QV_TEST_TMP/filters.avi" -f rawvideo -pix_fmt rgb24 "$frames" || fail "ffmpeg could not read the output"
# pixel FRAME X Y: "r g b" of the frame's pixel.
pixel() {
  od -An -tu1 -j $(( ($1 * 240 + $3) * 320 * 3 + $2 * 3 )) -N3 "$frames" | tr -s ' ' | sed 's/^ //'
}
# red_of FRAME X Y: the pixel's red.
red_of() {
  set -- $(pixel "$1" "$2" "$3")
  echo "$1"
}
# Blurred: just left of the edge neither pure red nor pure blue, on the top row too.
for y in 2 120; do
  red=$(red_of 5 158 "$y")
  [ "$red" -gt 20 ] && [ "$red" -lt 235 ] || fail "filter object: (158, $y) is $(pixel 5 158 "$y"), not blurred"
done
set -- $(pixel 5 20 120)
[ "$1" -ge 250 ] && [ "$2" -le 5 ] && [ "$3" -le 5 ] || fail "filter object: (20, 120) is $*, not red"
# Partial: mixed inside the square (rows 70-169), sharp above it.
red=$(red_of 15 158 120)
[ "$red" -gt 20 ] && [ "$red" -lt 235 ] || fail "partial filter: (158, 120) is $(pixel 15 158 120), not blurred"
[ "$(pixel 15 158 20)" = "255 0 0" ] || fail "partial filter: (158, 20) is $(pixel 15 158 20), not left sharp"
[ "$(pixel 15 161 20)" = "0 0 255" ] || fail "partial filter: (161, 20) is $(pixel 15 161 20), not left sharp"
[ -z "$(unbuilt_operations)" ] || fail "not built: $(unbuilt_operations | tr '\n' ' ')"
echo "the filter object blurs the whole frame, the partial filter only inside its square; the frames equal those written with nothing kept"
