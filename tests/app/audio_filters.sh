#!/bin/sh
# "音量調整" (音量 50, 左右 100) between "動画ファイル" and "映像再生" of the tone movie, played
# with Space through SDL's disk driver: sox finds the left channel silent and the right tone
# 6.0 ± 0.3 dB below the same play without the filter.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

movie="$QV_TEST_TMP/tone.avi"
tone_movie "$movie"

# right_rms: the RMS of the right channel's tone, silences cut, in the last play's sound.
right_rms() {
  # shellcheck disable=SC2086
  sox $raw "$SDL_DISKAUDIOFILE" -n remix 2 silence 1 0.01 1% reverse silence 1 0.01 1% reverse stat 2>&1 |
    awk '/RMS     amplitude/ {print $3}'
}

plain="$QV_TEST_TMP/plain.vnp2"
movie_project "$plain" "$movie" 149
play_to_end plain "$plain"
plain_rms=$(right_rms)

filtered="$QV_TEST_TMP/filtered.vnp2"
movie_project "$filtered" "$movie" 149 "$(effect 音量調整 音量=50.00 左右=100.00)"
play_to_end filtered "$filtered"
filtered_rms=$(right_rms)
# shellcheck disable=SC2086
left_peak=$(sox $raw "$SDL_DISKAUDIOFILE" -n remix 1 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')

awk -v p="$plain_rms" 'BEGIN { exit !(p > 0.01) }' || fail "the play without the filter had no tone (RMS $plain_rms)"
awk -v p="$filtered_rms" 'BEGIN { exit !(p > 0.001) }' || fail "the play with the filter had no tone (RMS $filtered_rms)"
awk -v p="$left_peak" 'BEGIN { exit !(p < 0.0001) }' || fail "the left channel is not silent: peak $left_peak"
drop=$(awk -v a="$filtered_rms" -v b="$plain_rms" 'BEGIN { printf "%.2f", 20 * log(b / a) / log(10) }')
awk -v d="$drop" 'BEGIN { exit !(d >= 5.7 && d <= 6.3) }' || fail "the right channel is $drop dB lower, not 6.0 ± 0.3 dB"
echo "left channel silent (peak $left_peak); right channel $drop dB below the play without the filter"
