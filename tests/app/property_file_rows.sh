#!/bin/sh
# File rows of the property panel in a real run: a movie object made from the timeline's
# context menu, an image object, an audio object and a script filter with a file item each get
# their file chosen through the row's name button and the picker, twenty times in a row, the
# last clicked while the preview plays (the picker stops it). A new file makes the inputs
# rebuild their rows under the row that chose it; the editor keeps running and the saved
# project holds every choice.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
media="$QV_TEST_TMP/media"
mkdir -p "$media"
# A second clip with sound, as the fixture's has, so that the movie's rows keep their places.
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=320x240:rate=30" \
  -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t):s=48000:d=1" -frames:v 30 -t 1 \
  -c:v mjpeg -c:a pcm_s16le "$media/b.avi" || fail "ffmpeg could not make the second clip"
test_picture "$media/a.png"
convert -size 64x48 xc:'#20c040' PNG24:"$media/b.png" || fail "convert could not write the second picture"
ffmpeg -loglevel error -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t):s=48000:d=2" -c:a pcm_s16le "$media/b.wav" ||
  fail "ffmpeg could not make the second tone"
mkdir -p "$data/Script"
printf '%s\n' "@Pick" "--file@f:ファイル" "obj.ox = 0" | crlf >"$data/Script/@rows.anm2"
printf '%s\n' "[@rows.anm2]" "trust=1" | crlf >"$data/module.ini"

# Beside the fixture's clip (layer 0) and tone (layer 1): an image object with the script
# filter on layer 5 over 100 s, so that a playback still runs when a row is clicked. The movie
# object comes from the context menu on layer 4.
python3 - "$panel_project" "$media/a.png" <<'PY' || fail "could not add the image object"
import sys
path, picture = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8", newline="").read()
text += "\r\n".join(["[4]", "layer=5", "frame=0,2999", "[4.0]", "effect.name=画像ファイル", "ファイル=" + picture,
                     "[4.1]", "effect.name=Pick@rows", "[4.2]", "effect.name=標準描画", ""])
open(path, "w", encoding="utf-8", newline="").write(text)
PY
preview_property_store
export SDL_AUDIODRIVER=dummy
start_editor file_rows "$panel_project"
wait_main

