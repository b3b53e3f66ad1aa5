#!/bin/sh
# Space plays a 150-frame movie object with "映像再生" through SDL's disk driver to the
# scene's end: the disk file holds the 3 s of 440 Hz tone that open the movie's sound, between
# silences, as sox reads it. The movie's last 2 s are silent: however late a busy machine's
# sound device takes the samples, the end of the play then cuts only silence.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

movie="$QV_TEST_TMP/tone.avi"
tone_movie "$movie"

project="$QV_TEST_TMP/tone.vnp2"
movie_project "$project" "$movie" 149
play_to_end playback "$project"

# The tone alone: leading and trailing silence cut.
# shellcheck disable=SC2086
stats=$(sox $raw "$SDL_DISKAUDIOFILE" -n remix 1 silence 1 0.01 1% reverse silence 1 0.01 1% reverse stat 2>&1)
length=$(echo "$stats" | awk '/Length \(seconds\)/ {print $3}')
frequency=$(echo "$stats" | awk '/Rough   frequency/ {print $3}')
awk -v l="$length" 'BEGIN { exit !(l >= 2.9 && l <= 3.1) }' || fail "tone of $length s, not 3.0 ± 0.1 s"
awk -v f="$frequency" 'BEGIN { exit !(f >= 430 && f <= 450) }' || fail "tone of $frequency Hz, not 440 Hz"
echo "played $length s of a $frequency Hz tone"
