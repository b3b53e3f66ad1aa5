#!/bin/sh
# Twenty pictures, each under a "スクリプト制御" that fills a table, played for a minute in a
# real run: every frame runs the twenty texts, each in a Lua state made and closed for it. The
# editor's resident memory, read from /proc, grows by no more than a little a rendered frame; a
# closed state that kept its memory arena left some 56 kB behind a run, 1.1 MB a frame.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
project="$QV_TEST_TMP/memory.vnp2"
next_object=0
{
  small_scene_header
  for layer in $(seq 0 19); do
    image_object -f 0,2999 -x "$((layer * 8 - 80)).00" "$layer" "$picture" \
      "$(script_filter 'local t = {} for i = 1, 1000 do t[i] = i end')"
  done
} | crlf >"$project"

# The log names every rendered frame.
write_window_store 1
export SDL_AUDIODRIVER=disk
start_editor memory "$project"
wait_main
xdotool windowfocus --sync "$main_window" key space || fail "xdotool could not press Space"
log_shows 1200 "start audio player" || fail "Space did not start the playback"

frames() { cat "$data"/Log/*.log | grep -c "rendered video frame"; }
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$editor_pid/status"; }

# The first frames of the play fill the caches; the count starts after them.
for _ in $(seq 1 1200); do
  [ "$(frames)" -ge 30 ] && break
  sleep 0.1
done
first_frames=$(frames)
[ "$first_frames" -ge 30 ] || fail "the play rendered $first_frames frames in two minutes"
first=$(resident)
sleep 60
last_frames=$(frames)
last=$(resident)
grep -q "script exception" "$data"/Log/*.log && fail "a script failed"
close_editor memory

played=$((last_frames - first_frames))
[ "$played" -ge 60 ] || fail "the minute's play rendered $played frames"
growth=$((last - first))
# 16 MB for what the play may still settle, and 4 kB a script run.
limit=$((16384 + played * 20 * 4))
[ "$growth" -le "$limit" ] ||
  fail "resident memory grew by $growth kB over $played frames ($((growth / played)) kB a frame), more than $limit kB"
echo "resident memory went from $first kB to $last kB over $played frames of twenty scripts each"