# The strip: its frame 0 is the frame cursor's column ("FrameCursor") through the rows below
# the preview, its first row starts at the first row line ("505050") below the ruler.
# A loaded machine paints the window late: screenshots until the strip shows.
for _ in $(seq 1 30); do
  main_shot
  set -- $(find_colour "$QV_TEST_TMP/main_shot.png" e04040 0 700 900 701)
  [ $# -eq 2 ] && break
done
[ $# -eq 2 ] || fail "no timeline row on the screen"
strip_left=$1
set -- $(find_colour "$QV_TEST_TMP/main_shot.png" 505050 $((strip_left + 305)) 440 $((strip_left + 306)) 800)
[ $# -eq 2 ] || fail "no row line on the screen"
strip_top=$2

alive() {
  kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended ($1)"
}
# layer_file LAYER EFFECT: the "ファイル" of the effect of that name of the saved project's
# object on that layer, whatever the section numbers.
layer_file() {
  awk -v layer="$1" -v name="$2" '
    { sub(/\r$/, "") }
    /^\[[0-9]+\]$/ { object = substr($0, 2, length($0) - 2); section = ""; next }
    /^\[/ { section = substr($0, 2, length($0) - 2); effect = ""; next }
    section == "" && $0 == "layer=" layer { found[object] = 1 }
    section != "" && /^effect\.name=/ { effect = substr($0, 13) }
    section != "" && effect == name && /^ファイル=/ {
      split(section, parts, ".")
      if (found[parts[1]]) print substr($0, length("ファイル=") + 1)
    }' "$panel_project"
}
# pick LAYER EFFECT ROW_Y PATH: the row's name button, the path typed into the picker it
# opens; then Ctrl+S until the saved object of that layer holds the path in the effect of
# that name.
pick() {
  local before picker
  before=$(visible_windows)
  xdotool mousemove --window "$main_window" "$name_x" "$3" click 1 || fail "xdotool could not click the row"
  picker=$(new_window "$before") || fail "no picker opened at row $3"
  # Return as typed: the name's completion list may be open, and lets it through to the picker.
  xdotool windowfocus --sync "$picker" key ctrl+a type --delay 10 "$4" || fail "xdotool could not type the path"
  xdotool key Return || fail "xdotool could not press Return"
  for _ in $(seq 1 600); do
    xdotool search --onlyvisible --class quelmo2 2>/dev/null | grep -qx "$picker" || break
    sleep 0.1
  done
  alive "after choosing $4"
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  for _ in $(seq 1 600); do
    [ "$(layer_file "$1" "$2" 2>/dev/null)" = "$4" ] && return 0
    alive "saving $4"
    sleep 0.1
  done
  fail "the saved object of layer $1 holds '$(layer_file "$1" "$2" 2>&1)' in $2, not $4"
}
# counter: a digest of the preview's time counter (left under the picture in this layout).
counter() {
  import -window "$main_window" -crop 90x20+218+410 +repage rgb:- 2>/dev/null | md5sum
}
# pick_twenty LAYER EFFECT ROW_Y FIRST SECOND: twenty choices, alternating, the last (SECOND)
# clicked once the playback's counter moves; the picker stops the playback as every modal
# window does.
pick_twenty() {
  for i in $(seq 1 19); do
    if [ $((i % 2)) -eq 1 ]; then pick "$1" "$2" "$3" "$4"; else pick "$1" "$2" "$3" "$5"; fi
  done
  still=$(counter)
  xdotool windowfocus --sync "$main_window" key space || fail "xdotool could not press Space"
  for _ in $(seq 1 600); do
    [ "$(counter)" != "$still" ] && break
    sleep 0.1
  done
  [ "$(counter)" != "$still" ] || fail "Space did not start the playback"
  pick "$1" "$2" "$3" "$5"
}
# focus LAYER FRAME: a click on the object of that layer at that frame gives it the panel; the
# pointer then leaves the strip, whose tip would cover nothing of the panel.
focus() {
  xdotool mousemove --window "$main_window" "$(strip_x "$2")" "$(strip_row "$1")" click 1 ||
    fail "xdotool could not click layer $1"
  xdotool mousemove --window "$main_window" 100 700
}

# The movie object: "メディアオブジェクトを追加" (the first entry) → "動画ファイル" (the first of
# its list) in the context menu of the empty layer 4 at frame 10.
before=$(visible_windows)
xdotool mousemove --window "$main_window" "$(strip_x 10)" "$(strip_row 4)" click 3 || fail "xdotool could not right-click"
new_window "$before" >/dev/null || fail "no context menu shown"
xdotool key --delay 150 Down Right Return || fail "xdotool could not choose the movie object"
focus 4 40
# The drawing's thirteen rows (the blend mode last), "音量", "左右", "再生位置", "再生速度", "ファイル".
pick_twenty 4 動画ファイル "$(row_y 17)" "$QV_TEST_TMP/clip.avi" "$media/b.avi"
# The picture's file row follows the thirteen drawing rows.
focus 5 40
pick_twenty 5 画像ファイル "$(row_y 13)" "$media/b.png" "$media/a.png"
# The sound's rows: "音量", "左右", "再生位置", "再生速度", "ファイル".
focus 1 40
pick_twenty 1 音声ファイル "$(row_y 4)" "$media/b.wav" "$QV_TEST_TMP/tone.wav"
# The script filter's file row heads the second block, after the picture's fifteen rows (its
# "ファイル" and "連番ファイル" after the drawing's).
focus 5 40
pick_twenty 5 Pick@rows "$(row_y 0 15)" "$media/b.png" "$media/a.png"

close_editor file_rows
echo "each file row chose twenty files, the last while playing; the saved project held each"
