#!/bin/sh
# The time control, the audio group control and "音声再生" in real runs. Each project is
# a 320 x 240, 30 fps, 48 kHz scene of 90 frames exported with "AVIファイル出力":
# - a movie object (ffmpeg's testsrc, 3 s rawvideo AVI) on layer 1, alone and under a
#   "時間制御(オブジェクト)" on layer 0 with "位置" fixed at 50, running from 100 to 0,
#   and with "コマ落ち" 3; ffmpeg's framemd5 of the exports gives the order of frames;
# - a 440 Hz stereo tone under "音声再生" inside "グループ制御(音声)" at "音量" 50 and
#   "左右" 100, and inside two nested groups at 50; sox reads each channel's amplitude;
# - the tone shown with the main preview: no "not built." line for its sound output.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

media="$QV_TEST_TMP/media"
mkdir -p "$media"
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=3 -c:v rawvideo -pix_fmt bgr24 \
  "$media/movie.avi" || fail "ffmpeg could not write the movie"
ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 2 -c:a pcm_s16le \
  "$media/tone.wav" || fail "ffmpeg could not write the tone"

# time_project NAME [POSITION STEP]: the movie on layer 1 and, given POSITION (the value
# of "位置"), a time control over it on layer 0.
time_project() {
  {
    scene_header -a 48000 320 240
    if [ $# -gt 1 ]; then
      cat <<PROJECT
[0]
layer=0
frame=0,89
[0.0]
effect.name=時間制御(オブジェクト)
位置=$2
繰り返し=1
コマ落ち=$3
対象レイヤー数=1
PROJECT
      movie=1
    else
      movie=0
    fi
    # Object sections are numbered from 0 whatever their layers.
    cat <<PROJECT
[$movie]
layer=1
frame=0,89
[$movie.0]
effect.name=動画ファイル
ファイル=$media/movie.avi
PROJECT
    standard_drawing "$movie.1"
  } | crlf >"$QV_TEST_TMP/$1.vnp2"
}

# audio_group VOLUME BALANCE RANGE: the lines of an audio group control.
audio_group() {
  printf 'effect.name=グループ制御(音声)\n音量=%s\n左右=%s\n対象レイヤー数=%s\n' "$1" "$2" "$3"
}

# tone_project NAME GROUP...: each GROUP (audio_group's lines) on its own layer from 0 on,
# the tone under "音声再生" on the layer after them.
tone_project() {
  name=$1
  shift
  {
    scene_header -a 48000 320 240
    layer=0
    for group in "$@"; do
      printf '[%s]\nlayer=%s\nframe=0,89\n[%s.0]\n%s\n' "$layer" "$layer" "$layer" "$group"
      layer=$((layer + 1))
    done
    cat <<PROJECT
[$layer]
layer=$layer
frame=0,89
[$layer.0]
effect.name=音声ファイル
ファイル=$media/tone.wav
[$layer.1]
effect.name=音声再生
音量=100.00
左右=0.00
PROJECT
  } | crlf >"$QV_TEST_TMP/$name.vnp2"
}

# export_avi NAME: NAME.vnp2 exported to NAME.avi in a run of its own.
export_avi() {
  rm -f "$data"/Log/*.log
  write_window_store 1
  start_editor "$1" "$QV_TEST_TMP/$1.vnp2"
  wait_main
  output_to "$QV_TEST_TMP/$1.avi"
  wait_output_complete
  close_editor "$1"
}

# md5s NAME: the video frames' md5 sums of NAME.avi, one a line.
md5s() {
  ffmpeg -v error -i "$QV_TEST_TMP/$1.avi" -map 0:v -f framemd5 - | awk -F', *' '!/^#/ { print $NF }'
}

time_project plain
time_project held 50.000 1
time_project reversed "100.000,0.000,直線移動(時間制御),0" 1
time_project stepped "0.000,100.000,直線移動(時間制御),0" 3
for name in plain held reversed stepped; do
  export_avi "$name"
  md5s "$name" >"$QV_TEST_TMP/$name.md5"
  frames=$(wc -l <"$QV_TEST_TMP/$name.md5")
  [ "$frames" -eq 90 ] || fail "$name: $frames frames, not 90: $(ffprobe -v error -show_entries stream=codec_type,nb_frames -of csv "$QV_TEST_TMP/$name.avi")"
done
[ "$(sort -u "$QV_TEST_TMP/plain.md5" | wc -l)" -eq 90 ] || fail "the movie's frames are not all different"

frame_of() {
  sed -n "$(($2 + 1))p" "$QV_TEST_TMP/$1.md5"
}
middle=$(frame_of plain 44)
[ "$(sort -u "$QV_TEST_TMP/held.md5")" = "$middle" ] || fail "position 50 does not hold frame 44 throughout"
for i in $(seq 0 89); do
  [ "$(frame_of reversed "$i")" = "$(frame_of plain $((89 - i)))" ] || fail "reversed frame $i is not frame $((89 - i))"
done
[ "$(frame_of stepped 0)" = "$(frame_of plain 0)" ] || fail "step 3: frame 0 is not the movie's first"
[ "$(frame_of stepped 1)" = "$(frame_of stepped 0)" ] || fail "step 3: frame 1 differs from frame 0"
[ "$(frame_of stepped 2)" = "$(frame_of stepped 0)" ] || fail "step 3: frame 2 differs from frame 0"
[ "$(frame_of stepped 3)" = "$(frame_of plain 3)" ] || fail "step 3: frame 3 is not the movie's fourth"
echo "time control: held, reversed and stepped frames as the track says"

# peak NAME CHANNEL: the largest amplitude of one channel of NAME.avi's sound.
peak() {
  ffmpeg -v error -i "$QV_TEST_TMP/$1.avi" -vn -c:a pcm_s16le -y "$QV_TEST_TMP/$1.wav" || fail "$1: no sound"
  sox "$QV_TEST_TMP/$1.wav" -n remix "$2" stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}
# near GOT WANT: within 1 % of full scale.
near() {
  awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.01) }'
}
tone_project ungrouped
tone_project grouped "$(audio_group 50.00 100.00 1)"
tone_project nested "$(audio_group 50.00 0.00 0)" "$(audio_group 50.00 0.00 1)"
for name in ungrouped grouped nested; do
  export_avi "$name"
done
full=$(peak ungrouped 2)
near "$(peak ungrouped 1)" "$full" || fail "the tone's channels differ"
near "$(peak grouped 1)" 0 || fail "balance 100 left sound on the left: $(peak grouped 1)"
near "$(peak grouped 2)" "$(awk -v f="$full" 'BEGIN { print f / 2 }')" || fail "volume 50: right $(peak grouped 2), tone $full"
near "$(peak nested 1)" "$(awk -v f="$full" 'BEGIN { print f / 4 }')" || fail "two groups at 50: $(peak nested 1), tone $full"
echo "audio groups: tone $full; balance 100 silent left, half right; nested quarter"

# The main preview renders the still audio blocks of the tone under "音声再生".
rm -f "$data"/Log/*.log
write_window_store 2
start_editor preview "$QV_TEST_TMP/ungrouped.vnp2"
wait_main
output_to "$QV_TEST_TMP/preview.avi"
wait_output_complete
close_editor preview
! grep -F "not built." "$data"/Log/*.log | grep -q "Effect::AudioOutput::outputAudio" \
  || fail "the sound output is still not built"
echo "no \"not built.\" line for the sound output"
