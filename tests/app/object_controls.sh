#!/bin/sh
# The object controls, outputs and render-fed inputs in two real runs, each exporting one
# project with "AVIファイル出力"; every case has frames of its own.
# Sound run (160 x 120, 30 fps, 48 kHz; the main preview shown at the tone, info lines logged):
# - a movie object (ffmpeg's testsrc, 3 s rawvideo AVI) on layer 1, alone and under a
#   "時間制御(オブジェクト)" on layer 0 with "位置" fixed at 50, running from 100 to 0,
#   and with "コマ落ち" 3, 90 frames each; ffmpeg's framemd5 gives the order of frames;
# - a 440 Hz stereo tone under "音声再生", a second each: alone, inside "グループ制御(音声)"
#   at "音量" 50 and "左右" 100, inside two nested groups at 50, at "音量" 0, and taken by an
#   "オーディオバッファ" with and without its check and played at "音量" 50; sox reads
#   each channel's amplitude; the log holds no "not built." line for the sound output.
# Picture run (320 x 240 on 3366cc, written as RGBA; one frame each, read back by ffmpeg):
# group control and a nested group against draw_reference.py, "基本出力" pixel shifts and its
# scaled quad inside a group, "仮想バッファ出力" read back by a script, "フレームバッファ",
# "直前オブジェクト" and "画像合成(オブジェクト)".
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

media="$QV_TEST_TMP/media"
mkdir -p "$media"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=30:duration=3 -c:v rawvideo -pix_fmt bgr24 \
  "$media/movie.avi" || fail "ffmpeg could not write the movie"
ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 2 -c:a pcm_s16le \
  "$media/tone.wav" || fail "ffmpeg could not write the tone"

# ---------------------------------------------------------------- sound run

# movie FRAMES: the movie on layer 1, drawn in the middle.
movie() {
  numbered_object 1 "$1" "$(effect 動画ファイル "ファイル=$media/movie.avi")" "$(drawing_effect)"
}
# time_control FRAMES POSITION STEP: on layer 0, over layer 1.
time_control() {
  numbered_object 0 "$1" "$(effect '時間制御(オブジェクト)' "位置=$2" 繰り返し=1 "コマ落ち=$3" 対象レイヤー数=1)"
}
# tone LAYER FRAMES VOLUME: the tone under "音声再生" at VOLUME.
tone() {
  numbered_object "$1" "$2" "$(effect 音声ファイル "ファイル=$media/tone.wav")" \
    "$(effect 音声再生 "音量=$3" 左右=0.00)"
}
# audio_group LAYER FRAMES VOLUME BALANCE RANGE
audio_group() {
  numbered_object "$1" "$2" "$(effect 'グループ制御(音声)' "音量=$3" "左右=$4" "対象レイヤー数=$5")"
}
# audio_buffer FRAMES CLEAR: on layer 3, the mix so far played again at "音量" 50.
audio_buffer() {
  numbered_object 3 "$1" "$(effect オーディオバッファ "オーディオバッファをクリア=$2")" \
    "$(effect 音声再生 音量=50.00 左右=0.00)"
}

