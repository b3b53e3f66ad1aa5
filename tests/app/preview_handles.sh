#!/bin/sh
# Dragging a clip's position handle on the main preview of a real run. At a display zoom of
# 50 % one preview pixel is two scene pixels: a click on the picture focuses the clip, a drag
# 40 pixels right and 20 up moves it to X 80, Y -40 in the saved project, and one undo puts it
# back. Snapping is off, so the drag lands exactly. Then, with the frame cursor at 45, a right
# click on the handle selects the clip and "中間点を追加" chosen with the keyboard splits it there.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

clip="$QV_TEST_TMP/clip.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=3" \
  -f lavfi -i "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=3" \
  -c:v mjpeg -q:v 2 -c:a pcm_s16le -shortest "$clip" || fail "ffmpeg could not make the clip"
project="$QV_TEST_TMP/clip.vnp2"
movie_project "$project" "$clip" 89
sed -i 's/^cursor\.frame=0/cursor.frame=45/' "$project" || fail "could not set the cursor"
export SDL_AUDIODRIVER=dummy

handles_editor preview-handles "$project"
# The 160 x 120 frame sits in the middle of the area. The press lands on the picture's outline
# 20 pixels right of its centre, clear of the rotation ball (radius 16) that sits on the centre
# and would be picked first, being of a lower kind.
cx=$((ax + aw / 2 + 20))
cy=$((ay + ah / 2))

# hand_moves: drags from the centre 40 pixels right and 20 up, in steps a pointer takes.
hand_moves() {
  # The focus changed the handle's flags, so the hover is found again by a movement.
  xdotool mousemove $((cx + 3)) $((cy + 3)) || fail "xdotool could not move"
  sleep 0.3
  xdotool mousemove "$cx" "$cy" || fail "xdotool could not move"
  sleep 0.3
  xdotool mousedown 1 || fail "xdotool could not press"
  sleep 0.2
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((cx + step * 4)) $((cy - step * 2))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1 || fail "xdotool could not release"
}

# A click focuses the clip; it moves nothing.
xdotool mousemove "$cx" "$cy" || fail "xdotool could not move"
sleep 0.5
xdotool click 1 || fail "xdotool could not click"
sleep 1
hand_moves
save_and_wait_for 80.00 project_value "$project" 0.1 X
y=$(project_value "$project" 0.1 Y)
[ "$y" = "-40.00" ] || fail "the drag saved Y $y, not -40.00"

xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
sleep 0.5
save_and_wait_for 0.00 project_value "$project" 0.1 X
y=$(project_value "$project" 0.1 Y)
[ "$y" = "0.00" ] || fail "the undo left Y $y, not 0.00"

# The handle's menu: the object's edit items (切り取り, コピー, the grey 貼り付け passed over,
# 削除, 複製), then "中間点を追加" at the cursor frame; without the selection the menu would
# start with the grey 貼り付け and hold no point items.
xdotool mousemove $((cx + 3)) $((cy + 3)) || fail "xdotool could not move"
sleep 0.3
xdotool mousemove "$cx" "$cy" || fail "xdotool could not move"
# The outline's tooltip comes first, so that the menu is the next new window.
sleep 1.5
before=$(visible_windows)
xdotool click 3 || fail "xdotool could not right-click the handle"
new_window "$before" >/dev/null || fail "no context menu on the handle"
sleep 0.3
xdotool key --delay 100 Down Down Down Down Down Return || fail "xdotool could not choose in the menu"
sleep 0.5
save_and_wait_for 0,45,89 project_value "$project" 0 frame

close_editor preview-handles
echo "preview handles: ok"
