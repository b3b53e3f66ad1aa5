# The shared fixture of the end-to-end checks. Sourced after setting
#   program   the editor (bin/quelmo2)
#   xwindow   the window tool (bin/qv-xwindow)
# under tests/isolate.sh, which gives the run its own home and data folder.
# It starts a display of its own, writes the user settings store and projects
# as the editor writes them, and starts, closes and waits for the editor.

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
# A script may ask for another screen (fixture_screen=1920x1080x24) before it sources this.
start_xvfb "$QV_TEST_TMP" "${fixture_screen:-1280x800x24}" || exit 1

# Debian's interpreter, with the modules install-deps.sh brings: a version manager's shim ahead
# of it in PATH takes seconds to start on a loaded machine, and the waits below call it often.
python3() { /usr/bin/python3 "$@"; }

data="$XDG_DATA_HOME/quelmo2"
store="$data/quelmo2.ini"
fixture_dir=$(dirname "$0")
project_check="$fixture_dir/project_check.py"

# Every file the editor reads ends its lines with CR LF.
crlf() {
  sed 's/$/\r/'
}

# write_store LINE...: the user settings store, one line per argument
# ("[Edit]", "EditResume=1", ...).
write_store() {
  mkdir -p "$data"
  printf '%s\n' "$@" | crlf >"$store"
}

# store_value SECTION KEY: a value of the user settings store, as another program reads it.
store_value() {
  python3 - "$store" "$1" "$2" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(parser.get(sys.argv[2], sys.argv[3]))
PY
}

# write_window_store [LEVEL]: the store with the main window at the display's
# top left, 1280 x 720, and, given a LEVEL, that file log level.
write_window_store() {
  if [ $# -gt 0 ]; then
    write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=$1"
  else
    write_store "[Window]" "x=0" "y=0" "w=1280" "h=720"
  fi
}

# scene_header [-b BACKGROUND] [-a AUDIO_RATE] [-c CURSOR_FRAME] WIDTH HEIGHT:
# the project section and the section of a 30 fps root scene of that size as
# the editor writes them: no background colour unless given, 44100 Hz and the
# cursor at frame 0 unless given. Object sections follow it; the caller pipes
# the whole through crlf.
scene_header() {
  local background="" audio=44100 cursor=0
  while [ $# -gt 2 ]; do
    case $1 in
      -b) background=$2 ;;
      -a) audio=$2 ;;
      -c) cursor=$2 ;;
      *) fail "scene_header: no option $1" ;;
    esac
    shift 2
  done
  cat <<PROJECT
[project]
version=2001000
display.scene=0
preview.scene=0
[scene.0]
scene=0
name=Root
video.width=$1
video.height=$2
video.rate=30
video.scale=1
PROJECT
  if [ -n "$background" ]; then
    echo "video.background=$background"
  fi
  cat <<PROJECT
audio.rate=$audio
cursor.frame=$cursor
cursor.layer=0
PROJECT
}

# drawing_effect [X Y [Z [TRANSPARENCY]]]: the lines of a "標準描画" section that draws
# its object at X, Y, Z (0.00 each: the scene's middle), 1:1, with that "透明度" (0.00),
# in the normal blend.
drawing_effect() {
  effect 標準描画 "X=${1:-0.00}" "Y=${2:-0.00}" "Z=${3:-0.00}" 拡大率=100.000 "透明度=${4:-0.00}" 合成モード=通常
}

# standard_drawing SECTION [X Y]: the drawing_effect at X, Y as the section SECTION ("0.1").
standard_drawing() {
  printf '[%s]\n' "$1"
  drawing_effect "${2:-0.00}" "${3:-0.00}"
}

# image_object [-e INPUT] [-f FRAMES] [-x X] [-y Y] LAYER FILE [FILTER...]: object
# LAYER on layer LAYER over FRAMES (0,99 unless given) showing FILE through the input
# effect INPUT ("画像ファイル" unless given), each FILTER (the lines of one section,
# "effect.name=..." first) as the next section, and last the drawing_effect at X, Y.
image_object() {
  local input=画像ファイル frames=0,99 x=0.00 y=0.00 layer file
  while :; do
    case $1 in
      -e) input=$2 ;;
      -f) frames=$2 ;;
      -x) x=$2 ;;
      -y) y=$2 ;;
      *) break ;;
    esac
    shift 2
  done
  layer=$1
  file=$2
  shift 2
  next_object=$layer
  numbered_object "$layer" "$frames" "$(effect "$input" "ファイル=$file")" "$@" "$(drawing_effect "$x" "$y")"
}

