#!/bin/sh
# A "シーンチェンジ" crossfade in a real run: on layer 0 a red picture over frames 0 to 29 and a
# blue one from 30, on layer 1 the scene change over frames 30 to 59; exported with
# "AVIファイル出力" and read back by ffmpeg as RGB. Frame 30 is red, frame 59 blue and frame 45
# red x (1 - 15/29) + blue x 15/29 within 1 per channel.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

width=64
height=36
media="$QV_TEST_TMP/media"
mkdir -p "$media"
convert -size ${width}x${height} xc:red PNG24:"$media/red.png" || fail "convert could not write red"
convert -size ${width}x${height} xc:blue PNG24:"$media/blue.png" || fail "convert could not write blue"

# picture FRAMES FILE: FILE on layer 0 over FRAMES, drawn in the middle.
picture() {
  numbered_object 0 "$1" "$(effect 画像ファイル "ファイル=$2")" "$(drawing_effect)"
}
next_object=0
{
  scene_header $width $height
  picture 0,29 "$media/red.png"
  picture 30,59 "$media/blue.png"
  numbered_object 1 30,59 "$(effect シーンチェンジ 種類=クロスフェード)"
} | crlf >"$QV_TEST_TMP/scene_change.vnp2"
export_avi scene_change
! unbuilt_operations | grep -q "SceneChange" || fail "the scene change is still not built"

ffmpeg -v error -i "$QV_TEST_TMP/scene_change.avi" -f rawvideo -pix_fmt rgb24 "$QV_TEST_TMP/frames.rgb" \
  || fail "ffmpeg could not read the output"
frame_size=$((width * height * 3))
count=$(($(wc -c <"$QV_TEST_TMP/frames.rgb") / frame_size))
[ "$count" -eq 60 ] || fail "$count frames, not 60"
# rgb_at FRAME: the middle pixel of FRAME as "R G B".
rgb_at() {
  od -An -tu1 -v -j $(($1 * frame_size + (height / 2 * width + width / 2) * 3)) -N3 "$QV_TEST_TMP/frames.rgb" |
    awk '{ print $1, $2, $3 }'
}
# near FRAME R G B: each channel of the middle pixel of FRAME within 1 of R, G and B.
near() {
  got=$(rgb_at "$1")
  echo "$got" | awk -v r="$2" -v g="$3" -v b="$4" '
    function off(a, b) { d = a - b; return d < -1 || d > 1 }
    { exit off($1, r) || off($2, g) || off($3, b) }' || fail "frame $1 is $got, not $2 $3 $4"
  echo "frame $1: $got"
}
near 29 255 0 0
near 30 255 0 0
mixed=$(awk 'BEGIN { p = 15 / 29; printf "%.0f 0 %.0f", 255 * (1 - p), 255 * p }')
# shellcheck disable=SC2086
near 45 $mixed
near 59 0 0 255
