#!/bin/sh
# Figures in a real run: "スクリプト制御" loads the star of the figure list, and then an
# SVG file, over a black scene, and "PNGファイル出力" writes the frame. ImageMagick finds the
# star's box and its area (the analytic 11,226 pixels of a star of radius 100) and the
# SVG document's square recoloured green.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

# project NAME SCRIPT: one frame of a 320 x 240 black scene with a picture whose script
# loads something else in its place.
project() {
  {
    small_scene_header | sed 's/^video.background=.*/video.background=000000/'
    cat <<PROJECT
[0]
layer=0
frame=0,0
[0.0]
effect.name=画像ファイル
ファイル=$picture
[0.1]
effect.name=スクリプト制御
PROJECT
    printf 'スクリプト=%s\n' "$2"
    cat <<'PROJECT'
[0.2]
effect.name=標準描画
X=0.00
Y=0.00
Z=0.00
拡大率=100.000
透明度=0.00
合成モード=通常
PROJECT
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

# png_output NAME: "ファイル出力" → "PNGファイル出力", the path typed into the picker;
# sets "written" to the file the writer made.
png_output() {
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
  mkdir -p "$QV_TEST_TMP/$1"
  xdotool windowfocus --sync "$picker" key ctrl+a type --delay 30 "$QV_TEST_TMP/$1/frame.png" \
    || fail "xdotool could not type the path"
  xdotool key --window "$picker" Return 2>/dev/null || true
  for _ in $(seq 1 100); do
    grep -q "export file start" "$data"/Log/*.log 2>/dev/null && break
    sleep 0.1
  done
  wait_output_end
  grep -q "export file complete" "$data"/Log/*.log || fail "the output did not complete"
  written=$(ls "$QV_TEST_TMP/$1"/*.png 2>/dev/null | head -n1)
  [ -n "$written" ] || fail "no PNG file written"
}

# run_script NAME SCRIPT: the frame the script draws, written through the PNG writer.
run_script() {
  project "$1" "$2"
  rm -f "$data"/Log/*.log
  start_editor "$1" "$QV_TEST_TMP/$1.vnp2"
  wait_main
  png_output "$1"
  close_main
  wait_exit
  [ "$status" -eq 0 ] || fail "run exited $status"
}

# within VALUE WANT TOLERANCE
within() {
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { d = v - w; if (d < 0) d = -d; exit !(d <= t) }'
}

write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1"

run_script star 'obj.load("figure", "星型", 0xff0000, 200)'
box=$(convert "$written" -fuzz 1% -trim -format '%w %h' info:) || fail "convert could not trim the frame"
set -- $box
star_box="$1 x $2"
within "$1" 190 2 && within "$2" 181 2 || fail "the star's ink box is $1 x $2, not 190 x 181"
red=$(convert "$written" -channel R -separate -format '%[fx:mean*w*h]' info:) || fail "convert could not sum red"
star_red=$red
within "$red" 11226 112 || fail "the star's red sums to $red pixels, not 11,226"
green=$(convert "$written" -channel G -separate -format '%[fx:maxima]' info:)
within "$green" 0 0.001 || fail "the star has green in it"

svg="$QV_TEST_TMP/red.svg"
cat >"$svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="2" y="3" width="6" height="4" fill="#ff0000"/>
</svg>
SVG
run_script svg "obj.load(\"figure\", \"$svg\", 0x00ff00, 128)"
red=$(convert "$written" -channel R -separate -format '%[fx:maxima]' info:) || fail "convert could not read red"
within "$red" 0 0.001 || fail "the recoloured document keeps red ($red)"
box=$(convert "$written" -channel G -separate -threshold 50% -trim -format '%w %h %X %Y' info:) \
  || fail "convert could not trim the green"
set -- $box
# The square of the document: 6 x 4 of 10 units on a 128 x 128 image in the middle of 320 x 240.
within "$1" 77 2 && within "$2" 51 2 || fail "the green box is $1 x $2, not the document's 77 x 51"
within "$3" 122 2 && within "$4" 94 2 || fail "the green box is at $3, $4, not 122, 94"
echo "the star ($star_box, red $star_red) and the recoloured SVG document ($1 x $2 at $3, $4) come out as drawn"
