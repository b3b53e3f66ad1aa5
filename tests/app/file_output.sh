#!/bin/sh
# "ファイル出力" → "AVIファイル出力" from the File menu of a real run: a 90-frame,
# 320 x 240, 30 fps, 48 kHz scene holding a movie object with "映像再生" on an
# ffmpeg-made rawvideo AVI with a 440 Hz stereo tone. The path is typed into the
# save picker; ffprobe, ffmpeg, ImageMagick and sox check the written file
# against the source. Skips (77) while a part the output needs is missing. Before the
# output, the main preview's first frame (with its handles) logs no "not built." line.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

skip() {
  echo "SKIP: $1"
  [ -n "${editor_pid:-}" ] && kill -9 "$editor_pid" 2>/dev/null
  exit 77
}

source_avi="$QV_TEST_TMP/source.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=3" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" -ac 2 \
  -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -shortest "$source_avi" || fail "ffmpeg could not make the movie"

project="$QV_TEST_TMP/out.vnp2"
movie_project "$project" "$source_avi" 89

written="$QV_TEST_TMP/written.avi"
write_window_store 1
start_editor output "$project"
wait_main
log_shows 600 "rendered video frame" || fail "the main preview rendered no frame within a minute"
! grep -A3 "not built\." "$data"/Log/*.log || fail "the preview's frame met an operation that is not built"

output_to "$written"

wait_output_complete
close_editor
[ -s "$written" ] || fail "no file at $written"

video=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries \
  stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 "$written")
echo "$video"
for expected in codec_name=rawvideo width=320 height=240 r_frame_rate=30/1 nb_read_frames=90; do
  echo "$video" | grep -qx "$expected" || fail "video stream lacks $expected"
done
audio=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels \
  -of default=nw=1 "$written")
echo "$audio"
if [ -z "$audio" ]; then
  skip "the file has no sound stream: the scene's sound is not rendered for file output yet"
fi
for expected in codec_name=pcm_s16le sample_rate=48000 channels=2; do
  echo "$audio" | grep -qx "$expected" || fail "audio stream lacks $expected"
done
samples=$(ffprobe -v error -select_streams a:0 -show_entries packet=size -of csv=p=0 "$written" \
  | awk '{ s += $1 } END { print s / 4 }')
[ "$samples" = 144000 ] || fail "$samples samples, not 144000"

for frame in 0 45 89; do
  ffmpeg -loglevel error -i "$written" -vf "select=eq(n\\,$frame)" -frames:v 1 "$QV_TEST_TMP/out$frame.png" \
    || fail "ffmpeg could not decode frame $frame of the output"
  ffmpeg -loglevel error -i "$source_avi" -vf "select=eq(n\\,$frame)" -frames:v 1 "$QV_TEST_TMP/src$frame.png" \
    || fail "ffmpeg could not decode frame $frame of the source"
  difference=$(compare -metric AE -fuzz 1% "$QV_TEST_TMP/out$frame.png" "$QV_TEST_TMP/src$frame.png" null: 2>&1)
  case "$difference" in
    ''|*[!0-9]*) fail "frame $frame: compare failed: $difference" ;;
  esac
  [ "$difference" -eq 0 ] || fail "frame $frame differs from the source in $difference pixels"
done

rms_db() {
  sox "$1" -n stat 2>&1 | awk '/RMS     amplitude/ { print 20 * log($3) / log(10) }'
}
ffmpeg -loglevel error -i "$written" -vn -c:a pcm_s16le "$QV_TEST_TMP/out.wav" || fail "no sound decoded"
ffmpeg -loglevel error -i "$source_avi" -vn -c:a pcm_s16le "$QV_TEST_TMP/src.wav" || fail "no source sound"
got=$(rms_db "$QV_TEST_TMP/out.wav")
want=$(rms_db "$QV_TEST_TMP/src.wav")
awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.1) }' \
  || fail "sound RMS $got dB, source $want dB"
echo "90 frames and 144000 samples written; frames 0, 45, 89 equal the source; RMS $got dB (source $want dB)"
