#!/bin/sh
# A root scene showing scene 1, a white 40 x 40 square in its middle, written by
# "PNGファイル出力" in several runs, the caches dropped (F5) before each output: every file
# decodes, by ffmpeg's framemd5, to the picture ImageMagick draws of the square on black.
set -u
program=$1
xwindow=$2
exports=${3:-5}
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

project="$QV_TEST_TMP/nested.vnp2"
{
  scene_header -b 000000 320 240
  cat <<'PROJECT'
[scene.1]
scene=1
name=Inner
video.width=320
video.height=240
video.rate=30
video.scale=1
audio.rate=44100
PROJECT
  next_object=0
  numbered_object 0 0,99 "$(effect シーン シーン=1)" "$(drawing_effect)"
  printf '[%s]\nscene=1\nlayer=0\nframe=0,99\n' "$next_object"
  printf '[%s.0]\n%s\n[%s.1]\n%s\n' "$next_object" "$(effect 図形 図形の種類=四角形 サイズ=40 色=ffffff)" \
    "$next_object" "$(drawing_effect)"
} | crlf >"$project"

reference="$QV_TEST_TMP/reference.png"
convert -size 320x240 xc:black -fill white -draw 'rectangle 140,100 179,139' PNG24:"$reference" ||
  fail "convert could not draw the reference"
# rgb_md5 FILE: the framemd5 of the picture's colours, whatever the file's pixel format.
rgb_md5() {
  ffmpeg -v error -i "$1" -pix_fmt rgb24 -f framemd5 - | awk -F', *' '!/^#/ { print $NF }'
}
expected=$(rgb_md5 "$reference")
[ -n "$expected" ] || fail "ffmpeg could not read the reference"

write_window_store 2
for i in $(seq 1 "$exports"); do
  rm -f "$data"/Log/*.log
  start_editor "nested-$i" "$project"
  wait_main
  xdotool windowfocus --sync "$main_window" key F5 || fail "xdotool could not press F5"
  output_to "$QV_TEST_TMP/out$i.png" PNGファイル出力
  wait_output_complete
  close_editor "nested-$i"
  [ -s "$QV_TEST_TMP/out$i.png" ] || fail "no file written by output $i"
  got=$(rgb_md5 "$QV_TEST_TMP/out$i.png")
  if [ "$got" != "$expected" ]; then
    [ -n "${QV_KEEP:-}" ] && cp "$QV_TEST_TMP/out$i.png" "$data"/Log/*.log "$QV_KEEP"
    fail "output $i holds another picture than the nested square (framemd5 $got, not $expected)"
  fi
done
echo "$exports outputs, each the nested square"
