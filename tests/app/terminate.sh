#!/bin/sh
# TERM, which a desktop's logout sends, ends the editor as a window close does: at rest it ends
# with status 0 after its ordinary exit (the settings store written again); while it plays, with
# an object deleted and not saved, it ends the same way without a question, and the recovery
# file holds the unsaved project for the next start, which offers it.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

export SDL_AUDIODRIVER=disk
movie="$QV_TEST_TMP/tone.avi"
tone_movie "$movie"
project="$QV_TEST_TMP/term.vnp2"
recover="$data/recover.vnp2"
# A square on layer 1 over the movie's five seconds, the movie with its sound on layer 2.
{
  scene_header -a 48000 320 240
  next_object=0
  numbered_object 0 0,149 "$(effect 図形 図形の種類=四角形 サイズ=40)" "$(drawing_effect)"
  numbered_object 1 0,149 "$(effect 動画ファイル "ファイル=$movie" 音声付き=1)" \
    "$(effect 映像再生 音量=100.00 左右=0.00)"
} | crlf >"$project"

# objects FILE: the number of object sections of a project file.
objects() {
  grep -c '^\[[0-9]*\]' "$1" | tr -d '\r'
}

# term_and_wait: TERM to the editor, then its end (a hang guard kills it after a minute: 137).
term_and_wait() {
  kill -TERM "$editor_pid"
  wait_exit
}

# 1. At rest: the ordinary exit, which writes the settings store.
write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=2"
cp "$store" "$QV_TEST_TMP/store.before"
start_editor rest "$project"
wait_main
wait_watched
term_and_wait
[ "$status" -eq 0 ] || fail "TERM at rest: exited $status, not 0"
cmp -s "$store" "$QV_TEST_TMP/store.before" && fail "TERM at rest: the settings store was not written at the exit"
[ ! -e "$recover" ] || fail "TERM at rest with nothing unsaved left a recovery file"

# 2. Playing, with the square deleted: Tab focuses it, Delete deletes it, Space plays.
rm -rf "$data/Log"
start_editor playing "$project"
wait_main
wait_watched
xdotool windowfocus --sync "$main_window" key --delay 100 Tab Delete space ||
  fail "xdotool could not press Tab, Delete and Space"
log_shows 1200 "start audio player" || fail "Space did not start the playback"
log_shows 100 "delete object" || fail "Delete did not delete the square"
term_and_wait
[ "$status" -eq 0 ] || fail "TERM while playing: exited $status, not 0"
grep -q "stop audio player" "$data"/Log/*.log || fail "TERM while playing: the playback was not stopped"
[ -f "$recover" ] || fail "TERM with unsaved work left no recovery file"
[ "$(objects "$recover")" = 1 ] || fail "the recovery file holds $(objects "$recover") objects, not the movie alone"
[ "$(objects "$project")" = 2 ] || fail "the project file itself changed"

# 3. The next start offers the unsaved project.
start_editor next
wait_box
echo "restore box $box_window"
"$xwindow" close "$box_window"
wait_gone "$box_window"
wait_main
close_editor next
echo "TERM ended the editor at rest and while playing; the unsaved project was kept for the next start"
