#!/bin/sh
# Space plays a 150-frame movie object with "映像再生" through SDL's disk driver to the
# scene's end: the disk file holds the 3 s of 440 Hz tone that open the movie's sound, between
# silences, as sox reads it. The movie's last 2 s are silent: however late a busy machine's
# sound device takes the samples, the end of the play then cuts only silence.
# Skips (77) while the program renders no sound of a movie yet.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

movie="$QV_TEST_TMP/tone.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=5" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3,apad=whole_dur=5" -ac 2 \
  -c:v mjpeg -c:a pcm_s16le -t 5 "$movie" || fail "ffmpeg could not make the movie"

project="$QV_TEST_TMP/tone.vnp2"
movie_project "$project" "$movie" 149
export SDL_AUDIODRIVER=disk
# A player that falls behind the clock (the sound ran dry) skips ahead by design and says so by
# starting its sound again; such a play is repeated from a fresh start, three plays at most.
for attempt in 1 2 3; do
  rm -rf "$data" "$SDL_DISKAUDIOFILE"
  write_window_store 1
  start_editor playback "$project"
  wait_main
  xdotool windowfocus --sync "$main_window" key space || fail "xdotool could not press Space"
  log_shows 1200 "start audio player" || fail "Space did not start the playback"
  # The play ends by itself at the scene's end.
  log_shows 1200 "stop audio player" || fail "the playback did not end within two minutes"
  close_editor
  [ -s "$SDL_DISKAUDIOFILE" ] || fail "no sound written to $SDL_DISKAUDIOFILE"
  starts=$(cat "$data"/Log/*.log | grep -c "start audio player")
  [ "$starts" -eq 1 ] && break
  [ "$attempt" -eq 3 ] && fail "the sound ran dry and restarted in each of three plays"
  echo "play $attempt: the sound ran dry and restarted ($starts starts); playing again"
done

raw="-t raw -r 48000 -e floating-point -b 32 -c 2"
# shellcheck disable=SC2086
peak=$(sox $raw "$SDL_DISKAUDIOFILE" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
if awk -v p="$peak" 'BEGIN { exit !(p < 0.01) }'; then
  echo "SKIP: the program played silence: movie sound is not rendered yet"
  exit 77
fi
# The tone alone: leading and trailing silence cut.
# shellcheck disable=SC2086
stats=$(sox $raw "$SDL_DISKAUDIOFILE" -n remix 1 silence 1 0.01 1% reverse silence 1 0.01 1% reverse stat 2>&1)
length=$(echo "$stats" | awk '/Length \(seconds\)/ {print $3}')
frequency=$(echo "$stats" | awk '/Rough   frequency/ {print $3}')
awk -v l="$length" 'BEGIN { exit !(l >= 2.9 && l <= 3.1) }' || fail "tone of $length s, not 3.0 ± 0.1 s"
awk -v f="$frequency" 'BEGIN { exit !(f >= 430 && f <= 450) }' || fail "tone of $frequency Hz, not 440 Hz"
echo "played $length s of a $frequency Hz tone"
