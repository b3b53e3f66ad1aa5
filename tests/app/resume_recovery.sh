#!/bin/sh
# The three fixed project files across real runs: a project opened from the
# command line comes back from the resume file; a crash after an edit leaves the
# recovery file, which the next start offers and restores as unsaved work: the
# title says so, the close asks, and the recovery file stays until it is saved.
set -u
program=$1
xwindow=$2
slow_sync=$3
. "$(dirname "$0")/fixture.sh"

project="$QV_TEST_TMP/p.vnp2"
resume="$data/resume.vnp2"
recover="$data/recover.vnp2"
write_store "[Edit]" "EditResume=1" "[Logger]" "FileLogLevel=2"
write_project "$project"

# title_unsaved: the main window's title marks the project unsaved.
title_unsaved() {
  missed="the title is '$(xdotool getwindowname "$main_window")'"
  xdotool getwindowname "$main_window" | grep -q 'p\.vnp2\*'
}
# objects FILE: the number of objects a project file holds.
objects() {
  python3 - "$1" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.read(sys.argv[1], encoding="utf-8")
print(sum(1 for section in parser.sections() if section.isdigit()))
PY
}

# 1. Open from the command line, close: the resume file holds the project and
#    the recent-project list names it first.
run_and_close open "$project"
[ -f "$resume" ] || fail "no resume file"
python3 "$project_check" same-objects "$project" "$resume" || fail "resume file differs from the project"
python3 "$project_check" history-first "$data/history.ini" "$project" || fail "project not first in the history"

# 2. A start without arguments opens the resume file; Tab takes the object at the
#    cursor and Delete deletes it; SIGSEGV ends the run by that signal and leaves
#    the recovery file in place of the resume file, even on a disk whose every
#    flush outlasts the few seconds the crash leaves.
rm -rf "$data/Log"
start_command crash env LD_PRELOAD="$slow_sync" "$program"
wait_main
wait_watched
grep -q "load project file : .*resume\.vnp2" "$data"/Log/*.log || fail "resume file not opened"
saved_objects=$(objects "$project")
xdotool key --window "$main_window" Tab Delete || fail "xdotool could not press Tab and Delete"
log_shows 600 "delete object num=1" || fail "the object was not deleted"
# The title is marked once the edit has ended: a crash inside it would write no recovery file.
wait_until "the edit is not marked unsaved" title_unsaved
kill -SEGV "$editor_pid"
wait_exit
[ "$status" -eq $((128 + 11)) ] || fail "crashed run exited $status, not by SIGSEGV"
[ -f "$recover" ] || fail "no recovery file after the crash"
[ ! -e "$resume" ] || fail "resume file kept after the crash"
ls "$data"/Backup/ExceptionBackup_*.vnp2 >/dev/null 2>&1 || fail "no exception backup"
[ "$(objects "$recover")" -eq $((saved_objects - 1)) ] || fail "the recovery file does not hold the deletion"

# 3. The next start asks; Return takes the default, OK: the project is restored
#    as unsaved work. The title marks it, the user's file still holds the older
#    state, and the recovery file stays.
start_editor restore
wait_box
press_return "$box_window"
wait_gone "$box_window"
wait_main
wait_until "the restored project is not marked unsaved" title_unsaved
[ -f "$recover" ] || fail "recovery file gone while the restored work is unsaved"
[ "$(objects "$project")" -eq "$saved_objects" ] || fail "the project file changed before a save"

# 4. The close asks: Cancel keeps the editor and the recovery file; at the second
#    close Yes saves the restored work into the user's file, the recovery file goes,
#    and the exit writes the resume file again.
close_main
wait_box
xdotool windowfocus --sync "$box_window" key Escape || fail "xdotool could not press Escape"
wait_gone "$box_window"
kill -0 "$editor_pid" 2>/dev/null || fail "Cancel ended the editor"
[ -f "$recover" ] || fail "recovery file gone at Cancel"
close_main
wait_box
xdotool windowfocus --sync "$box_window" key y || fail "xdotool could not answer Yes"
wait_exit
[ "$status" -eq 0 ] || fail "restoring run exited $status"
[ ! -e "$recover" ] || fail "recovery file kept after the save"
[ "$(objects "$project")" -eq $((saved_objects - 1)) ] || fail "the restored work was not saved"
[ -f "$resume" ] || fail "no resume file after the restoring run"
python3 "$project_check" same-objects "$project" "$resume" || fail "restored project differs"
echo "resume and recovery survived"
