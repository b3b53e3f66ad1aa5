#!/bin/sh
# File rows of the property panel in a real run: a movie object made from the timeline's
# context menu, an image object, an audio object and a script filter with a file item each get
# their file chosen through the row's name button and the picker, twenty times in a row, the
# last time while the preview plays. A new file makes the inputs rebuild their rows under the
# row that chose it; the editor keeps running and the saved project holds the last file.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
media="$QV_TEST_TMP/media"
mkdir -p "$media"
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=320x240:rate=30" -frames:v 30 -c:v mjpeg "$media/b.avi" ||
  fail "ffmpeg could not make the second clip"
test_picture "$media/a.png"
convert -size 64x48 xc:'#20c040' PNG24:"$media/b.png" || fail "convert could not write the second picture"
ffmpeg -loglevel error -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t):s=48000:d=2" -c:a pcm_s16le "$media/b.wav" ||
  fail "ffmpeg could not make the second tone"
mkdir -p "$data/Script"
printf '%s\n' "@Pick" "--file@f:ファイル" "obj.ox = 0" | crlf >"$data/Script/@rows.anm2"
printf '%s\n' "[@rows.anm2]" "trust=1" | crlf >"$data/module.ini"

# The panel fixture's clip (layer 0) and tone (layer 1), an image object with the script filter
# on layer 5; the movie object comes from the context menu on layer 4.
python3 - "$panel_project" "$media/a.png" <<'PY' || fail "could not add the image object"
import sys
path, picture = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8", newline="").read()
text += "\r\n".join(["[4]", "layer=5", "frame=0,89", "[4.0]", "effect.name=画像ファイル", "ファイル=" + picture,
                     "[4.1]", "effect.name=Pick@rows", "[4.2]", "effect.name=標準描画", ""])
open(path, "w", encoding="utf-8", newline="").write(text)
PY
# The preview over the timeline, the property panel at the right; no group labels, so that
# the rows stand one row height apart from the block's top.
write_store "[Window]" "x=0" "y=0" "w=1280" "h=800" "[Logger]" "FileLogLevel=2" \
  "[Window.edit]" "left=0" "top=0.55" "right=0.65" "bottom=1" "area=3" "hide=0" \
  "[Window.preview]" "left=0" "top=0" "right=0.65" "bottom=0.55" "area=2" "hide=0" \
  "[Window.setting]" "left=0.65" "top=0" "right=1" "bottom=1" "area=1" "hide=0" \
  "[Setting]" "VisibleSubGroupLabel=0" "SectionViewMode=0"
for panel in scene.preview setting.color setting.text setting.time layer.setting explorer:0 log scene.list \
  object.list system.info graph.histogram; do
  printf '[Window.%s]\nhide=1\n' "$panel" | crlf >>"$store"
done
export SDL_AUDIODRIVER=dummy
start_editor file_rows "$panel_project"
wait_main

style_value() {
  sed -n "s/^$1=\([0-9]*\).*/\1/p" "$(dirname "$program")/style.conf" | head -n1
}
header_height=$(style_value SettingHeaderHeight)
item_height=$(style_value SettingItemHeight)
[ -n "$header_height" ] && [ -n "$item_height" ] || fail "no panel heights in the style"
row_height=$((item_height + 2))
# row_y N [BLOCK_ROWS]: the middle of the first block's row N (0 first), or of the second
# block's row N after a first block of BLOCK_ROWS rows; below the menu bar (22) and the header.
row_y() {
  _top=$((22 + header_height + item_height + 4))
  [ $# -gt 1 ] && _top=$((_top + $2 * row_height + item_height + 4))
  echo $((_top + $1 * row_height + row_height / 2))
}
name_x=967
# Timeline rows: the middle of the strip's layer N; the fixture's objects lie under x 380, the
# made one starts where the context menu opened, at x 420.
layer_y() { echo $((486 + $1 * 30)); }

alive() {
  kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended ($1)"
}
# pick ROW_Y PATH: the row's name button, then the path typed into the picker it opens.
pick() {
  local before picker
  before=$(visible_windows)
  xdotool mousemove --window "$main_window" "$name_x" "$1" click 1 || fail "xdotool could not click the row"
  picker=$(new_window "$before") || fail "no picker opened at row $1"
  xdotool windowfocus --sync "$picker" key ctrl+a type --delay 10 "$2" || fail "xdotool could not type the path"
  xdotool key --window "$picker" Return 2>/dev/null || true
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --class quelmo2 2>/dev/null | grep -qx "$picker" || break
    sleep 0.1
  done
  sleep 0.3
  alive "after choosing $2"
}
# pick_twenty ROW_Y FIRST SECOND: twenty choices, alternating, the last (SECOND) while playing.
pick_twenty() {
  for i in $(seq 1 19); do
    if [ $((i % 2)) -eq 1 ]; then pick "$1" "$2"; else pick "$1" "$3"; fi
  done
  xdotool key --window "$main_window" space || fail "xdotool could not press Space"
  sleep 1
  pick "$1" "$3"
}
# layer_file LAYER EFFECT: the file the saved project's object on that layer holds in its
# effect section EFFECT (0 the input), whatever the section numbers.
layer_file() {
  python3 - "$panel_project" "$1" "$2" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in parser.sections():
    if name.isdigit() and parser.get(name, "layer") == sys.argv[2]:
        section = parser[name + "." + sys.argv[3]]
        print(section.get("ファイル", section.get("f", "")))
PY
}
# saved LAYER EFFECT PATH: Ctrl+S, then waits until the project saved last holds the file.
saved() {
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  for _ in $(seq 1 100); do
    [ "$(layer_file "$1" "$2" 2>/dev/null)" = "$3" ] && return 0
    sleep 0.1
  done
  fail "the saved object of layer $1 holds '$(layer_file "$1" "$2" 2>&1)' in effect $2, not $3"
}
# focus LAYER X: a click on the object of that layer gives it the panel.
focus() {
  xdotool mousemove --window "$main_window" "$2" "$(layer_y "$1")" click 1 || fail "xdotool could not click layer $1"
  sleep 0.5
}

# The movie object: "メディアオブジェクトを追加" (the first entry) → "動画ファイル" in the
# context menu of the empty layer 4.
before=$(visible_windows)
xdotool mousemove --window "$main_window" 420 "$(layer_y 4)" click 3 || fail "xdotool could not right-click"
new_window "$before" >/dev/null || fail "no context menu shown"
xdotool key --delay 150 Down Right Return || fail "xdotool could not choose the movie object"
sleep 1
focus 4 440
# The drawing's thirteen rows, then "再生位置", "再生速度", "ファイル".
pick_twenty "$(row_y 15)" "$QV_TEST_TMP/clip.avi" "$media/b.avi"
saved 4 0 "$media/b.avi"
# The picture's file row follows the thirteen drawing rows.
focus 5 380
pick_twenty "$(row_y 13)" "$media/b.png" "$media/a.png"
saved 5 0 "$media/a.png"
# The sound's two rows ("音量", "左右"), then "再生位置", "再生速度", "ファイル".
focus 1 380
pick_twenty "$(row_y 4)" "$media/b.wav" "$QV_TEST_TMP/tone.wav"
saved 1 0 "$QV_TEST_TMP/tone.wav"
# The script filter's file row heads the second block.
focus 5 380
pick_twenty "$(row_y 0 "$image_rows")" "$media/b.png" "$media/a.png"
saved 5 1 "$media/a.png"

close_editor file_rows
echo "each file row chose twenty files, the last while playing; the project holds the last"
