# Shared steps of the file output checks, sourced after fixture.sh once the
# main window is shown (main_window set).

# open_output_picker [WRITER [POSITION]]: "ファイル出力" → WRITER ("AVIファイル出力", the
# first entry, unless given) in the File menu; waits for the save picker, titled by the
# writer's name, and sets picker. The built-in writers' entries are known; a plug-in writer's
# POSITION (0 first) is given.
open_output_picker() {
  writer=${1:-AVIファイル出力}
  case $writer in
    AVIファイル出力) position=0 ;;
    PNGファイル出力) position=1 ;;
    JPEGファイル出力) position=2 ;;
    連番ファイル出力) position=3 ;;
    *) position=${2:?open_output_picker: the position of $writer} ;;
  esac
  entry=$(for _ in $(seq 1 "$position"); do printf 'Down '; done)
  # "ファイル出力" is the File menu's eighth entry (separators are skipped), whose
  # first entry is the AVI writer.
  open_menu_bar
  # shellcheck disable=SC2086
  xdotool key --delay 100 Down Down Down Down Down Down Down Down Right $entry Return \
    || fail "xdotool could not choose $writer"
  timeout 60 xdotool search --sync --onlyvisible --name "$writer" >/dev/null 2>&1 \
    || fail "the save picker did not open"
  picker=$(xdotool search --onlyvisible --name "$writer" | head -n1)
}

# picker_return: Return for the save picker, which has the focus, through the keyboard itself.
# The picker closes on the press: a release sent to its window afterwards (xdotool's --window
# once the focus has moved) never reaches the display, whose Return then stays down and repeats
# into every editor started on it until something releases it.
picker_return() {
  xdotool key Return || fail "xdotool could not press Return"
}

# output_to PATH [WRITER [POSITION]]: open_output_picker, the path typed into the picker,
# Return.
output_to() {
  open_output_picker "${2:-AVIファイル出力}" "${3:-}"
  # The save picker has the keyboard focus on its name field.
  xdotool windowfocus --sync "$picker" key ctrl+a type --delay 30 "$1" || fail "xdotool could not type the path"
  # The picker may already have gone when the typed path completed itself; the
  # log tells whether the output started.
  picker_return
  log_shows 600 "export file start" || fail "the output did not start within a minute"
}

# wait_output_end: waits until the log shows how the output ended.
wait_output_end() {
  log_shows 1200 "export file complete" "export file failed" "export file cancel" || fail "the output did not end"
}

# wait_output_complete: waits for the output's end, which must be a complete one.
wait_output_complete() {
  wait_output_end
  grep -q "export file complete" "$data"/Log/*.log || fail "the output did not complete"
}

# export_avi NAME [STORE_LINE...]: NAME.vnp2 exported to NAME.avi in a run of its own, info
# lines logged (or the level $output_log_level), the further lines in the store. When set,
# $before_output runs once the main window is shown, before the output starts.
export_avi() {
  _name=$1
  shift
  rm -f "$data"/Log/*.log
  write_window_store "${output_log_level:-2}"
  [ $# -eq 0 ] || printf '%s\n' "$@" | crlf >>"$store"
  start_editor "$_name" "$QV_TEST_TMP/$_name.vnp2"
  wait_main
  ${before_output:-}
  output_to "$QV_TEST_TMP/$_name.avi"
  wait_output_complete
  close_editor "$_name"
}

# raw_movie FILE SECONDS [SOUND]: a 320 x 240, 30 fps testsrc movie of that length in
# rawvideo BGR frames, with 48 kHz stereo PCM sound from the lavfi source SOUND (its options,
# the length added) or a 440 Hz tone.
raw_movie() {
  ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30:duration=$2" \
    -f lavfi -i "${3:-sine=frequency=440:sample_rate=48000}:duration=$2" -ac 2 \
    -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -shortest "$1" || fail "ffmpeg could not make the movie"
}

# frame_md5s FILE: the MD5 of each video frame of the written FILE, one a line, as ffmpeg decodes them.
frame_md5s() {
  ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | awk -F', *' '!/^#/ { print $NF }'
}

# unbuilt_operations: the operations the log's "not built." errors name, one a line.
unbuilt_operations() {
  grep -h -A3 "not built." "$data"/Log/*.log | grep "^Effect::"
}
