#!/bin/sh
# The camera's frame passes in real runs of a 640 x 360 black scene written by "PNGファイル出力":
# a camera ("カメラ制御"), a shadowed directional light at "経度" 30, an ambient light, and two
# white 200 x 200 image quads, the near one at Z 0 to the right (X 200), the far one at Z 300
# in the middle. ImageMagick reads the frames:
# - the far quad is 155 pixels wide (200 x 1024 / 1324); the near quad's shadow falls on all
#   but its left strip, which is brighter than the rest;
# - with "深度ぼけ" 3 and "焦点レイヤー" on the near quad, the far quad's edge is soft and the
#   near quad's stays sharp;
# - "ライトブルーム(カメラ制御)" brightens the black around the near quad.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

white="$QV_TEST_TMP/white.png"
convert -size 200x200 xc:white PNG24:"$white" || fail "convert could not write the quad"

# project NAME BLUR BLOOM: the scene; BLUR the camera's "深度ぼけ", BLOOM 1 for the bloom on layer 3.
project() {
  {
    scene_header -b 000000 640 360
    next_object=0
    # "焦点レイヤー" counts layers from 1: the near quad is on layer 5.
    numbered_object 0 0,0 "$(effect カメラ制御 焦点レイヤー=5 "深度ぼけ=$2")"
    numbered_object 1 0,0 "$(effect '並行光源(カメラ制御)' 経度=30.00)"
    numbered_object 2 0,0 "$(effect '環境光(カメラ制御)')"
    if [ "$3" = 1 ]; then
      numbered_object 3 0,0 "$(effect 'ライトブルーム(カメラ制御)')"
    fi
    numbered_object 4 0,0 "$(effect 画像ファイル "ファイル=$white")" "$(drawing_effect 200.00 0.00 0.00)"
    numbered_object 5 0,0 "$(effect 画像ファイル "ファイル=$white")" "$(drawing_effect 0.00 0.00 300.00)"
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

# render NAME BLUR BLOOM: the frame of that project, written through the PNG writer into $written.
render() {
  project "$1" "$2" "$3"
  rm -f "$data"/Log/*.log
  start_editor "$1" "$QV_TEST_TMP/$1.vnp2"
  wait_main
  mkdir -p "$QV_TEST_TMP/$1"
  output_to "$QV_TEST_TMP/$1/frame.png" "PNGファイル出力"
  wait_output_complete
  close_editor
  written=$(ls "$QV_TEST_TMP/$1"/*.png 2>/dev/null | head -n1)
  [ -n "$written" ] || fail "no PNG file written for $1"
  # The camera's preview handles come later; every operation of the passes has its body.
  ! unbuilt_operations || fail "$1: an operation is not built"
}

# within VALUE WANT TOLERANCE
within() {
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { d = v - w; if (d < 0) d = -d; exit !(d <= t) }'
}

# grey X Y: the red channel at the pixel, 0 to 255.
grey() {
  convert "$written" -format "%[fx:int(255*p{$1,$2}.r+0.5)]" info:
}

# row_values Y X0 X1: the red channel of the pixels X0 .. X1 of row Y, one a line.
row_values() {
  convert "$written" -crop "$(($3 - $2 + 1))x1+$2+$1" +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: (\([0-9]*\),.*/\1/p'
}

# ramp Y X0 X1: how many pixels of that stretch lie strictly between black and the brightest.
ramp() {
  row_values "$@" | awk 'NR == 1 || $1 > top { top = $1 } { v[NR] = $1 }
    END { n = 0; for (i in v) if (v[i] > 8 && v[i] < top - 8) n++; print n }'
}

write_window_store 1

render plain 0.00 0
# The far quad alone: the columns left of the near quad (which starts at 420).
box=$(convert "$written" -crop 410x360+0+0 +repage -threshold 5% -trim -format '%w %h %X %Y' info:) ||
  fail "convert could not trim the far quad"
set -- $box
within "$1" 155 1 && within "$2" 155 1 || fail "the far quad is $1 x $2, not 155 x 155"
far_box="$1 x $2"
# Its left strip (world x -100 .. -73, pixels 243 .. 263) lies outside the shadow.
lit=$(grey 248 180)
shadowed=$(grey 320 180)
[ "$lit" -gt $((shadowed + 20)) ] || fail "the far quad is $lit outside the shadow and $shadowed inside"
dark=$(grey 632 180)
near=$(grey 520 180)
[ "$near" -gt $((shadowed + 20)) ] || fail "the near quad ($near) is not lit more than the shadow ($shadowed)"

render blurred 3.00 0
far_ramp=$(ramp 180 225 260)
near_ramp=$(ramp 180 605 635)
[ "$far_ramp" -ge 3 ] || fail "the far quad's edge ramps over $far_ramp pixels only"
[ "$near_ramp" -le 1 ] || fail "the near quad's edge ramps over $near_ramp pixels"

render bloom 0.00 1
glow=$(grey 632 180)
[ "$glow" -gt $((dark + 10)) ] || fail "the black beside the near quad is $dark, with the bloom $glow"

echo "far quad $far_box, lit $lit against shadowed $shadowed; edge ramps far $far_ramp, near $near_ramp; bloom $dark -> $glow"
