#!/bin/sh
# "AVIファイル出力" of a 320 x 240 scene whose output size is 160 x 120: every
# frame is resampled to the output size, which ffprobe reports; a frame
# averaged 2 x 2 matches ffmpeg's area scaling of the source frame.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

source_avi="$QV_TEST_TMP/source.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" -ac 2 \
  -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -shortest "$source_avi" || fail "ffmpeg could not make the movie"

project="$QV_TEST_TMP/out.vnp2"
movie_project "$QV_TEST_TMP/plain.vnp2" "$source_avi" 29
awk '{ print } /^audio\.rate=/ { print "output.width=160\r"; print "output.height=120\r" }' \
  "$QV_TEST_TMP/plain.vnp2" >"$project"
grep -q "^output.height=120" "$project" || fail "the project has no output size"

written="$QV_TEST_TMP/written.avi"
write_window_store 1
start_editor output "$project"
wait_main

output_to "$written"

wait_output_complete
close_editor
[ -s "$written" ] || fail "no file at $written"

video=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries \
  stream=codec_name,width,height,nb_read_frames -of default=nw=1 "$written")
echo "$video"
for expected in codec_name=rawvideo width=160 height=120 nb_read_frames=30; do
  echo "$video" | grep -qx "$expected" || fail "video stream lacks $expected"
done

frame=15
ffmpeg -loglevel error -i "$written" -vf "select=eq(n\\,$frame)" -frames:v 1 "$QV_TEST_TMP/out.png" \
  || fail "ffmpeg could not decode frame $frame of the output"
ffmpeg -loglevel error -i "$source_avi" -vf "select=eq(n\\,$frame),scale=160:120:flags=area" -frames:v 1 \
  "$QV_TEST_TMP/src.png" || fail "ffmpeg could not scale frame $frame of the source"
difference=$(compare -metric AE -fuzz 2% "$QV_TEST_TMP/out.png" "$QV_TEST_TMP/src.png" null: 2>&1)
case "$difference" in
  ''|*[!0-9]*) fail "compare failed: $difference" ;;
esac
[ "$difference" -eq 0 ] || fail "frame $frame differs from the scaled source in $difference pixels"
echo "30 frames of 160x120 written; frame $frame equals the source scaled by area"
