#!/bin/sh
# The three fixed project files across real runs: a project opened from the
# command line comes back from the resume file; a crash leaves the recovery
# file, which the next start offers and restores.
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

# 1. Open from the command line, close: the resume file holds the project and
#    the recent-project list names it first.
run_and_close open "$project"
[ -f "$resume" ] || fail "no resume file"
python3 "$project_check" same-objects "$project" "$resume" || fail "resume file differs from the project"
python3 "$project_check" history-first "$data/history.ini" "$project" || fail "project not first in the history"

# 2. A start without arguments opens the resume file; SIGSEGV ends it by that
#    signal and leaves the recovery file in place of the resume file, even on a
#    disk whose every flush outlasts the few seconds the crash leaves.
rm -rf "$data/Log"
start_command crash env LD_PRELOAD="$slow_sync" "$program"
wait_main
wait_watched
grep -q "load project file : .*resume\.vnp2" "$data"/Log/*.log || fail "resume file not opened"
kill -SEGV "$editor_pid"
wait_exit
[ "$status" -eq $((128 + 11)) ] || fail "crashed run exited $status, not by SIGSEGV"
[ -f "$recover" ] || fail "no recovery file after the crash"
[ ! -e "$resume" ] || fail "resume file kept after the crash"
ls "$data"/Backup/ExceptionBackup_*.vnp2 >/dev/null 2>&1 || fail "no exception backup"
python3 "$project_check" same-objects "$project" "$recover" || fail "recovery file differs from the project"

# 3. The next start asks; Return takes the default, OK: the project is
#    restored, the recovery file goes, and the close writes the resume file again.
start_editor restore
wait_box
press_return "$box_window"
wait_gone "$box_window"
wait_main
close_main
wait_exit
[ "$status" -eq 0 ] || fail "restoring run exited $status"
[ ! -e "$recover" ] || fail "recovery file kept after the start"
[ -f "$resume" ] || fail "no resume file after the restoring run"
python3 "$project_check" same-objects "$project" "$resume" || fail "restored project differs"
echo "resume and recovery survived"
