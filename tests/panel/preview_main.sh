#!/bin/sh
# The main preview of a real run. Docked, its frame rectangle follows from the
# picture area found on the screen: the cursor moved to frame 45 shows ffmpeg's
# frame 45 of the clip, the level meter lights both bars up to the clip's
# -6 dBFS sine, and play and pause leave a saved cursor frame that the preview
# shows. Floating at 100 % in a small area, the scroll bars show the centre and
# a middle-button drag pans the picture.
# The cursor reaches frame 45 by a click in the timeline ruler.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

clip="$QV_TEST_TMP/clip.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=4" \
  -f lavfi -i "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=4" \
  -c:v mjpeg -q:v 2 -c:a pcm_s16le -shortest "$clip" || fail "ffmpeg could not make the clip"
project="$QV_TEST_TMP/clip.vnp2"
movie_project "$project" "$clip" 119
export SDL_AUDIODRIVER=dummy

# The player bar (30) and the meter (24) of the shipped style leave the picture area.

# start_preview W H [STORE LINES...]: the editor on the clip with the preview floating at (px, py);
# sets preview.
start_preview() {
  pw=$1
  ph=$2
  shift 2
  write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1" \
    "[Window.preview]" "floating=1" "x=$px" "y=$py" "w=$pw" "h=$ph" "$@"
  start_editor "preview-$pw" "$project"
  wait_main
  preview=$(named_window "プレビュー編集") || fail "no floating preview"
}

# Without a window manager the main window, raised when a dialog closes or a
# key goes to it, covers the floating preview: raise the preview first.
shot() {
  xdotool windowraise "$preview" 2>/dev/null
  sleep 0.2
  import -window root "$1" || fail "import could not grab the screen"
}

# reference FIRST LAST WIDTH HEIGHT: ffmpeg's frames FIRST..LAST of the clip scaled to that size, as ref-N.png.
reference() {
  rm -f "$QV_TEST_TMP"/ref-*.png
  ffmpeg -loglevel error -i "$clip" -vf "select=between(n\,$1\,$2),scale=$3:$4:flags=area" \
    -vsync 0 -start_number "$1" "$QV_TEST_TMP/ref-%d.png" || fail "ffmpeg could not cut the frames"
}

# rmse A B: the normalised RMSE of two pictures of one size.
rmse() {
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}

# nearest CROP FIRST LAST: the reference frame nearest the crop and its error.
nearest() {
  best=""
  best_error=9
  for n in $(seq "$2" "$3"); do
    e=$(rmse "$1" "$QV_TEST_TMP/ref-$n.png")
    if awk -v e="$e" -v b="$best_error" 'BEGIN { exit !(e < b) }'; then
      best=$n
      best_error=$e
    fi
  done
}

