#!/bin/sh
# Text, figure and scene objects in a real run, written by "PNGファイル出力": a blue text
# "<?=1+2?>" aligned "中央揃え[中]" is centred on its position; a red circle "図形" of
# "サイズ" 200 covers π × 100² pixels; a "シーン" object shows the green square of the
# second scene where it is placed; "<?=tostring(io)?>" draws what the text "nil" draws,
# since script blocks run without the io library.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

# text_effect TEXT: a blue, centred 40 px text.
text_effect() {
  effect テキスト サイズ=40 文字色=0000ff 文字揃え=中央揃え[中] "テキスト=$1"
}

project="$QV_TEST_TMP/inputs.vnp2"
{
  scene_header -b 000000 640 480
  cat <<'PROJECT'
[scene.1]
scene=1
name=Inner
video.width=100
video.height=100
video.rate=30
video.scale=1
audio.rate=44100
PROJECT
  next_object=0
  numbered_object 0 0,99 "$(effect 図形 図形の種類=円 サイズ=200 色=ff0000)" "$(drawing_effect -160.00 0.00)"
  numbered_object 1 0,99 "$(text_effect '<?=1+2?>')" "$(drawing_effect 100.00 -150.00)"
  numbered_object 2 0,99 "$(text_effect '<?=tostring(io)?>')" "$(drawing_effect 100.00 0.00)"
  numbered_object 3 0,99 "$(text_effect nil)" "$(drawing_effect 100.00 120.00)"
  numbered_object 4 0,99 "$(effect シーン シーン=1)" \
    "$(effect 映像再生 X=-160.00 Y=-170.00 拡大率=100.000 透明度=0.00 合成モード=通常)"
  # The second scene: a green square of 40 in its middle.
  printf '[%s]\nscene=1\nlayer=0\nframe=0,99\n' "$next_object"
  printf '[%s.0]\n%s\n[%s.1]\n%s\n' "$next_object" "$(effect 図形 図形の種類=四角形 サイズ=40 色=00ff00)" \
    "$next_object" "$(drawing_effect)"
} | crlf >"$project"

written="$QV_TEST_TMP/frame.png"
write_window_store 1
start_editor inputs "$project"
wait_main
output_to "$written" "PNGファイル出力"
wait_output_complete
close_editor
[ -s "$written" ] || fail "no file at $written"
# The handles of the drawing are built elsewhere; no input may be named.
! grep -qE "not built\. in Effect::(TextInput|FigureLoad|SceneLoad)::" "$data"/Log/*.log ||
  fail "the log names an unbuilt operation of an input"

# within VALUE WANT TOLERANCE
within() {
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { d = v - w; if (d < 0) d = -d; exit !(d <= t) }'
}

# box CHANNEL X Y W H: width, height, left and top (in the frame) of that channel's ink in the region.
box() {
  convert "$written" -crop "$4x$5+$2+$3" +repage -channel "$1" -separate -threshold 50% -trim \
    -format '%w %h %[fx:page.x+'"$2"'] %[fx:page.y+'"$3"']' info:
}

# The text "3": its ink box centred across on the object's position (420, 90).
set -- $(box B 320 40 200 100) || fail "convert could not find the text"
centre_x=$(awk -v l="$3" -v w="$1" 'BEGIN { print l + w / 2 }')
centre_y=$(awk -v t="$4" -v h="$2" 'BEGIN { print t + h / 2 }')
within "$centre_x" 420 1 || fail "the text's ink is centred at x $centre_x, not 420 ($*)"
# Down the line the digit's ink sits between the line's ascent and descent, not in its middle.
within "$centre_y" 90 4 || fail "the text's ink is centred at y $centre_y, not about 90 ($*)"
[ "$1" -lt 40 ] || fail "the text's ink is $1 wide: more than the one digit 3"

# The circle: its red sums to the disc's area.
red=$(convert "$written" -channel R -separate -format '%[fx:mean*w*h]' info:) || fail "convert could not sum red"
within "$red" 31416 628 || fail "the circle's red sums to $red pixels, not 31,416"

# The nested scene's square, 40 x 40 around (160, 70).
set -- $(box G 60 0 200 160) || fail "convert could not find the nested scene"
within "$1" 40 1 && within "$2" 40 1 || fail "the nested scene's square is $1 x $2, not 40 x 40"
within "$3" 140 1 && within "$4" 50 1 || fail "the nested scene's square is at $3, $4, not 140, 50"

# The io block draws "nil" as the plain text does (a rounding step apart where the two
# placements sample the text differently).
convert "$written" -crop 200x100+320+190 +repage "$QV_TEST_TMP/io.png" || fail "convert could not crop the io text"
convert "$written" -crop 200x100+320+310 +repage "$QV_TEST_TMP/nil.png" || fail "convert could not crop the nil text"
ink=$(convert "$QV_TEST_TMP/nil.png" -channel B -separate -format '%[fx:mean*w*h]' info:)
within "$ink" 0 10 && fail "the text nil left no ink"
difference=$(compare -fuzz 5% -metric AE "$QV_TEST_TMP/io.png" "$QV_TEST_TMP/nil.png" null: 2>&1)
[ "$difference" = "0" ] || fail "the io block's text differs from nil in $difference pixels"
echo "the text 3 centred at $centre_x, $centre_y, the circle's $red red pixels, the nested square and nil for io"
