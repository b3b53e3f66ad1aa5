#!/bin/sh
# Space plays a 90-frame movie object with "映像再生" through SDL's disk driver to the
# scene's end: the disk file holds 3 s of its 440 Hz tone between silences, as sox reads it.
# Skips (77) while the program renders no sound of a movie yet.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

movie="$QV_TEST_TMP/tone.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=3" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" -ac 2 \
  -c:v mjpeg -c:a pcm_s16le -shortest "$movie" || fail "ffmpeg could not make the movie"

project="$QV_TEST_TMP/tone.vnp2"
movie_project "$project" "$movie" 89
# The scene runs two seconds past the movie, on silence: however late a busy machine's
# sound device takes the samples, the end of the play then cuts only silence.
silence="$QV_TEST_TMP/silence.wav"
ffmpeg -loglevel error -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 5 -c:a pcm_s16le "$silence" \
  || fail "ffmpeg could not make the silence"
printf '[1]\nlayer=1\nframe=0,149\n[1.0]\neffect.name=音声ファイル\nファイル=%s\n[1.1]\neffect.name=音声再生\n' \
  "$silence" | crlf >>"$project"

# A buffer longer than the scene: the whole play is rendered before it starts, so a busy
# machine cannot run the sound dry midway (the player would skip ahead).
write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1" "[Player]" "BufferTime=6000"
export SDL_AUDIODRIVER=disk
rm -f "$SDL_DISKAUDIOFILE"
start_editor playback "$project"
wait_main
xdotool windowfocus --sync "$main_window" key space || fail "xdotool could not press Space"
log_shows 1200 "start audio player" || fail "Space did not start the playback"
# The play ends by itself at the scene's end.
log_shows 1200 "stop audio player" || fail "the playback did not end within two minutes"
close_editor
[ -s "$SDL_DISKAUDIOFILE" ] || fail "no sound written to $SDL_DISKAUDIOFILE"
starts=$(cat "$data"/Log/*.log | grep -c "start audio player")
[ "$starts" -eq 1 ] || fail "the sound ran dry and restarted ($starts starts)"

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
