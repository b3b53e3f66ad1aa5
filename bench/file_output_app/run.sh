#!/bin/sh
# The file output road end to end, through the real editor on a display of its own: a scene as a
# project file, exported through ファイル → ファイル出力 → AVIファイル出力 ("RGB24bit"), driven
# with xdotool as a user would, against ffmpeg doing the same work. Two scenes, 1920 x 1080, 30 fps,
# 300 frames, no sound:
# - "file_output" (bin/bench_file_output_app), the scene of bench/file_output: a movie object on an
#   MJPEG AVI that ffmpeg made, a photograph under "ぼかし" 10 at 80 % and 20 % transparency, a text
#   moving across the frame. Goal: at least ffmpeg's frame rate.
# - "composed" (bin/bench_composed_output_app): a still 1920 x 1080 background under a
#   "フィルタオブジェクト" with "色調補正" (明るさ 120), the photograph at 80 % moving across the frame
#   while it turns from 30 to 60 degrees, the same photograph at 50 % blurred by 10 and still, a text
#   moving across the frame. Goal: at least 0.75 times ffmpeg's frame rate.
# The time runs from the log's "export file start" line to its "export file complete" line, each
# taken as it reaches the log file (the lines' own stamps, whole seconds, are printed beside it).
# ffprobe counts the written frames. ffmpeg (decode, colour-correct, blur, scale, turn, overlay,
# a moving text, rawvideo bgr24 AVI) runs once before and once after the export; its faster run
# counts. Both run with two threads (LP_NUM_THREADS 2; ffmpeg -threads 2 -filter_threads 2) on the
# cores this script may use.
# Memory: the editor's peak resident size over its whole run (VmHWM, read before it closes)
# against ffmpeg's larger peak of its two runs. Goal: at most 6 times ffmpeg's, about 1.2 GB:
# an export holds a few frames at a time, whatever the clip's length.
# The run fails when a figure cannot be taken or a goal is missed.
# Usage: taskset -c CORES tests/isolate.sh sh run.sh QUELMO2 QV_XWINDOW [SCENE] (the build's
# bin/quelmo2 and bin/qv-xwindow; the bin/bench_*_output_app scripts do this). The run's files, two
# AVIs of 1.9 GB among them, go in isolate.sh's folder under $TMPDIR (/tmp unless set), removed at
# the end.
set -u
program=$1
xwindow=$2
scene=${3:-file_output}
case $scene in
  file_output) goal=1.0 ;;
  composed) goal=0.75 ;;
  *) echo "no scene $scene" >&2; exit 2 ;;
esac
bench_dir=$(cd "$(dirname "$0")" && pwd)
QV_SOURCE_DIR=$(cd "$bench_dir/../.." && pwd)
export QV_SOURCE_DIR

frames=300
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
text="Quelmo Vantor2 ファイル出力"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
export LIBGL_ALWAYS_SOFTWARE=1
# The tests' shader cache, so that a run compiles no shader the tests already did.
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-$(cd "$(dirname "$program")/.." && pwd)/mesa-shader-cache}"

# A home and data folder of the run's own, as the end-to-end tests have: tests/isolate.sh makes
# them (bin/bench_file_output_app runs this script under it).
dir=${QV_TEST_TMP:?run under tests/isolate.sh}

