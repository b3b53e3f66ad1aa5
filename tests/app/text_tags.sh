#!/bin/sh
# Inline text tags in a real run: a preset colour of a palette in "%Default%" and a text preset
# in "%Preset%" named inside a script's text. "<#brand>色<$big>大" at 48 px draws the first
# character in the palette's green and the second in the preset's red at its size of 96;
# "PNGファイル出力" writes the frame, read by ImageMagick.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
mkdir -p "$data/Default" "$data/Preset"
printf '0=00ff00|brand\r\n' >"$data/Default/mine.palette"
printf '[Effect.0]\r\neffect.name=テキスト\r\nサイズ=96\r\n文字色=ff0000\r\n' >"$data/Preset/テキスト.big.preset"

project="$QV_TEST_TMP/tags.vnp2"
{
  scene_header -b 3366cc 480 400
  image_object 0 "$picture" \
    "$(script_filter 'obj.setfont("Noto Sans CJK JP", 48, 0, 0xffffff) obj.load("text", "<#brand>色<$big>大")')"
} | crlf >"$project"

written="$QV_TEST_TMP/frame.png"
write_window_store 1
start_editor tags "$project"
wait_main
output_to "$written" "PNGファイル出力"
wait_output_complete
close_editor
[ -s "$written" ] || fail "no file at $written"

histogram=$(convert "$written" -alpha off -format %c histogram:info:)
echo "$histogram" | grep -qi "#00FF00" || fail "no pixel of the palette's green"
echo "$histogram" | grep -qi "#FF0000" || fail "no pixel of the preset's red"

# The height of each colour's ink: everything else blackened, then trimmed.
height_of() {
  convert "$written" -alpha off -fuzz 25% -fill black +opaque "$1" -trim -format '%h' info:
}
green=$(height_of "#00ff00")
red=$(height_of "#ff0000")
echo "ink heights: green $green, red $red"
awk -v g="$green" -v r="$red" 'BEGIN { q = r / g; exit !(q >= 1.8 && q <= 2.2) }' \
  || fail "the red glyph ($red px) is not about twice the green one ($green px)"
echo "the palette's colour and the text preset reach the drawn text"
