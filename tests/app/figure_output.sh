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
    scene_header -b 000000 320 240
    image_object -f 0,0 0 "$picture" "$(script_filter "$2")"
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

# png_output NAME: "ファイル出力" → "PNGファイル出力", the path typed into the picker;
# sets "written" to the file the writer made.
png_output() {
  mkdir -p "$QV_TEST_TMP/$1"
  output_to "$QV_TEST_TMP/$1/frame.png" "PNGファイル出力"
  wait_output_complete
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
  close_editor
}

# within VALUE WANT TOLERANCE
within() {
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { d = v - w; if (d < 0) d = -d; exit !(d <= t) }'
}

# peak CHANNEL: the largest value of that channel of the written frame, 0 to 1.
peak() {
  convert "$written" -channel "$1" -separate -format '%[fx:maxima]' info:
}

# green_box: width, height, left and top of the green part of the written frame.
green_box() {
  convert "$written" -channel G -separate -threshold 50% -trim -format '%w %h %X %Y' info:
}

write_window_store 1

run_script star 'obj.load("figure", "星型", 0xff0000, 200)'
box=$(convert "$written" -fuzz 1% -trim -format '%w %h' info:) || fail "convert could not trim the frame"
set -- $box
star_box="$1 x $2"
within "$1" 190 2 && within "$2" 181 2 || fail "the star's ink box is $1 x $2, not 190 x 181"
red=$(convert "$written" -channel R -separate -format '%[fx:mean*w*h]' info:) || fail "convert could not sum red"
star_red=$red
within "$red" 11226 112 || fail "the star's red sums to $red pixels, not 11,226"
green=$(peak G)
within "$green" 0 0.001 || fail "the star has green in it"

svg="$QV_TEST_TMP/red.svg"
cat >"$svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="2" y="3" width="6" height="4" fill="#ff0000"/>
</svg>
SVG
run_script svg "obj.load(\"figure\", \"$svg\", 0x00ff00, 128)"
red=$(peak R) || fail "convert could not read red"
within "$red" 0 0.001 || fail "the recoloured document keeps red ($red)"
box=$(green_box) || fail "convert could not trim the green"
set -- $box
# The square of the document: 6 x 4 of 10 units on a 128 x 128 image in the middle of 320 x 240.
within "$1" 77 2 && within "$2" 51 2 || fail "the green box is $1 x $2, not the document's 77 x 51"
within "$3" 122 2 && within "$4" 94 2 || fail "the green box is at $3, $4, not 122, 94"
svg_box="$1 x $2 at $3, $4"

# 100,000 levels of groups around a blue square beside the red one: the levels past 256
# are left out with a warning, and what is left is one colour, recoloured green.
deep="$QV_TEST_TMP/deep.svg"
python3 - "$deep" <<'PY' || fail "the deep document could not be written"
import sys
levels = 100000
with open(sys.argv[1], "w") as out:
    out.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">'
              '<rect x="1" y="3" width="4" height="4" fill="#ff0000"/>' + "<g>" * levels
              + '<rect x="5" y="3" width="4" height="4" fill="#0000ff"/>' + "</g>" * levels + "</svg>")
PY
run_script deep "obj.load(\"figure\", \"$deep\", 0x00ff00, 128)"
log_shows 1 "elements nested deeper than 256 levels are ignored." || fail "no warning about the deep document"
blue=$(peak B) || fail "convert could not read blue"
within "$blue" 0 0.001 || fail "the square deeper than 256 levels is drawn ($blue)"
box=$(green_box) || fail "convert could not trim the green"
set -- $box
within "$1" 51 2 && within "$2" 51 2 || fail "the green box is $1 x $2, not the kept square's 51 x 51"
echo "the star ($star_box, red $star_red), the recoloured SVG document ($svg_box) and the deep one cut at 256 levels come out as drawn"