# effect NAME [KEY=VALUE...]: the lines of one effect section, the items not given at
# their defaults.
effect() {
  printf 'effect.name=%s\n' "$1"
  shift
  [ $# -eq 0 ] || printf '%s\n' "$@"
}

# numbered_object LAYER FRAMES EFFECT...: the next object section, numbered from 0 in the
# order of the calls whatever its layer (next_object counts them; set it to 0 first), on
# LAYER over FRAMES ("first,last"), each EFFECT (the lines of one section) in turn.
numbered_object() {
  printf '[%s]\nlayer=%s\nframe=%s\n' "$next_object" "$1" "$2"
  shift 2
  _section=0
  for _effect in "$@"; do
    printf '[%s.%s]\n%s\n' "$next_object" "$_section" "$_effect"
    _section=$((_section + 1))
  done
  next_object=$((next_object + 1))
}

# script_filter SCRIPT: the lines of a "スクリプト制御" section running SCRIPT,
# for image_object.
script_filter() {
  effect スクリプト制御 "スクリプト=$1"
}

# write_project FILE: one scene; an object over three sections whose position
# moves between its section points and that carries a filter, and a second
# object on the next layer.
write_project() {
  {
    scene_header 1920 1080
    cat <<'PROJECT'
preview.frame=0
display.frame=0
display.layer=0
display.zoom=10000
display.order=0
display.camera=
display.grid.x=16,-16
display.grid.y=16,-16
display.grid.width=200
display.grid.height=200
display.grid.step=200.000000
display.grid.range=10000.000000
display.tempo.bpm=120.000000
display.tempo.beat=4
display.tempo.offset=0.000000
[0]
layer=0
frame=0,30,60,99
[0.0]
effect.name=図形
図形の種類=四角形
サイズ=240
縦横比=0.00
ライン幅=4000
色=ff8000
角を丸くする=0
[0.1]
effect.name=標準描画
X=-300.00,0.00,150.00,300.00,直線移動,0
Y=0.00
Z=0.00
Group=1
中心X=0.00
中心Y=0.00
中心Z=0.00
X軸回転=0.00
Y軸回転=0.00
Z軸回転=0.00
Group2=1
拡大率=100.000
縦横比=0.000
透明度=0.00
合成モード=通常
[0.2]
effect.name=ぼかし
範囲=12
縦横比=0.00
光の強さ=0.0
サイズ固定=0
[1]
layer=1
frame=10,50
[1.0]
effect.name=図形
図形の種類=円
サイズ=100
縦横比=0.00
ライン幅=4000
色=ffffff
角を丸くする=0
[1.1]
effect.name=標準描画
X=0.00
Y=120.00
Z=0.00
Group=1
中心X=0.00
中心Y=0.00
中心Z=0.00
X軸回転=0.00
Y軸回転=0.00
Z軸回転=0.00
Group2=1
拡大率=100.000
縦横比=0.000
透明度=0.00
合成モード=通常
PROJECT
  } | crlf >"$1"
}

# start_command NAME COMMAND...: starts the command (the editor under some
# restriction) in the background with its output in $QV_TEST_TMP/NAME.log;
# sets editor_pid and editor_log.
start_command() {
  editor_log="$QV_TEST_TMP/$1.log"
  shift
  "$@" >"$editor_log" 2>&1 &
  editor_pid=$!
}

# start_editor NAME [ARGS...]: the editor itself with those arguments.
start_editor() {
  name=$1
  shift
  start_command "$name" "$program" "$@"
}

# fail TEXT: reports, shows the editor's output and log files, stops the editor.
fail() {
  echo "$1"
  [ -n "${editor_log:-}" ] && cat "$editor_log"
  cat "$data"/Log/*.log 2>/dev/null | tail -n 40
  [ -n "${editor_pid:-}" ] && kill -9 "$editor_pid" 2>/dev/null
  exit 1
}

# wait_main: waits for the main window (closing any box shown meanwhile); sets main_window.
wait_main() {
  main_window=$("$xwindow" wait main quelmo2 60) || fail "main window not shown"
}

# wait_box: waits for a box beside the main window, closing nothing; sets box_window.
wait_box() {
  box_window=$("$xwindow" other main quelmo2 60) || fail "no box shown"
}

# wait_gone WINDOW: waits until a box has gone. The main window is shown beneath a box
# and refuses a close while the box blocks it, so answering a box is not enough.
wait_gone() {
  "$xwindow" gone "$1" 60 || fail "the box stayed"
}

# press_return WINDOW: the keyboard's Return on that window.
press_return() {
  xdotool windowfocus --sync "$1" key Return || fail "xdotool could not press Return"
}

close_main() {
  "$xwindow" close "$main_window"
}

# wait_watched: waits until the editor's start-up is over and its crash
# recovery watches the process.
wait_watched() {
  for _ in $(seq 1 600); do
    grep -qx RecoveryWatch /proc/"$editor_pid"/task/*/comm 2>/dev/null && return 0
    kill -0 "$editor_pid" 2>/dev/null || fail "editor ended during start-up"
    sleep 0.1
  done
  fail "the recovery watch did not start"
}

# log_shows TENTHS TEXT...: whether the editor's log holds one of the texts within the
# tenths of a second.
log_shows() {
  _tenths=$1
  shift
  for _ in $(seq 1 "$_tenths"); do
    for _text in "$@"; do
      grep -qF "$_text" "$data"/Log/*.log 2>/dev/null && return 0
    done
    sleep 0.1
  done
  return 1
}

# guard SECONDS PID [SIGNAL]: sends PID the SIGNAL (TERM unless given) after SECONDS unless
# end_guard comes first. ctest reads a test's output until every process holding it has
# ended, so the guard keeps none of it open, and end_guard ends its sleep too: a sleep left
# behind would hold the test open for the whole of its time.
guard() {
  ( trap 'kill "$_sleeper" 2>/dev/null; exit 0' TERM
    sleep "$1" &
    _sleeper=$!
    wait "$_sleeper" && kill -"${3:-TERM}" "$2" ) >/dev/null 2>&1 &
  guard_pid=$!
}

end_guard() {
  kill "$guard_pid" 2>/dev/null
  wait "$guard_pid" 2>/dev/null
}

# wait_exit [SECONDS]: waits for the editor's end (a hang guard kills it after
# SECONDS, 60 unless given, which shows as status 137); sets status.
wait_exit() {
  guard "${1:-60}" "$editor_pid" KILL
  wait "$editor_pid"
  status=$?
  end_guard
}

# close_editor [NAME]: closes the main window and waits for the editor's end,
# which must be exit status 0 (NAME, when given, heads the failure).
close_editor() {
  close_main
  wait_exit
  [ "$status" -eq 0 ] || fail "${1:+$1: }run exited $status"
}

# run_and_close NAME [ARGS...]: one ordinary run, closed from the window, exit status 0.
run_and_close() {
  start_editor "$@"
  wait_main
  close_editor "$1"
}

# movie_project FILE SOURCE LAST [FILTER]: a 320 x 240, 30 fps, 48 kHz scene whose one
# object plays SOURCE with its sound ("映像再生") from frame 0 to LAST, through FILTER (the
# lines of one effect section) when given.
movie_project() {
  {
    scene_header -a 48000 320 240
    printf '[0]\nlayer=0\nframe=0,%s\n' "$3"
    _section=0
    for _effect in "$(effect 動画ファイル "ファイル=$2" 音声付き=1)" ${4:+"$4"} \
      "$(effect 映像再生 音量=100.00 左右=0.00)"; do
      printf '[0.%s]\n%s\n' "$_section" "$_effect"
      _section=$((_section + 1))
    done
  } | crlf >"$1"
}

# tone_movie FILE: a 5 s, 320 x 240, 30 fps movie whose stereo sound is 3 s of a 440 Hz tone,
# then 2 s of silence: however late a busy machine's sound device takes the samples, the end of
# a play then cuts only silence.
tone_movie() {
  ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=5" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3,apad=whole_dur=5" -ac 2 \
    -c:v mjpeg -c:a pcm_s16le -t 5 "$1" || fail "ffmpeg could not make the movie"
}

# play_ended: waits, two minutes at most, for the play's end at the scene's end (the scenes
# played here last 5 s). A stop of the sound is not that end when a start follows: sound that
# ran dry stops and starts again a second later. So the end is as many stops as starts,
# unchanged for 3 s, 7 s after the start was seen.
play_ended() {
  _since_start=0
  _quiet=0
  _counts=""
  for _ in $(seq 1 1200); do
    _now=$(cat "$data"/Log/*.log 2>/dev/null |
      awk '/start audio player/ { s++ } /stop audio player/ { t++ } END { print s + 0, t + 0 }')
    if [ "$_now" = "$_counts" ]; then
      _quiet=$((_quiet + 1))
    else
      _quiet=0
      _counts=$_now
    fi
    [ "${_now% *}" = "${_now#* }" ] && [ "$_quiet" -ge 30 ] && [ "$_since_start" -ge 70 ] && return 0
    _since_start=$((_since_start + 1))
    sleep 0.1
  done
  return 1
}

# The format of the sound SDL's disk driver writes, for sox.
raw="-t raw -r 48000 -e floating-point -b 32 -c 2"

# play_to_end NAME PROJECT: Space plays PROJECT through SDL's disk driver until the play ends
# at the scene's end; $SDL_DISKAUDIOFILE then holds the sound ($raw), and a play silent
# throughout fails. A player that falls behind the clock (the sound ran dry) skips ahead by
# design and says so by starting its sound again; such a play is repeated from a fresh start,
# three plays at most.
play_to_end() {
  export SDL_AUDIODRIVER=disk
  for _attempt in 1 2 3; do
    rm -rf "$data" "$SDL_DISKAUDIOFILE"
    write_window_store 1
    start_editor "$1" "$2"
    wait_main
    xdotool windowfocus --sync "$main_window" key space || fail "xdotool could not press Space"
    log_shows 1200 "start audio player" || fail "Space did not start the playback"
    play_ended || fail "the playback did not end within two minutes"
    close_editor
    [ -s "$SDL_DISKAUDIOFILE" ] || fail "no sound written to $SDL_DISKAUDIOFILE"
    _starts=$(cat "$data"/Log/*.log | grep -c "start audio player")
    if [ "$_starts" -eq 1 ]; then
      # shellcheck disable=SC2086
      _peak=$(sox $raw "$SDL_DISKAUDIOFILE" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
      awk -v p="$_peak" 'BEGIN { exit !(p < 0.01) }' && fail "the play of $1 was silent (peak amplitude $_peak)"
      return 0
    fi
    [ "$_attempt" -eq 3 ] && fail "the sound ran dry and restarted in each of three plays"
    echo "play $_attempt: the sound ran dry and restarted ($_starts starts); playing again"
  done
}

# named_window NAME [TENTHS]: the first visible window whose name matches NAME, shown within
# the tenths of a second (600: a busy machine maps a window late); status 1 when none shows.
named_window() {
  for _ in $(seq 1 "${2:-600}"); do
    _found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$_found" ] && { echo "$_found"; return 0; }
    sleep 0.1
  done
  return 1
}

# new_window BEFORE: the first visible window of the program not listed in BEFORE, within a
# minute; status 1 when none shows.
new_window() {
  for _ in $(seq 1 600); do
    found=$(xdotool search --onlyvisible --class quelmo2 2>/dev/null | sort | comm -13 "$1" - | head -n1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# visible_windows: writes the program's visible windows to a file for new_window
# and prints its name.
visible_windows() {
  xdotool search --onlyvisible --class quelmo2 2>/dev/null | sort >"$QV_TEST_TMP/windows-before"
  echo "$QV_TEST_TMP/windows-before"
}

# open_menu_bar: clicks the bar's first menu ("ファイル") open and waits for it to
# show; the arrow keys walk on from there.
open_menu_bar() {
  local before
  before=$(visible_windows)
  # "ファイル" lies at the bar's left end.
  xdotool mousemove --window "$main_window" 20 10 click 1 || fail "xdotool could not open the File menu"
  new_window "$before" >/dev/null || fail "the File menu did not open"
}

# show_panel DOWNS: the Display menu (left of "設定", reached from "ファイル" by three Lefts) opens
# on "レイアウト"; the panel item that many entries below it (the timeline 1, the property panel
# 2, the previews 3 and 4, the colour, time, text and layer panels 5 to 8, the scene and object
# lists 9 and 10, the histogram 11, the log 12, the system information 13).
show_panel() {
  open_menu_bar
  sleep 0.3
  set -- Left Left Left $(seq 1 "$1" | sed 's/.*/Down/') Return
  xdotool key --delay 150 "$@" || fail "xdotool could not press $*"
}

# menu_at BUTTON X Y KEYS...: clicks the window point with the mouse button, waits for the menu
# it opens and presses the keys in it.
menu_at() {
  local before
  before=$(visible_windows)
  xdotool mousemove --window "$main_window" "$2" "$3" click "$1" || fail "xdotool could not click at $2,$3"
  new_window "$before" >/dev/null || fail "no menu at $2,$3"
  shift 3
  sleep 0.3
  [ $# -eq 0 ] && return 0
  # The open menu holds the keyboard.
  xdotool key --delay 100 "$@" || fail "xdotool could not press $*"
  sleep 0.5
}

# panel_rows: from the style beside the program, sets row_height and first_row, the window y of
# the middle of the property panel's first row in the property fixture: below the menu bar
# (22) and the panel header, the block's header strip ("SettingItemHeight" + 4), then one row
# ("SettingItemHeight" + 2) each.
panel_rows() {
  _style="$(dirname "$program")/style.conf"
  _header=$(sed -n 's/^SettingHeaderHeight=\([0-9]*\).*/\1/p' "$_style" | head -n1)
  _item=$(sed -n 's/^SettingItemHeight=\([0-9]*\).*/\1/p' "$_style" | head -n1)
  [ -n "$_header" ] && [ -n "$_item" ] || fail "no panel heights in the style"
  item_height=$_item
  row_height=$((_item + 2))
  first_row=$((22 + _header + _item + 4 + row_height / 2))
}

# copy_preview_frame FILE: right-clicks the main preview with Ctrl held (which picks no handle
# and keeps the selection, so the grey "貼り付け" heads the menu), chooses its first active item
# ("クリップボードにイメージをコピー") with the keyboard and writes the clipboard's PNG to FILE.
copy_preview_frame() {
  # The menu is the window the right click adds: other windows of the program
  # may already be visible, and a loaded machine maps the menu late.
  local before
  before=$(visible_windows)
  # The preview's default place is the middle of the top band.
  xdotool mousemove --window "$main_window" 640 240 keydown ctrl click 3 keyup ctrl ||
    fail "xdotool could not right-click"
  new_window "$before" >/dev/null || fail "no context menu shown"
  sleep 0.3
  # Down passes over the grey entry and the separator.
  xdotool key --delay 100 Down Return || fail "xdotool could not choose the item"
  for _ in $(seq 1 600); do
    xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null && [ -s "$1" ] && break
    sleep 0.1
  done
  [ -s "$1" ] || fail "no image on the clipboard"
}

# preview_frame_of NAME PROJECT PICTURE: starts the editor on the project (the main window
# placed by write_window_store) and writes the preview's clipboard copy of its frame to PICTURE;
# the editor stays open.
preview_frame_of() {
  write_window_store
  start_editor "$1" "$2"
  wait_main
  copy_preview_frame "$3"
}

# expect_same_picture GOT EXPECTED WHAT: fails unless the pictures differ in no
# pixel by more than 2 %; WHAT names GOT in the failure.
expect_same_picture() {
  local difference
  difference=$(compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1)
  [ "$difference" = "0" ] || fail "$3 differs from the CPU chain in $difference pixels ($(identify "$1"))"
}

# small_scene_header: the scene_header of a 320 x 240 root scene on a 3366cc
# background; object sections follow it.
small_scene_header() {
  scene_header -b 3366cc 320 240
}

# test_picture FILE: an opaque 64 x 48 picture whose rows and columns differ,
# so a shift or a flip shows.
test_picture() {
  convert -size 64x48 gradient:'#ff2000-#20e0ff' -fill '#ffff00' -draw 'rectangle 0,0 15,11' \
    -alpha off PNG24:"$1" || fail "convert could not write the picture"
}

# panel_fixture: the timeline's scene in $QV_TEST_TMP: ffmpeg's clip.avi (320 x 240,
# 30 fps, 90 frames of testsrc as MJPEG, a 1 kHz sine at -6 dBFS as 48 kHz PCM) and
# tone.wav of that sine; $panel_project holds the clip on layer 0 over frames 0-89 with
# a section point at 30, tone.wav as an audio object on layer 1 over the same frames, a
# second clip on hidden layer 2, locked layer 3, the cursor on layer 4 and an empty text
# object ("テキスト") on hidden layer 7 over frames 0-89. The store
# places the main window (1280 x 800) with the timeline over the whole client area and
# the other panels hidden, and logs info lines to the log file; arguments are further
# lines of the store.
panel_fixture() {
  extra_store_lines=$(printf '%s\n' "$@")
  clip="$QV_TEST_TMP/clip.avi"
  tone="$QV_TEST_TMP/tone.wav"
  ffmpeg -y -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30" \
    -f lavfi -i "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=3" -frames:v 90 -t 3 \
    -c:v mjpeg -c:a pcm_s16le "$clip" || fail "ffmpeg could not make the clip"
  # Half of full scale, so that its waveform swings over most of a row.
  ffmpeg -y -loglevel error -f lavfi -i "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=3" \
    -c:a pcm_s16le "$tone" || fail "ffmpeg could not make the tone"
  panel_project="$QV_TEST_TMP/timeline.vnp2"
  {
    small_scene_header | sed 's/^audio.rate=44100$/audio.rate=48000/; s/^cursor.layer=0$/cursor.layer=4/'
    echo "display.zoom=10000"
    cat <<PROJECT
[layer.0]
layer=2
hide=1
[layer.1]
layer=3
lock=1
[layer.2]
layer=7
hide=1
[0]
layer=0
frame=0,30,89
[0.0]
effect.name=動画ファイル
ファイル=$clip
[0.1]
effect.name=標準描画
[1]
layer=1
frame=0,89
[1.0]
effect.name=音声ファイル
ファイル=$tone
[1.1]
effect.name=音声再生
[2]
layer=2
frame=0,89
[2.0]
effect.name=動画ファイル
ファイル=$clip
[2.1]
effect.name=標準描画
[3]
layer=7
frame=0,89
[3.0]
effect.name=テキスト
[3.1]
effect.name=標準描画
PROJECT
  } | crlf >"$panel_project"
  set -- "[Window]" "x=0" "y=0" "w=1280" "h=800" "[Logger]" "FileLogLevel=2" \
    "[Window.edit]" "left=0" "top=0" "right=${panel_fixture_edit_right:-1}" "bottom=1" "area=4" "hide=0"
  for panel in preview scene.preview setting setting.color setting.text setting.time layer.setting \
    explorer:1 log scene.list object.list system.info graph.histogram; do
    case " ${panel_fixture_shown:-} " in
      *" $panel "*) continue ;;
    esac
    set -- "$@" "[Window.$panel]" "hide=1"
  done
  write_store "$@"
  [ -n "$extra_store_lines" ] && printf '%s\n' "$extra_store_lines" | crlf >>"$store"
  return 0
}

# The media explorer at its own place, docked at the left from the top (the tests that use it
# were measured with it there): the lines of its section.
explorer_left_lines="left=0 top=0 right=0.2 bottom=0.7 area=0 hide=0"

# property_fixture: panel_fixture with the property panel ("オブジェクト設定") docked at the
# right from 60 % of the rest of the width, the timeline left of it, the media explorer at the
# left; arguments are further store lines.
property_fixture() {
  panel_fixture_edit_right=0.6
  panel_fixture_shown="setting explorer:1"
  panel_fixture "[Window.setting]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0" \
    "[Window.explorer:1]" $explorer_left_lines "$@"
  unset panel_fixture_edit_right panel_fixture_shown
}

# preview_property_store: the store of a 1280 x 800 main window with the preview over the
# timeline, the property panel at the right, the media explorer at the left and the other
# panels hidden, logging info lines to
# the log file; no group labels and one slider per number, so that the panel's rows stand one
# row height apart from the block's top. Sets row_height from the style beside the program, and
# name_x, the middle of the rows' name buttons.
# row_y N [BLOCK_ROWS]: then the window's y of the middle of the first block's row N (0 first),
# or of the second block's row N after a first block of BLOCK_ROWS rows: below the menu bar (22)
# and the panel header, each block's header strip is "SettingItemHeight" + 4 high, a row
# "SettingItemHeight" + 2.
preview_property_store() {
  write_store "[Window]" "x=0" "y=0" "w=1280" "h=800" "[Logger]" "FileLogLevel=2" \
    "[Window.edit]" "left=0" "top=0.55" "right=0.65" "bottom=1" "area=3" "hide=0" \
    "[Window.preview]" "left=0" "top=0" "right=0.65" "bottom=0.55" "area=2" "hide=0" \
    "[Window.setting]" "left=0.65" "top=0" "right=1" "bottom=1" "area=1" "hide=0" \
    "[Setting]" "VisibleSubGroupLabel=0" "SectionViewMode=0" "[Window.explorer:1]" $explorer_left_lines
  for _panel in scene.preview setting.color setting.text setting.time layer.setting log scene.list \
    object.list system.info graph.histogram; do
    printf '[Window.%s]\nhide=1\n' "$_panel" | crlf >>"$store"
  done
  _header_height=$(sed -n 's/^SettingHeaderHeight=\([0-9]*\).*/\1/p' "$(dirname "$program")/style.conf" | head -n1)
  _item_height=$(sed -n 's/^SettingItemHeight=\([0-9]*\).*/\1/p' "$(dirname "$program")/style.conf" | head -n1)
  [ -n "$_header_height" ] && [ -n "$_item_height" ] || fail "no panel heights in the style"
  row_height=$((_item_height + 2))
  name_x=967
}
row_y() {
  _top=$((22 + _header_height + _item_height + 4))
  [ $# -gt 1 ] && _top=$((_top + $2 * row_height + _item_height + 4))
  echo $((_top + $1 * row_height + row_height / 2))
}

# picture_search PICTURE CODE [ARG...]: runs the Python CODE over the PICTURE's pixels, with
# width, height and rgb(x, y) (the colour as "rrggbb") given; sys.argv[1:] are the ARGs.
picture_search() {
  _picture=$1
  _code=$2
  shift 2
  convert "$_picture" -depth 8 ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
def rgb(x, y):
    i = (y * width + x) * 3
    return pixels[i:i + 3].hex()
'"$_code" "$@"
}

# find_colour PICTURE RRGGBB X0 Y0 X1 Y1: the first point "x y" of the colour in the box from
# (X0, Y0) to before (X1, Y1), row by row; nothing when there is none.
find_colour() {
  _picture=$1
  shift
  picture_search "$_picture" '
want, box = sys.argv[1], [int(v) for v in sys.argv[2:6]]
for y in range(box[1], min(box[3], height)):
    for x in range(box[0], min(box[2], width)):
        if rgb(x, y) == want:
            print(x, y)
            sys.exit(0)
' "$@"
}

# strip_shown PICTURE: on a screenshot of the panel fixture, sets strip_left, the strip's
# frame 0 (the frame cursor, "FrameCursor", in an empty row), and strip_top, the top of its
# first row (the scene-end shading, "LayerDisable", after frame 90 at one pixel a frame);
# status 1 and `missed` set when the picture lacks either.
strip_shown() {
  set -- $(find_colour "$1" e04040 0 400 840 401) "$1"
  [ $# -eq 3 ] || { missed="no timeline row on the screen"; return 1; }
  strip_left=$1
  set -- $(find_colour "$3" 1a1a1a $((strip_left + 300)) 0 $((strip_left + 301)) 400)
  [ $# -eq 2 ] || { missed="no scene end on the screen"; return 1; }
  strip_top=$(($2 - 1))
}

# accept_confirmation TITLE: waits for the confirmation titled by the pattern and presses its
# confirm button, the wide left one of the bottom row (Return never confirms), until it closes.
accept_confirmation() {
  _question=$(named_window "$1") || fail "no window \"$1\""
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$_question")"
  xdotool mousemove --window "$_question" $((WIDTH * 35 / 100)) $((HEIGHT - 24)) click 1 ||
    fail "xdotool could not confirm \"$1\""
  for _ in $(seq 1 600); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qx "$_question" || return 0
    sleep 0.1
  done
  fail "\"$1\" stayed open"
}

# carry_files SX SY X Y FILE...: shows the drag source ($drag_source, tests/tools/drag_source)
# with the files at the screen point (SX, SY), presses on it and carries them in steps to the
# point (X, Y), ending one pixel to its right so that the last move is one the target hears;
# the button stays down until drop_files_here. The source's output goes to $drag_log.
carry_files() {
  _source_x=$1
  _source_y=$2
  _target_x=$3
  _target_y=$4
  shift 4
  # The press lands inside the source's window, clear of its frame.
  _press_x=$((_source_x + 60))
  _press_y=$((_source_y + 60))
  drag_log="$QV_TEST_TMP/drag_source.log"
  # The last drag's log said "ready" too, and the new source may not have truncated it yet
  # when the wait below first reads it.
  rm -f "$drag_log"
  "$drag_source" "$@" "$_source_x" "$_source_y" >"$drag_log" 2>&1 &
  drag_pid=$!
  for _ in $(seq 1 600); do
    grep -qs ready "$drag_log" && break
    sleep 0.1
  done
  grep -qs ready "$drag_log" || fail "the drag source did not show: $(cat "$drag_log" 2>/dev/null)"
  sleep 0.5
  xdotool mousemove "$_press_x" "$_press_y" mousedown 1 || fail "xdotool could not press on the drag source"
  for _step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((_press_x + (_target_x - _press_x) * _step / 10)) \
      $((_press_y + (_target_y - _press_y) * _step / 10))
    sleep 0.1
  done
  xdotool mousemove $((_target_x + 1)) "$_target_y"
}
# drop_files_here: releases the carried files and waits until the drag source ends.
drop_files_here() {
  xdotool mouseup 1 || fail "xdotool could not release"
  guard 30 "$drag_pid"
  wait "$drag_pid"
  end_guard
}

# project_value FILE SECTION KEY: a value of a project file, as another program reads it.
project_value() {
  python3 - "$1" "$2" "$3" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(parser.get(sys.argv[2], sys.argv[3]))
PY
}

# outside_box PICTURE: sets ax, ay, aw and ah to the box of the "OutsideDisplay" pixels (#101010)
# on the screenshot, a preview's picture area around its frame, after eroding the panels' thin
# separator lines of that colour (the box shrinks by 2 on each side); `area` keeps the box as
# ImageMagick gives it (WxH+X+Y).
outside_box() {
  area=$(convert "$1" -fill black +opaque '#101010' -fill white -opaque '#101010' \
    -morphology Erode Square:2 -format '%@' info:)
  aw=${area%%x*}
  _rest=${area#*x}
  ah=${_rest%%+*}
  _rest=${_rest#*+}
  ax=${_rest%%+*}
  ay=${_rest#*+}
}
# preview_area WIDTH HEIGHT [GRAB]: outside_box of screenshots of the display, taken by the
# command GRAB FILE (import of the whole display unless given), until the box is wider than
# WIDTH and higher than HEIGHT, ten seconds at most; status 1 when it never is.
preview_area() {
  area=""
  for _ in $(seq 1 50); do
    "${3:-grab_screen}" "$QV_TEST_TMP/screen.png"
    outside_box "$QV_TEST_TMP/screen.png"
    [ "${aw:-0}" -gt "$1" ] 2>/dev/null && [ "${ah:-0}" -gt "$2" ] 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}
grab_screen() {
  import -window root "$1" || fail "import could not grab the screen"
}
# handles_editor NAME PROJECT: the editor on the project with the main preview at a display zoom
# of 50 % (one preview pixel is two scene pixels), a single click on a handle focusing its object
# and snapping off, so that drags land exactly; then preview_area of at least 200 x 150.
handles_editor() {
  write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1" \
    "[Window.preview]" "DisplayZoom=50" "[Edit]" "AnchorObjectMoveSnap=0" "SingleClickFocusAnchorObject=1"
  start_editor "$1" "$2"
  wait_main
  preview_area 200 150 || fail "no preview area found ($area)"
}

# main_shot: a screenshot of the main window in $QV_TEST_TMP/main_shot.png, after a second
# to settle. shot_pixel X Y: a pixel of the last one, as rrggbb.
main_shot() {
  sleep 1
  import -window "$main_window" "$QV_TEST_TMP/main_shot.png" || fail "import could not take the screenshot"
}
shot_pixel() {
  shot_pixels "$1" "$2"
}
# shot_pixels X Y [X Y...]: several pixels of the last one at once, a line each.
shot_pixels() {
  picture_search "$QV_TEST_TMP/main_shot.png" '
for at in range(1, len(sys.argv), 2):
    print(rgb(int(sys.argv[at]), int(sys.argv[at + 1])))' "$@"
}

# wait_until TEXT COMMAND [ARG...]: runs the command until it succeeds, for a minute at most
# (a busy machine answers late); else fails with TEXT and what the command left in `missed`.
wait_until() {
  _until_text=$1
  shift
  missed=""
  _until_end=$(($(date +%s) + 60))
  until "$@"; do
    [ "$(date +%s)" -lt "$_until_end" ] || fail "$_until_text${missed:+: $missed}"
    sleep 0.1
  done
}

# shot_until TEXT COMMAND [ARG...]: takes screenshots of the main window (main_shot's file)
# until the command succeeds on the last one, as wait_until does: a busy machine paints late.
shot_until() {
  _shot_text=$1
  shift
  wait_until "$_shot_text" shot_then "$@"
}
shot_then() {
  import -window "$main_window" "$QV_TEST_TMP/main_shot.png" 2>/dev/null && "$@"
}

# find_strip: strip_shown on screenshots of the panel fixture, until the painted window
# shows the strip. strip_row N and strip_x F: the window pixels of row N's middle and of frame F.
find_strip() {
  shot_until "the timeline was not painted" strip_shown "$QV_TEST_TMP/main_shot.png"
}
strip_row() { echo $((strip_top + $1 * 30 + 15)); }
strip_x() { echo $((strip_left + $1)); }

# save_and_wait_for TEXT COMMAND [ARG...]: Ctrl+S on the main window, then waits until the
# command prints the text; a save lands a moment after the key. The wait is bounded by a minute
# rather than a count: each look starts a reader, slow on a loaded machine.
save_and_wait_for() {
  _want=$1
  shift
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  wait_until "the saved project does not give '$_want' from $*" prints "$_want" "$@"
}
# prints TEXT COMMAND [ARG...]: whether the command prints the text; `missed` holds what it printed.
prints() {
  _prints_want=$1
  shift
  missed="it gives '$("$@" 2>/dev/null)'"
  [ "$missed" = "it gives '$_prints_want'" ]
}
