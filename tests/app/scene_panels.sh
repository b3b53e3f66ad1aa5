#!/bin/sh
# The scene preview and the scene list of a real run. Scene 1 ("Scene1") holds the panel
# fixture's clip and is edited; the root scene holds a scene object of scene 1 from frame 100.
# "シーン再生", showing scene 1, follows a ruler click at frame 30 with the clip's frame 30;
# chosen to show the root scene through its title strip, it follows the same click through the
# scene object and saves preview.frame=130. A click on its picture plays, a second pauses.
# In "シーンリスト" a click on the row "Root" makes the root current, and clip.avi carried onto
# the list opens the scene dialog; accepted, the saved project holds a 320 x 240, 30 fps scene
# "clip" with the clip at layer 0 from frame 0.
set -u
program=$1
xwindow=$2
drag_source=$3
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
export SDL_AUDIODRIVER=dummy

style="$(dirname "$program")/style.conf"
title_height=$(sed -n 's/^ListItemHeight=\([0-9]*\).*/\1/p' "$style" | head -n1)
[ -n "$title_height" ] || fail "no ListItemHeight in the style"

# The clip, and a store with the timeline at the left and the scene preview at the right.
panel_fixture_edit_right=0.6
panel_fixture_shown=scene.preview
panel_fixture "[Window.scene.preview]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
unset panel_fixture_edit_right panel_fixture_shown
project="$QV_TEST_TMP/scenes.vnp2"

# write_scenes: the project, scene 1 edited and on show in the scene preview.
write_scenes() {
  crlf <<PROJECT >"$project"
[project]
version=2001000
display.scene=1
preview.scene=1
[scene.0]
scene=0
name=Root
video.width=320
video.height=240
video.rate=30
video.scale=1
audio.rate=48000
cursor.frame=0
cursor.layer=0
preview.frame=0
display.zoom=10000
[scene.1]
scene=1
name=Scene1
video.width=320
video.height=240
video.rate=30
video.scale=1
audio.rate=48000
cursor.frame=0
cursor.layer=1
preview.frame=0
display.zoom=10000
[0]
layer=0
frame=100,189
[0.0]
effect.name=シーン
シーン=1
再生位置=0.00,3.00,再生範囲,0
再生速度=100.0
[0.1]
effect.name=映像再生
[1]
scene=1
layer=0
frame=0,89
[1.0]
effect.name=動画ファイル
ファイル=$clip
[1.1]
effect.name=標準描画
[2]
layer=1
frame=0,899
[2.0]
effect.name=図形
サイズ=20
[2.1]
effect.name=標準描画
PROJECT
}

