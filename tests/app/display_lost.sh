#!/bin/sh
# The editor without its display: started on a display nobody serves, and with its display
# server ended under it once it runs watched. Each time it ends with the toolkit's message and
# status 1, not an abort (134): a start the toolkit cannot make, and the toolkit's exit() while
# the recovery watch's thread runs.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

write_window_store

# A display number with no server, far above those that servers started with -displayfd take
# (the lowest free ones), so that no check running beside this one starts a server there.
absent=60000
while [ -e "/tmp/.X11-unix/X$absent" ] || [ -e "/tmp/.X$absent-lock" ]; do
  absent=$((absent + 1))
done
DISPLAY=":$absent" start_editor nodisplay
wait_exit
[ "$status" -eq 1 ] || fail "a start without its display exited $status, not 1"
grep -q "could not connect to display" "$editor_log" || fail "no message of the missing display"

start_editor lost
wait_main
wait_watched
kill "$xvfb_pid"
wait_exit
[ "$status" -eq 1 ] || fail "the editor whose display ended exited $status, not 1"
grep -q "X11 connection broke" "$editor_log" || fail "no message of the broken connection"
echo "without a display and with a display lost under it: status 1 with the toolkit's message"
