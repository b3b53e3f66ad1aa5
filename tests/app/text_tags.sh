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
スクリプト=obj.setfont("Noto Sans CJK JP", 48, 0, 0xffffff) obj.load("text", "<#brand>色<\$big>大")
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
start_editor tags "$project"
wait_main
output_png "$written"
wait_output_end
grep -q "export file complete" "$data"/Log/*.log || fail "the output did not complete"
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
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