# shows_frame N GEOMETRY: within 5 s the cropped frame rectangle is nearest ffmpeg's
# frame N among N-5..N+5, with an error below 0.05.
shows_frame() {
  for _ in $(seq 1 10); do
    shot "$QV_TEST_TMP/screen.png"
    convert "$QV_TEST_TMP/screen.png" -crop "$2" +repage "$QV_TEST_TMP/crop.png"
    nearest "$QV_TEST_TMP/crop.png" $(($1 - 5)) $(($1 + 5))
    if [ "$best" = "$1" ] && awk -v e="$best_error" 'BEGIN { exit !(e < 0.05) }'; then
      return 0
    fi
    sleep 0.5
  done
  [ -n "${QV_KEEP:-}" ] && cp "$QV_TEST_TMP"/*.png "$QV_KEEP"
  fail "the preview shows frame $best (error $best_error), not frame $1"
}

# red X Y: the red channel of the screen pixel.
red() {
  convert "$QV_TEST_TMP/screen.png" -format "%[fx:int(255*p{$1,$2}.r+0.5)]" info:
}

# Docked where the window framework places it: the picture area is the box of the
# "OutsideDisplay" pixels (#101010) around the fitted frame; the panels' thin
# separator lines of that colour are eroded away first (the box shrinks by 2).
write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1"
start_editor preview-docked "$project"
wait_main
preview=$main_window
preview_area 100 100 shot || fail "no docked preview area found ($area)"
# The panel around it: the meter (24) at the right, the player bar (30) below.
ax=$((ax - 2))
ay=$((ay - 2))
aw=$((aw + 4))
ah=$((ah + 4))
px=$ax
py=$ay
pw=$((aw + 24))
ph=$((ah + 30))
# The fitted frame of 320 x 240: the whole width or the whole height, centred on the
# other axis, its edges rounded to pixels as they are drawn.
frame_geometry=$(awk -v w="$aw" -v h="$ah" -v x="$ax" -v y="$ay" 'BEGIN {
  if (320 * h > 240 * w) { fh = 240 * w / 320; t = (h - fh) / 2; T = int(t + 0.5); B = int(t + fh + 0.5)
    printf "%dx%d+%d+%d", w, B - T, x, y + T }
  else { fw = 320 * h / 240; l = (w - fw) / 2; L = int(l + 0.5); R = int(l + fw + 0.5)
    printf "%dx%d+%d+%d", R - L, h, x + L, y }
}')
fw=${frame_geometry%%x*}
rest=${frame_geometry#*x}
fh=${rest%%+*}
reference 40 50 "$fw" "$fh"
# The timeline, below the preview: the frame cursor's line ("FrameCursor") runs down from
# the ruler's top at frame 0, one pixel a frame. The meter's red of the same colour stays
# above the cut.
below=$(echo "$frame_geometry" | awk -F'[x+]' '{ print $2 + $4 }')
cursor_line=$(convert "$QV_TEST_TMP/screen.png" -crop "1280x720+0+$below" +repage -fill black +opaque '#e04040' \
  -fill white -opaque '#e04040' -format "%@" info:)
strip_left=$(echo "$cursor_line" | awk -F'[x+]' '{ print $3 }')
ruler_top=$(echo "$cursor_line" | awk -v b="$below" -F'[x+]' '{ print $4 + b }')
[ -n "$strip_left" ] && [ -n "$ruler_top" ] || fail "no timeline cursor line on the screen"
xdotool mousemove --window "$main_window" $((strip_left + 45)) $((ruler_top + 12)) click 1 ||
  fail "xdotool could not click the ruler"
shows_frame 45 "$frame_geometry"

# The meter: 24 wide, as high as the area; bars at x 2 and 13, 9 wide. pos(-6.02)
# = round(h x 53.98 / 60) lights the rows from the bottom up to y = h - pos; lit
# yellow is brighter than unlit yellow.
meter_x=$((px + pw - 24))
lit_top=$(awk -v h="$ah" 'BEGIN { p = h * (-6.0206 + 60) / 60; printf "%d", h - int(p + 0.5) }')
for bar in 2 13; do
  x=$((meter_x + bar + 4))
  lit=$(red "$x" $((py + lit_top + 1)))
  unlit=$(red "$x" $((py + lit_top - 2)))
  [ "$lit" -ge 220 ] || fail "bar at $bar not lit just below -6 dB (red $lit)"
  [ "$unlit" -le 200 ] || fail "bar at $bar lit just above -6 dB (red $unlit)"
done

# Play, then the same button (now pause) a second later; the saved cursor frame is shown.
# The buttons start 218 pixels left of the bar's inner right edge (6 in), each 18 wide.
play_x=$((px + pw - 6 - 218 + 9))
play_y=$((py + ph - 15))
xdotool mousemove --window "$main_window" "$play_x" "$play_y" click 1 || fail "xdotool could not press play"
sleep 1
xdotool mousemove --window "$main_window" "$play_x" "$play_y" click 1 || fail "xdotool could not press pause"
sleep 1
xdotool windowfocus --sync "$main_window" key ctrl+s || fail "xdotool could not press Ctrl+S"
saved=""
for _ in $(seq 1 50); do
  saved=$(python3 - "$project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(parser.get("scene.0", "cursor.frame"))
PY
)
  [ "$saved" -gt 45 ] 2>/dev/null && break
  sleep 0.1
done
[ "$saved" -gt 45 ] 2>/dev/null || fail "saved cursor frame $saved after a second of playback from 45"
reference $((saved - 5)) $((saved + 5)) "$fw" "$fh"
shows_frame "$saved" "$frame_geometry"
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"

# 100 % in a 224 x 180 panel: a 200 x 150 area with bars of 16, so the canvas is
# 184 x 134 and shows the frame from its centre: the bars' spans [0, 184] and
# [0, 134] centred on ranges of 320 and 240 start near 69 and 53.
px=100
py=100
start_preview 224 180 "DisplayZoom=100"
# The project was saved with the cursor there.
ffmpeg -loglevel error -i "$clip" -vf "select=eq(n\,$saved)" -vsync 0 "$QV_TEST_TMP/full.png" ||
  fail "ffmpeg could not cut frame $saved"
canvas="184x134+$px+$py"
# offset_matches X Y: the canvas shows the frame from (X, Y) on.
offset_matches() {
  convert "$QV_TEST_TMP/full.png" -crop "184x134+$1+$2" +repage "$QV_TEST_TMP/part.png"
  e=$(rmse "$QV_TEST_TMP/crop.png" "$QV_TEST_TMP/part.png")
  awk -v e="$e" 'BEGIN { exit !(e < 0.05) }'
}
# centred_at X Y: within 5 s the canvas shows the frame from (X, Y), give or take a pixel
# (halves round either way).
centred_at() {
  for _ in $(seq 1 10); do
    shot "$QV_TEST_TMP/screen.png"
    convert "$QV_TEST_TMP/screen.png" -crop "$canvas" +repage "$QV_TEST_TMP/crop.png"
    for dx in -1 0 1; do
      for dy in -1 0 1; do
        offset_matches $(($1 - dx)) $(($2 - dy)) && return 0
      done
    done
    sleep 0.5
  done
  [ -n "${QV_KEEP:-}" ] && cp "$QV_TEST_TMP"/*.png "$QV_KEEP"
  fail "the canvas does not show the frame from ($1, $2)"
}
centred_at 69 53
cp "$QV_TEST_TMP/screen.png" "$QV_TEST_TMP/before.png"
# Both bars show: in each track the thumb's middle differs from the track's end.
for probe in "$((px + 92)) $((py + 142)) $((px + 20)) $((py + 142))" \
  "$((px + 192)) $((py + 67)) $((px + 192)) $((py + 20))"; do
  set -- $probe
  middle=$(convert "$QV_TEST_TMP/screen.png" -format "%[pixel:p{$1,$2}]" info:)
  end=$(convert "$QV_TEST_TMP/screen.png" -format "%[pixel:p{$3,$4}]" info:)
  [ "$middle" != "$end" ] || fail "no scroll bar thumb at ($1, $2): $middle"
done
# A middle-button drag by (-40, -30) scrolls the picture by (40, 30).
xdotool mousemove --window "$preview" 90 70 mousedown 2 mousemove_relative --sync -- -20 -15 \
  mousemove_relative --sync -- -20 -15 mouseup 2 || fail "xdotool could not drag"
centred_at 109 83
difference=$(compare -metric AE "$QV_TEST_TMP/before.png" "$QV_TEST_TMP/screen.png" null: 2>&1)
[ "$difference" != "0" ] || fail "the drag changed nothing"
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
echo "the preview showed frames 45 and $saved, lit its meter to -6 dB and panned at 100 %"