# Time cases from frame 0, 90 frames each; sound cases from frame 360, 30 frames each.
# The cursor stands on the first tone, where the main preview renders its still sound.
next_object=0
{
  scene_header -a 48000 -c 360 160 120
  movie 0,89
  time_control 90,179 50.000 1
  movie 90,179
  time_control 180,269 "100.000,0.000,直線移動(時間制御),0" 1
  movie 180,269
  time_control 270,359 "0.000,100.000,直線移動(時間制御),0" 3
  movie 270,359
  tone 3 360,389 100.00
  audio_group 2 390,419 50.00 100.00 1
  tone 3 390,419 100.00
  audio_group 1 420,449 50.00 0.00 0
  audio_group 2 420,449 50.00 0.00 1
  tone 3 420,449 100.00
  tone 3 450,479 0.00
  tone 2 480,509 100.00
  audio_buffer 480,509 1
  tone 2 510,539 100.00
  audio_buffer 510,539 0
} | crlf >"$QV_TEST_TMP/sound.vnp2"
export_avi sound
! grep -F "not built." "$data"/Log/*.log | grep -q "Effect::AudioOutput::outputAudio" \
  || fail "the sound output is still not built"
echo "no \"not built.\" line for the sound output"

frame_md5s "$QV_TEST_TMP/sound.avi" >"$QV_TEST_TMP/sound.md5"
frames=$(wc -l <"$QV_TEST_TMP/sound.md5")
[ "$frames" -eq 540 ] || fail "$frames frames, not 540"
# frame_of CASE N: the md5 of frame N of a time case (0 the movie alone, then held,
# reversed and stepped).
frame_of() {
  sed -n "$(($1 * 90 + $2 + 1))p" "$QV_TEST_TMP/sound.md5"
}
[ "$(sed -n 1,90p "$QV_TEST_TMP/sound.md5" | sort -u | wc -l)" -eq 90 ] || fail "the movie's frames are not all different"
middle=$(frame_of 0 44)
[ "$(sed -n 91,180p "$QV_TEST_TMP/sound.md5" | sort -u)" = "$middle" ] || fail "position 50 does not hold frame 44 throughout"
for i in $(seq 0 89); do
  [ "$(frame_of 2 "$i")" = "$(frame_of 0 $((89 - i)))" ] || fail "reversed frame $i is not frame $((89 - i))"
done
[ "$(frame_of 3 0)" = "$(frame_of 0 0)" ] || fail "step 3: frame 0 is not the movie's first"
[ "$(frame_of 3 1)" = "$(frame_of 3 0)" ] || fail "step 3: frame 1 differs from frame 0"
[ "$(frame_of 3 2)" = "$(frame_of 3 0)" ] || fail "step 3: frame 2 differs from frame 0"
[ "$(frame_of 3 3)" = "$(frame_of 0 3)" ] || fail "step 3: frame 3 is not the movie's fourth"
echo "time control: held, reversed and stepped frames as the track says"

ffmpeg -v error -i "$QV_TEST_TMP/sound.avi" -vn -c:a pcm_s16le -y "$QV_TEST_TMP/sound.wav" || fail "no sound"
# peak CASE CHANNEL: the largest amplitude of one channel in the middle of a sound case
# (0 the tone alone, then grouped, nested, silent, buffer cleared, buffer kept).
peak() {
  sox "$QV_TEST_TMP/sound.wav" -n trim "$(awk -v c="$1" 'BEGIN { print 12 + c + 0.1 }')" 0.8 remix "$2" stat 2>&1 |
    awk '/Maximum amplitude/ { print $3 }'
}
# near GOT WANT [FACTOR]: GOT within 1 % of full scale of WANT times FACTOR.
near() {
  awk -v a="$1" -v b="$2" -v f="${3:-1}" 'BEGIN { d = a - b * f; if (d < 0) d = -d; exit !(d <= 0.01) }'
}
full=$(peak 0 2)
awk -v f="$full" 'BEGIN { exit !(f > 0.05) }' || fail "the tone is missing: $full"
near "$(peak 0 1)" "$full" || fail "the tone's channels differ"
near "$(peak 1 1)" 0 || fail "balance 100 left sound on the left: $(peak 1 1)"
near "$(peak 1 2)" "$full" 0.5 || fail "volume 50: right $(peak 1 2), tone $full"
near "$(peak 2 1)" "$full" 0.25 || fail "two groups at 50: $(peak 2 1), tone $full"
near "$(peak 3 1)" 0 || fail "volume 0 is not silent: $(peak 3 1)"
near "$(peak 4 1)" "$full" 0.5 || fail "the cleared audio buffer at 50: $(peak 4 1), tone $full"
near "$(peak 5 1)" "$full" 1.5 || fail "the kept audio buffer at 50: $(peak 5 1), tone $full"
echo "sound: tone $full; balance 100 silent left, half right; nested quarter; volume 0 silent;" \
  "audio buffer half when cleared, one and a half when kept"

# ---------------------------------------------------------------- picture run

picture="$media/picture.png"
test_picture "$picture"
# Left half transparent, right half red; and the picture at half its size.
holed="$media/holed.png"
convert -size 64x48 xc:none -fill '#ff0000' -draw 'rectangle 32,0 63,47' PNG32:"$holed" \
  || fail "convert could not write the holed picture"
small="$media/small.png"
convert "$picture" -resize 32x24 PNG24:"$small" || fail "convert could not write the small picture"

# image LAYER FRAME FILE OUTPUT [FILTER...]: an image object of one frame.
image() {
  _layer=$1
  _frame=$2
  _file=$3
  _output=$4
  shift 4
  numbered_object "$_layer" "$_frame,$_frame" "$(effect 画像ファイル "ファイル=$_file")" "$@" "$_output"
}
# group FRAME X Y TURN ZOOM RANGE: a group control on layer 0 turning about Z.
group() {
  numbered_object 0 "$1,$1" "$(effect グループ制御 "X=$2" "Y=$3" Z=0.00 X軸回転=0.00 Y軸回転=0.00 \
    "Z軸回転=$4" "拡大率=$5" "対象レイヤー数=$6")"
}
# basic X Y ZOOM: the lines of a "基本出力".
basic() {
  effect 基本出力 "X=$1" "Y=$2" "拡大率=$3" 透明度=0.00 合成モード=通常
}
to_temp=$(effect 仮想バッファ出力)
from_temp=$(script_filter 'obj.load("tempbuffer")')

next_object=0
{
  scene_header -b 3366cc 320 240
  # 0: a group at (20, -10), 200 %, turned 90°, over two pictures.
  group 0 20.00 -10.00 90.00 200.000 2
  image 1 0 "$picture" "$(drawing_effect 0.00 -25.00)"
  image 2 0 "$picture" "$(drawing_effect 8.00 25.00)"
  # 1: that group at (40, -20) around a group at (10, 0) around a picture at depth 512.
  group 1 40.00 -20.00 90.00 200.000 0
  numbered_object 1 1,1 "$(effect グループ制御 X=10.00 Y=0.00 Z=0.00 対象レイヤー数=1)"
  image 2 1 "$picture" "$(drawing_effect 0.00 0.00 512.00)"
  # 2: "基本出力" at 10.5 and -10.5.
  image 0 2 "$picture" "$(basic 10.50 -60.00 100.000)"
  image 1 2 "$picture" "$(basic -10.50 60.00 100.000)"
  # 3: "基本出力" at 50 % inside a group at (50, 0), 200 %.
  group 3 50.00 0.00 0.00 200.000 1
  image 1 3 "$picture" "$(basic 0.00 0.00 50.000)"
  # 4: two pictures of one size into "tempbuffer", the later with a transparent half; a script
  # shows the buffer.
  image 0 4 "$picture" "$to_temp"
  image 1 4 "$holed" "$to_temp"
  image 2 4 "$picture" "$(drawing_effect)" "$from_temp"
  # 5: two pictures of two sizes into "tempbuffer".
  image 0 5 "$picture" "$to_temp"
  image 1 5 "$small" "$to_temp"
  image 2 5 "$picture" "$(drawing_effect)" "$from_temp"
  # 6: the frame so far, kept with its alpha and cleared, drawn 100 pixels right.
  image 0 6 "$picture" "$(drawing_effect -80.00 0.00)"
  numbered_object 1 6,6 "$(effect フレームバッファ アルファチャンネルを維持=1 フレームバッファをクリア=1)" \
    "$(drawing_effect 100.00 0.00)"
  # 7: the picture drawn again by "直前オブジェクト"; 8: "直前オブジェクト" first in its frame.
  image 0 7 "$picture" "$(drawing_effect -50.00 0.00)"
  numbered_object 1 7,7 "$(effect 直前オブジェクト)" "$(drawing_effect 50.00 0.00)"
  numbered_object 1 8,8 "$(effect 直前オブジェクト)" "$(drawing_effect)"
  # 9: a composite of every following layer drawn 40 pixels right at half alpha; the third
  # picture fits inside the second's growth.
  numbered_object 0 9,9 "$(effect '画像合成(オブジェクト)' 対象レイヤー数=0)" "$(drawing_effect 40.00 0.00 0.00 50.00)"
  image 1 9 "$picture" "$(drawing_effect -30.00 0.00)"
  image 2 9 "$picture" "$(drawing_effect 60.00 20.00)"
  image 3 9 "$small" "$(drawing_effect 20.00 -32.00)"
} | crlf >"$QV_TEST_TMP/pictures.vnp2"
export_avi pictures "[Output.AVIファイル出力]" "VideoType=RGBA32bit"
ffmpeg -v error -i "$QV_TEST_TMP/pictures.avi" -pix_fmt rgba "$QV_TEST_TMP/frame%d.png" \
  || fail "ffmpeg could not read the pictures"
# frame N: the written frame N as PNG.
frame() {
  echo "$QV_TEST_TMP/frame$(($1 + 1)).png"
}
[ -f "$(frame 9)" ] && [ ! -f "$(frame 10)" ] || fail "not 10 frames: $(ls "$QV_TEST_TMP"/frame*.png)"

# reference NAME DRAWING...: draw_reference.py's frame of the DRAWINGs over the background,
# as NAME.png.
reference() {
  _name=$1
  shift
  /usr/bin/python3 "$fixture_dir/draw_reference.py" "$QV_TEST_TMP/$_name.pam" 320 240 3366cc "$@" \
    && convert "$QV_TEST_TMP/$_name.pam" "$QV_TEST_TMP/$_name.png" || fail "$_name: no reference"
}
# differ A B FUZZ: the number of pixels of the two pictures further apart than FUZZ.
differ() {
  compare -metric AE -fuzz "$3" "$1" "$2" null: 2>&1
}
# matches N FUZZ DRAWING...: frame N is the reference of the DRAWINGs within FUZZ.
matches() {
  _frame=$1
  _fuzz=$2
  shift 2
  reference "want$_frame" "$@"
  _count=$(differ "$(frame "$_frame")" "$QV_TEST_TMP/want$_frame.png" "$_fuzz")
  [ "$_count" = 0 ] || fail "frame $_frame: $_count pixels differ from the reference, $QV_TEST_TMP/want$_frame.png"
}
# Bilinear samples in a half-float frame: within 1 %.
matches 0 1% -g 20 -10 0 0 0 90 200 -p "$picture" 0 -25 0 1 -p "$picture" 8 25 0 1
matches 1 1% -g 40 -20 0 0 0 90 200 -g 10 0 0 0 0 0 100 -p "$picture" 0 0 512 1
echo "groups: members doubled and turned about the group; the nested group keeps the outer centre"
matches 2 0 -p "$picture" 11 -60 0 1 -p "$picture" -11 60 0 1
box=$(convert "$(frame 3)" -alpha off -trim -format '%w %h %X %Y' info:)
[ "$box" = "32 24 +144 +108" ] || fail "\"基本出力\" at 50 % inside a group covers $box, not 32 x 24 in the middle"
echo "基本出力: 10.5 and -10.5 copied 11 pixels over; 50 % drawn in the middle without the group"
matches 4 0 -p "$holed" 0 0 0 1
matches 5 0 -p "$small" 0 0 0 1
echo "仮想バッファ出力: the later picture alone, its size, nothing drawn into the frame"
# Frame 6: the frame drawn so far 100 pixels right, (0, 0, 0, 0) left of it.
reference before6 -p "$picture" -80 0 0 1
convert "$(frame 6)" -crop 220x240+100+0 +repage "$QV_TEST_TMP/moved6.png"
convert "$QV_TEST_TMP/before6.png" -crop 220x240+0+0 +repage "$QV_TEST_TMP/kept6.png"
count=$(differ "$QV_TEST_TMP/moved6.png" "$QV_TEST_TMP/kept6.png" 0)
[ "$count" = 0 ] || fail "frame 6: $count pixels of the copy differ from the frame drawn before it"
left=$(convert "$(frame 6)" -crop 100x240+0+0 -format '%[fx:maxima.r] %[fx:maxima.g] %[fx:maxima.b] %[fx:maxima.a]' info:)
[ "$left" = "0 0 0 0" ] || fail "frame 6 is not (0, 0, 0, 0) left of the copy: maxima $left"
matches 7 0 -p "$picture" -50 0 0 1 -p "$picture" 50 0 0 1
matches 8 0
echo "フレームバッファ: the frame so far, (0, 0, 0, 0) behind it; 直前オブジェクト twice, and nothing when first"
matches 9 1% -p "$picture" 10 0 0 0.5 -p "$picture" 100 20 0 0.5 -p "$small" 60 -32 0 0.5
echo "画像合成(オブジェクト): every layer centred in one growing picture, drawn once at its own place"
