#!/bin/sh
# Escape during a long "AVIファイル出力" of a real run asks "ファイル出力を中断しますか？":
# Cancel keeps the output running, OK ends it with "export file cancel" and no
# balloon. The buttons are clicked: without a window manager the box does not
# take the keyboard focus from the display.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

source_avi="$QV_TEST_TMP/source.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" -ac 2 \
  -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -shortest "$source_avi" || fail "ffmpeg could not make the movie"
# Two hundred seconds of scene: far longer than the test needs.
project="$QV_TEST_TMP/long.vnp2"
movie_project "$project" "$source_avi" 5999

write_window_store 1
start_editor abort "$project"
wait_main
output_to "$QV_TEST_TMP/long.avi"

# ask_abort: Escape on the main window; sets box_window to the question.
ask_abort() {
  xdotool windowfocus --sync "$main_window" key Escape || fail "xdotool could not press Escape"
  box_window=$("$xwindow" other main quelmo2 30) || fail "Escape asked nothing"
  name=$(xdotool getwindowname "$box_window")
  [ "$name" = "Quelmo Vantor2" ] || fail "the question is titled \"$name\""
}

# answer X: clicks the box's button at that x (OK left of Cancel, both in the bottom row).
answer() {
  height=$(xwininfo -id "$box_window" | awk '/Height:/ { print $2 }')
  xdotool mousemove --window "$box_window" "$1" $((height - 22)) click 1 || fail "xdotool could not click the box"
}

ask_abort
width=$(xwininfo -id "$box_window" | awk '/Width:/ { print $2 }')
answer $((width - 45))
sleep 1
grep -q "export file cancel\|export file complete" "$data"/Log/*.log && fail "Cancel ended the output"
kill -0 "$editor_pid" 2>/dev/null || fail "Cancel closed the editor"

ask_abort
answer $((width - 135))
wait_output_end
grep -q "export file cancel" "$data"/Log/*.log || fail "OK did not abort the output"
grep -q "export file complete\|notification area" "$data"/Log/*.log && fail "an aborted output was announced"

close_editor
echo "Cancel kept the output running; OK aborted it"
