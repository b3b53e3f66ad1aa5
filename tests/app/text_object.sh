#!/bin/sh
# A text drawn by a script in a real run: an image object whose "スクリプト制御" sets the font
# (Noto Sans CJK JP, 64 px, decoration 3, white on blue) and loads "縦書き。ー" written vertically
# and centred (align 13); "PNGファイル出力" from the File menu writes the frame. Its ink box
# (ImageMagick's -trim) is where the reference reading of the layout puts it (within 1 px), and
# the region matches the reference's FreeType rendering placed on the background (34 dB).
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

reference="/usr/bin/python3 $QV_SOURCE_DIR/tests/tools/text_reference.py"
picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
font=$(fc-match -f '%{file}:%{index}' 'Noto Sans CJK JP:style=Regular')
font_file=${font%:*}
font_index=${font##*:}
[ -f "$font_file" ] || fail "Noto Sans CJK JP is not installed"

project="$QV_TEST_TMP/text.vnp2"
{
  small_scene_header | sed 's/^video.width=320$/video.width=480/; s/^video.height=240$/video.height=400/'
  cat <<PROJECT
[0]
layer=0
frame=0,99
[0.0]
effect.name=画像ファイル
ファイル=$picture
[0.1]
effect.name=スクリプト制御
スクリプト=obj.setfont("Noto Sans CJK JP", 64, 3, 0xffffff, 0x0000ff) obj.load("text", "縦書き。ー", 0, 0, 13)
[0.2]
effect.name=標準描画
X=0.00
Y=0.00
Z=0.00
拡大率=100.000
透明度=0.00
合成モード=通常
PROJECT
} | crlf >"$project"

# output_png PATH: "ファイル出力" → "PNGファイル出力" (the writers' second entry), the path typed
# into the save picker, Return.
output_png() {
  before="$QV_TEST_TMP/windows-before"
  xdotool search --onlyvisible --class quelmo2 2>/dev/null | sort >"$before"
  xdotool mousemove --window "$main_window" 20 10 click 1 || fail "xdotool could not open the File menu"
  new_window "$before" >/dev/null || fail "the File menu did not open"
  xdotool key --delay 100 Down Down Down Down Down Down Down Down Right Down Return \
    || fail "xdotool could not choose the PNG writer"
  xdotool search --sync --onlyvisible --name "PNGファイル出力" >/dev/null 2>&1 &
  picker_search=$!
  ( sleep 30; kill "$picker_search" 2>/dev/null ) &
  wait "$picker_search" 2>/dev/null || fail "the save picker did not open"
  picker=$(xdotool search --onlyvisible --name "PNGファイル出力" | head -n1)
  xdotool windowfocus --sync "$picker" key ctrl+a type --delay 30 "$1" || fail "xdotool could not type the path"
  xdotool key --window "$picker" Return 2>/dev/null || true
  for _ in $(seq 1 100); do
    grep -q "export file start" "$data"/Log/*.log 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the output did not start"
}

written="$QV_TEST_TMP/frame.png"
write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1"
start_editor text "$project"
wait_main
output_png "$written"
wait_output_end
grep -q "export file complete" "$data"/Log/*.log || fail "the output did not complete"
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
[ -s "$written" ] || fail "no file at $written"

# The reference frame: the reference picture as the object's image, its box centred (align 13)
# on the frame's middle and sampled bilinearly, over the background.
expected="$QV_TEST_TMP/expected.png"
$reference frame "$font_file" "$font_index" 64 3 1 0.5 0 0 0 '縦書き。ー' "$QV_TEST_TMP/expected.ppm" \
  480 400 0 0 3366cc || fail "the reference could not draw the frame"
convert "$QV_TEST_TMP/expected.ppm" "$expected" || fail "convert could not read the reference frame"

got_box=$(convert "$written" -alpha off -fuzz 2% -trim -format '%w %h %X %Y' info:)
want_box=$(convert "$expected" -fuzz 2% -trim -format '%w %h %X %Y' info:)
echo "ink box: written $got_box, reference $want_box"
set -- $got_box $want_box
for i in 1 2 3 4; do
  eval "a=\${$i}; b=\${$((i + 4))}"
  a=${a#+}; b=${b#+}
  d=$((a - b))
  [ "$d" -ge -1 ] && [ "$d" -le 1 ] || fail "ink box $got_box differs from the reference's $want_box"
done
region="$1x$2+${3#+}+${4#+}"
convert "$written" -alpha off -crop "$region" +repage "$QV_TEST_TMP/got_region.png"
convert "$expected" -crop "$region" +repage "$QV_TEST_TMP/want_region.png"
psnr=$(compare -metric PSNR "$QV_TEST_TMP/got_region.png" "$QV_TEST_TMP/want_region.png" null: 2>&1)
echo "PSNR of the region: $psnr dB"
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 34) }' || fail "PSNR $psnr dB is below 34"
echo "the script's vertical text lands where the reference puts it"