# The frames ffmpeg decodes, scaled to the shown size, as ref-N.png.
reference() {
  rm -f "$QV_TEST_TMP"/ref-*.png
  ffmpeg -loglevel error -i "$clip" -vf "select=between(n\,$1\,$2),scale=$3:$4:flags=area" \
    -vsync 0 -start_number "$1" "$QV_TEST_TMP/ref-%d.png" || fail "ffmpeg could not cut the frames"
}
rmse() {
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
# shows_frame N: within 5 s the scene preview's frame is nearest ffmpeg's frame N among N-5..N+5.
shows_frame() {
  for _ in $(seq 1 10); do
    import -window root "$QV_TEST_TMP/screen.png" || fail "import could not grab the screen"
    convert "$QV_TEST_TMP/screen.png" -crop "$frame_geometry" +repage "$QV_TEST_TMP/crop.png"
    best=""
    best_error=9
    for n in $(seq $(($1 - 5)) $(($1 + 5))); do
      e=$(rmse "$QV_TEST_TMP/crop.png" "$QV_TEST_TMP/ref-$n.png")
      if awk -v e="$e" -v b="$best_error" 'BEGIN { exit !(e < b) }'; then
        best=$n
        best_error=$e
      fi
    done
    if [ "$best" = "$1" ] && awk -v e="$best_error" 'BEGIN { exit !(e < 0.05) }'; then
      return 0
    fi
    sleep 0.5
  done
  [ -n "${QV_KEEP:-}" ] && cp "$QV_TEST_TMP"/*.png "$QV_KEEP"
  fail "the scene preview shows frame $best (error $best_error), not frame $1"
}
# saved_preview_frame: the root scene's preview.frame in the saved project.
saved_preview_frame() {
  project_value "$project" scene.0 preview.frame
}

write_scenes
start_editor scene-preview "$project"
wait_main

# The picture area around the fitted frame.
preview_area 100 100 || fail "no scene preview area found ($area)"
ax=$((ax - 2))
ay=$((ay - 2))
aw=$((aw + 4))
ah=$((ah + 4))
[ "$ax" -ge 700 ] || fail "the picture area at x $ax is not the scene preview's"
# The frame: what is not "OutsideDisplay" inside the area, once it is drawn.
frame_geometry=""
for _ in $(seq 1 50); do
  set -- $(convert "$QV_TEST_TMP/screen.png" -crop "${aw}x${ah}+${ax}+${ay}" +repage -background '#101010' \
    -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
  if [ "$#" -eq 4 ] && [ "$1" -gt 100 ]; then
    frame_geometry="${1}x${2}+$((ax + $3))+$((ay + $4))"
    break
  fi
  sleep 0.2
  import -window root "$QV_TEST_TMP/screen.png" || fail "import could not grab the screen"
done
[ -n "$frame_geometry" ] || fail "no frame drawn in the scene preview"
fw=${frame_geometry%%x*}
rest=${frame_geometry#*x}
fh=${rest%%+*}
reference 20 40 "$fw" "$fh"

# The timeline's ruler: the frame cursor's line ("FrameCursor") runs down from the ruler's top
# at frame 0, one pixel a frame.
cursor_line=$(convert "$QV_TEST_TMP/screen.png" -crop "700x800+0+0" +repage -fill black +opaque '#e04040' \
  -fill white -opaque '#e04040' -format "%@" info:)
strip_left=$(echo "$cursor_line" | awk -F'[x+]' '{ print $3 }')
ruler_top=$(echo "$cursor_line" | awk -F'[x+]' '{ print $4 }')
[ -n "$strip_left" ] && [ -n "$ruler_top" ] || fail "no timeline cursor line on the screen"
ruler_click() {
  xdotool mousemove --window "$main_window" $((strip_left + $1)) $((ruler_top + 12)) click 1 ||
    fail "xdotool could not click the ruler at $1"
}

# Showing the edited scene: the cursor's frame.
ruler_click 30
shows_frame 30

# The title strip's scene choice: "Root" is the first scene of the list.
menu_at 1 $((ax + 120)) $((ay - title_height / 2)) Down Return
ruler_click 20
ruler_click 30
save_and_wait_for 130 saved_preview_frame

# A click on the picture plays the root scene, a second pauses it further on (the root's
# figure keeps the scene going for 30 s).
# log_count TEXT: the lines of the log holding the text.
log_count() {
  cat "$data"/Log/*.log 2>/dev/null | grep -cF "$1"
}
# log_grows TEXT BEFORE: whether the log holds more such lines than before.
log_grows() {
  missed="$(log_count "$1") lines"
  [ "$(log_count "$1")" -gt "$2" ]
}
starts=$(log_count "start audio player")
stops=$(log_count "stop audio player")
xdotool mousemove --window "$main_window" $((ax + aw / 2)) $((ay + ah / 2)) click 1 ||
  fail "xdotool could not click the picture"
wait_until "the click did not start the scene playback" log_grows "start audio player" "$starts"
sleep 1
xdotool mousemove --window "$main_window" $((ax + aw / 2)) $((ay + ah / 2)) click 1 ||
  fail "xdotool could not click the picture again"
# The pause leaves the scene preview at the frame reached, which only a pause stores; the
# sound may also stop and start again on its own while it plays, so the log cannot tell.
saved_after_pause() {
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  sleep 0.5
  missed="preview.frame $(saved_preview_frame)"
  [ "$(saved_preview_frame)" -gt 130 ] 2>/dev/null
}
wait_until "the second click did not pause the scene playback past 130" saved_after_pause
wait_until "the pause did not stop the sound" log_grows "stop audio player" "$stops"
close_editor scene-preview

# The scene list, its current row in a colour of its own.
select_colour=00ff00
panel_fixture_edit_right=0.6
panel_fixture_shown=scene.list
panel_fixture "[Window.scene.list]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
unset panel_fixture_edit_right panel_fixture_shown
printf '[Color]\r\nButtonBodySelect=%s\r\n' "$select_colour" >"$data/style.conf"
write_scenes
start_editor scene-list "$project"
wait_main

shot="$QV_TEST_TMP/shot.png"
select_box() {
  import -window root "$shot" || fail "import could not read the screen"
  convert "$shot" -fill black +opaque "#$select_colour" -fill white -opaque "#$select_colour" -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}
# Scene 1's row, second of the list, is the current one.
for _ in $(seq 1 100); do
  set -- $(select_box)
  [ "$#" -eq 4 ] && [ "$1" -gt 10 ] && break
  sleep 0.1
done
[ "$#" -eq 4 ] && [ "$1" -gt 10 ] || fail "no current row on the screen"
row_h=$(($2 + 2))
row_x=$3
row_y=$4
xdotool mousemove $((row_x + 40)) $((row_y - row_h / 2)) click 1 || fail "xdotool could not click the Root row"
log_shows 100 "set current scnene [Root](0)" || fail "the click on Root did not make it current"

carry_files 1000 500 $((row_x + 40)) $((row_y + row_h * 4)) "$clip"
sleep 0.3
drop_files_here
grep -q copied "$drag_log" || fail "the editor did not take the drop: $(cat "$drag_log")"
wait_box
sleep 0.5
# Its OK button, left of キャンセル at the bottom right (Return stays in the name box).
eval "$(xdotool getwindowgeometry --shell "$box_window")"
xdotool mousemove --window "$box_window" $((WIDTH - 145)) $((HEIGHT - 22)) click 1 ||
  fail "xdotool could not press the dialog's OK"
log_shows 100 "set current scnene (create) [clip](2)" || fail "the dropped clip made no current scene"
new_scene() {
  python3 - "$project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in parser.sections():
    s = parser[name]
    if name.startswith("scene.") and s.get("name") == "clip":
        number = s.get("scene")
        objects = [o for o in parser.sections() if o.isdigit() and parser[o].get("scene") == number]
        frames = [parser[o].get("layer") + ":" + parser[o].get("frame").split(",")[0] + ":" +
                  parser[o + ".0"].get("effect.name") for o in objects]
        print(s.get("video.width"), s.get("video.height"), s.get("video.rate"), s.get("video.scale"),
              " ".join(frames))
PY
}
save_and_wait_for "320 240 30 1 0:0:動画ファイル" new_scene
close_editor scene-list
echo "ok"