# The fixture's Xvfb trap gives way to one that ends everything the run started.
cleanup() {
  [ -n "${guard_pid:-}" ] && end_guard
  [ -n "${watch_pid:-}" ] && kill "$watch_pid" 2>/dev/null
  if [ -n "${editor_pid:-}" ] && kill -0 "$editor_pid" 2>/dev/null; then
    kill -9 "$editor_pid" 2>/dev/null
    wait "$editor_pid" 2>/dev/null
  fi
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"
trap cleanup EXIT

clip="$dir/clip.avi"
photo="$dir/photo.png"
background="$dir/background.png"
ours="$dir/ours.avi"
theirs="$dir/ffmpeg.avi"

if [ "$scene" = file_output ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v $frames \
    -c:v mjpeg -q:v 3 -pix_fmt yuvj422p "$clip" || fail "ffmpeg could not make the clip"
else
  # The background: a still picture of the frame's size.
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080 -frames:v 1 "$background" \
    || fail "ffmpeg could not make the background"
fi
# The render benchmark's photograph: smooth light, a grain of ±16 and hard-edged 160 x 120 tiles.
grain='32*random(0)-16'
tile='40*eq(mod(trunc(X/160)+trunc(Y/120),2),0)'
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=s=1280x720 -frames:v 1 \
  -vf "format=rgb24,geq=r='clip(X*220/W+$grain,0,255)':g='clip((X+Y)*255/(W+H)+$grain,0,255)':b='clip(Y*200/H+$grain+$tile,0,255)'" \
  "$photo" || fail "ffmpeg could not make the photograph"

project="$dir/$scene.vnp2"
moving_text="$(effect 標準描画 X=-800.00,800.00,直線移動,0 Y=0.00 Z=0.00 拡大率=100.000 透明度=0.00 合成モード=通常)"
{
  scene_header -a 48000 1920 1080
  echo "output.audio=0"
  next_object=0
  if [ "$scene" = file_output ]; then
    # The clip; the photograph blurred by 10, then placed 100 right and 50 up at 80 % and 20 %
    # transparency; the text of size 60 moving from 800 left of the middle to 800 right.
    numbered_object 0 0,$((frames - 1)) "$(effect 動画ファイル "ファイル=$clip")" "$(drawing_effect)"
    numbered_object 1 0,$((frames - 1)) "$(effect 画像ファイル "ファイル=$photo")" \
      "$(effect ぼかし 範囲=10)" \
      "$(effect 標準描画 X=100.00 Y=-50.00 Z=0.00 拡大率=80.000 透明度=20.00 合成モード=通常)"
  else
    # The background colour-corrected; the photograph at 80 % from 300 left of the middle to 300
    # right, turning from 30 to 60 degrees; the photograph blurred by 10 at 50 %, 500 right and
    # 250 down; the same text.
    numbered_object 0 0,$((frames - 1)) "$(effect 画像ファイル "ファイル=$background")" "$(drawing_effect)"
    numbered_object 1 0,$((frames - 1)) "$(effect フィルタオブジェクト)" "$(effect 色調補正 明るさ=120.00)"
    numbered_object 2 0,$((frames - 1)) "$(effect 画像ファイル "ファイル=$photo")" \
      "$(effect 標準描画 X=-300.00,300.00,直線移動,0 Y=0.00 Z=0.00 拡大率=80.000 透明度=0.00 \
        Z軸回転=30.00,60.00,直線移動,0 合成モード=通常)"
    numbered_object 3 0,$((frames - 1)) "$(effect 画像ファイル "ファイル=$photo")" \
      "$(effect ぼかし 範囲=10)" \
      "$(effect 標準描画 X=500.00 Y=250.00 Z=0.00 拡大率=50.000 透明度=0.00 合成モード=通常)"
  fi
  numbered_object $next_object 0,$((frames - 1)) "$(effect テキスト サイズ=60.00 "テキスト=$text")" "$moving_text"
} | crlf >"$project"

# peak_of COMMAND...: runs the command and appends its peak resident size in kB to $dir/peaks.
peak_of() {
  /usr/bin/python3 -c 'import resource, subprocess, sys
code = subprocess.run(sys.argv[2:]).returncode
with open(sys.argv[1], "a") as peaks:
    peaks.write("%d\n" % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
sys.exit(code)' "$dir/peaks" "$@"
}

# ffmpeg's run of that many frames; sets ffmpeg_time, its wall time in seconds.
ffmpeg_run() {
  _text="drawtext=fontfile=$font:text='$text':fontsize=60:fontcolor=white"
  _text="$_text:x=(w-text_w)/2-800+1600*n/$((frames - 1)):y=(h-text_h)/2"
  if [ "$scene" = file_output ]; then
    set -- "$1" -i "$clip" -loop 1 -framerate 30 -i "$photo"
    _graph="[1:v]format=rgba,gblur=sigma=4.47,scale=1024:576,colorchannelmixer=aa=0.8[p];"
    _graph="$_graph[0:v][p]overlay=x=(W-w)/2+100:y=(H-h)/2-50,$_text,format=bgr24[out]"
  else
    set -- "$1" -loop 1 -framerate 30 -i "$background" -loop 1 -framerate 30 -i "$photo"
    _graph="[0:v]colorchannelmixer=rr=1.2:gg=1.2:bb=1.2[b];[1:v]format=rgba,split[m][s];"
    _graph="$_graph[m]scale=1024:576,rotate=a='(30+30*n/$((frames - 1)))*PI/180':ow='hypot(iw,ih)':oh=ow:c=none[t];"
    _graph="$_graph[s]gblur=sigma=4.47,scale=640:360[u];"
    _graph="$_graph[b][t]overlay=x=(W-w)/2-300+600*n/$((frames - 1)):y=(H-h)/2[v];"
    _graph="$_graph[v][u]overlay=x=(W-w)/2+500:y=(H-h)/2+250,$_text,format=bgr24[out]"
  fi
  _frames=$1
  shift
  _start=$(date +%s.%N)
  peak_of ffmpeg -nostdin -hide_banner -loglevel error -y -threads 2 "$@" \
    -filter_threads 2 -filter_complex "$_graph" -map '[out]' -frames:v "$_frames" -threads 2 -c:v rawvideo -f avi \
    "$theirs" || fail "ffmpeg failed"
  ffmpeg_time=$(awk -v a="$_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
}

# Watches the log files for the output's start and end lines and writes, once the end shows,
# "SECONDS START_STAMP END_STAMP END_TEXT": the time between the moments each line reached the
# file (polled every 10 ms) and the stamps the lines carry.
cat >"$dir/watch.py" <<'PY'
import glob, os, re, sys, time
folder, result = sys.argv[1], sys.argv[2]
offsets, pending = {}, {}
start = None
def stamp(line):
    found = re.match(r"\[[^] ]* ([^]]*)\]", line)
    return found.group(1) if found else "?"
while True:
    now = time.monotonic()
    for path in sorted(glob.glob(os.path.join(folder, "*.log"))):
        with open(path, "rb") as log:
            log.seek(offsets.get(path, 0))
            chunk = log.read()
        offsets[path] = offsets.get(path, 0) + len(chunk)
        lines = (pending.get(path, b"") + chunk).split(b"\n")
        pending[path] = lines.pop()
        for raw in lines:
            line = raw.decode("utf-8", "replace")
            if start is None and "export file start" in line:
                start = (now, stamp(line))
            elif start is not None:
                for end in ("export file complete", "export file failed", "export file cancel"):
                    if end in line:
                        with open(result + ".part", "w") as out:
                            out.write("%.3f %s %s %s\n" % (now - start[0], start[1], stamp(line), end.split()[-1]))
                        os.rename(result + ".part", result)
                        sys.exit(0)
    time.sleep(0.01)
PY

ffmpeg_run 10
ffmpeg_run $frames
ffmpeg_before=$ffmpeg_time

write_window_store 1
start_editor file_output_app "$project"
wait_main
# The first preview frame: the project is read and the render's shaders are built.
log_shows 1200 "rendered video frame" || fail "the main preview rendered no frame within two minutes"
sleep 1
/usr/bin/python3 "$dir/watch.py" "$data/Log" "$dir/watched" &
watch_pid=$!
output_to "$ours"
# Twenty minutes: a frame rate of a quarter frame a second still ends.
guard 1200 "$watch_pid"
wait "$watch_pid"
watch_status=$?
end_guard
watch_pid=
[ "$watch_status" -eq 0 ] && [ -s "$dir/watched" ] || fail "the output did not end within twenty minutes"
read -r seconds start_stamp end_stamp ending <"$dir/watched"
[ "$ending" = complete ] || fail "the output ended as \"$ending\""
our_peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$editor_pid/status")
[ "${our_peak:-0}" -gt 0 ] 2>/dev/null || fail "the editor's peak memory could not be read"
close_editor file_output_app

probed=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=width,height,nb_read_frames \
  -of default=nw=1 "$ours")
for expected in width=1920 height=1080 nb_read_frames=$frames; do
  echo "$probed" | grep -qx "$expected" || fail "the written AVI lacks $expected: $(echo $probed)"
done
rm -f "$ours"

ffmpeg_run $frames
ffmpeg_after=$ffmpeg_time
written_by_ffmpeg=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
  -of csv=p=0 "$theirs")
[ "$written_by_ffmpeg" = $frames ] || fail "ffmpeg wrote $written_by_ffmpeg frames"
# The larger peak of the two full runs; the first line is the warm-up of ten frames.
ffmpeg_peak=$(awk 'NR > 1 && $1 > peak { peak = $1 } END { print peak + 0 }' "$dir/peaks")
[ "$ffmpeg_peak" -gt 0 ] || fail "ffmpeg's peak memory could not be read"

awk -v threads="$LP_NUM_THREADS" -v cores="$(nproc)" -v frames=$frames -v ours="$seconds" \
  -v before="$ffmpeg_before" -v after="$ffmpeg_after" -v from="$start_stamp" -v to="$end_stamp" \
  -v our_peak="$our_peak" -v ffmpeg_peak="$ffmpeg_peak" -v scene="$scene" -v goal="$goal" 'BEGIN {
  theirs = before < after ? before : after
  ratio = theirs / ours
  printf "scene %s, LP_NUM_THREADS=%s, ffmpeg -threads 2 -filter_threads 2, %d cores: ffmpeg %.1f frames/s, " \
    "ours %.1f frames/s = %.2f x ffmpeg (goal: at least %s)\n", scene, threads, cores, frames / theirs, \
    frames / ours, ratio, goal
  printf "  ours: %.2f s from the log'\''s start line (%s) to its end line (%s); ffmpeg: %.2f s before, %.2f s after\n", \
    ours, from, to, before, after
  printf "  peak memory: ours %.0f MB, ffmpeg %.0f MB = %.2f x ffmpeg (goal: at most 6.0)\n", \
    our_peak / 1024, ffmpeg_peak / 1024, our_peak / ffmpeg_peak
  missed = (ratio < goal) + (our_peak > 6 * ffmpeg_peak)
  if (missed) printf "MISSED: %d goal(s)\n", missed
  exit missed > 0
}'
