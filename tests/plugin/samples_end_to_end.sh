#!/bin/sh
# The three sample plug-ins in a real run, trusted in module.ini: the reader
# plays an ffmpeg testsrc .y4m as a movie object, the filter inverts it and
# halves a tone object ("Volume" 50), and the writer exports both through the
# File menu. ffprobe, ffmpeg's psnr against the negated source and sox check
# the written .y4m and the .wav beside it.
set -u
program=$1
xwindow=$2
shift 2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

mkdir -p "$data/Plugin"
for module in "$@"; do
  cp "$module" "$data/Plugin/" || fail "could not copy $module"
  printf '[%s]\ntrust=1\n' "$(basename "$module")"
done | crlf >"$data/module.ini"

source_y4m="$QV_TEST_TMP/source.y4m"
tone="$QV_TEST_TMP/tone.wav"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=1" -pix_fmt yuv422p \
  "$source_y4m" || fail "ffmpeg could not make the movie"
ffmpeg -loglevel error -f lavfi -i "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=1" -ac 2 -c:a pcm_s16le \
  "$tone" || fail "ffmpeg could not make the tone"

project="$QV_TEST_TMP/samples.vnp2"
next_object=0
{
  scene_header -a 48000 320 240
  numbered_object 0 0,29 "$(effect 動画ファイル "ファイル=$source_y4m")" "$(effect "Invert (sample)")" \
    "$(drawing_effect)"
  numbered_object 1 0,29 "$(effect 音声ファイル "ファイル=$tone")" "$(effect "Invert (sample)" Volume=50.0)" \
    "$(effect 音声再生 音量=100.00 左右=0.00)"
} | crlf >"$project"

write_window_store 2
start_editor samples "$project"
wait_main
for line in "register input plugin [YUV4MPEG2 Reader]" "[Video] y4m -> [YUV4MPEG2 Reader]" \
  "register filter plugin [Invert (sample)]" "register output plugin [YUV4MPEG2 Writer]"; do
  # The map lines follow the registrations a little later.
  log_shows 300 "$line" || fail "the log lacks: $line"
done

# The writer follows the four built-in ones in "ファイル出力"; its picker is titled with its name.
written="$QV_TEST_TMP/written.y4m"
output_to "$written" "YUV4MPEG2 Writer" 4
wait_output_complete
close_editor samples
[ -s "$written" ] || fail "no file at $written"

video=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries \
  stream=width,height,r_frame_rate,nb_read_frames -of default=nw=1 "$written")
echo "$video"
for expected in width=320 height=240 r_frame_rate=30/1 nb_read_frames=30; do
  echo "$video" | grep -qx "$expected" || fail "the written movie lacks $expected"
done

psnr=$(ffmpeg -hide_banner -i "$written" -i "$source_y4m" -lavfi "[1:v]negate[negated];[0:v][negated]psnr" \
  -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p')
echo "psnr against the negated source: $psnr dB"
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 30) }' || fail "psnr $psnr dB, below 30 dB"

sound="$QV_TEST_TMP/written.wav"
[ -s "$sound" ] || fail "no sound at $sound"
amplitude() {
  sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}
got=$(amplitude "$sound")
want=$(amplitude "$tone")
echo "maximum amplitude $got, source $want"
awk -v a="$got" -v b="$want" 'BEGIN { r = a / b; exit !(r > 0.48 && r < 0.52) }' \
  || fail "the tone's amplitude $got is not half the source's $want"
seconds=$(soxi -D "$sound")
awk -v s="$seconds" 'BEGIN { exit !(s > 0.99 && s < 1.01) }' || fail "the sound lasts $seconds s, not 1 s"
echo "30 frames of 320 x 240 at 30 fps, psnr $psnr dB against the negated source, tone at half amplitude"
