#!/bin/sh
# Space plays a 150-frame movie object whose frames each take 200 ms longer to read back from
# the GPU than a frame lasts (a preloaded library slows the reads): the play keeps to its clock,
# ending at the scene's end, by passing over the frames it cannot show in time. A player in
# slow motion would render (nearly) all 150 frames, one after another; one keeping time, at
# most one a read, some 27 in the 5 s.
set -u
program=$1
xwindow=$2
slow_readback=$3
. "$(dirname "$0")/fixture.sh"

movie="$QV_TEST_TMP/tone.avi"
tone_movie "$movie"
project="$QV_TEST_TMP/slow.vnp2"
movie_project "$project" "$movie" 149

# The editor with the slow reads, its log naming each rendered frame. Sound that runs dry
# behind the clock starts again ahead of it by design: play_ended waits for the play's end.
slow_editor="$QV_TEST_TMP/slow_editor.sh"
printf '#!/bin/sh\nLD_PRELOAD="%s" exec "%s" "$@"\n' "$slow_readback" "$program" >"$slow_editor"
chmod +x "$slow_editor"
export SDL_AUDIODRIVER=disk
write_window_store 1
start_command slow "$slow_editor" "$project"
wait_main
xdotool windowfocus --sync "$main_window" key space || fail "xdotool could not press Space"
log_shows 1200 "start audio player" || fail "Space did not start the playback"
play_ended || fail "the playback did not end within two minutes"
close_editor

rendered=$(cat "$data"/Log/*.log | sed -n 's/.*rendered video frame \[\([0-9]*\)\].*/\1/p' | sort -un | wc -l)
[ "$rendered" -ge 2 ] || fail "the play rendered $rendered frames"
[ "$rendered" -lt 75 ] || fail "$rendered of the 150 frames were rendered: the play ran in slow motion"
echo "the play kept its clock, rendering $rendered of 150 frames"
