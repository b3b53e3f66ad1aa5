#!/bin/sh
# Keys typed into the File menu faster than a loaded editor runs are all taken. The editor runs on
# two cores that two busy loops keep loaded; the File menu, clicked open, is walked with no delay
# between the keys, twenty times: down to "ファイル出力", then Right and Return, or Return (which
# opens the sub-menu) and Return again. Every walk opens the save picker of "AVIファイル出力".
# Typed this fast, a release and the next press of one key carry the same time stamp, and a second
# Return taken for a held key's repeat left the menus open.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

# The last two cores this test may use (one twice on a single core).
cores=$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, (c * 2)[-2:])))') ||
  fail "the cores could not be read"
busy=""
for core in $(echo "$cores" | tr , ' '); do
  taskset -c "$core" sh -c 'while :; do :; done' &
  busy="$busy $!"
done
# The fixture's trap ends the display; the busy loops go with it.
trap 'kill $busy 2>/dev/null; kill "$xvfb_pid" 2>/dev/null' EXIT

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
{
  small_scene_header
  image_object -f 0,0 0 "$picture"
} | crlf >"$QV_TEST_TMP/walk.vnp2"
write_window_store 2
start_command walk taskset -c "$cores" "$program" "$QV_TEST_TMP/walk.vnp2"
wait_main

# "ファイル出力" is the File menu's eighth entry; its first entry is the AVI writer.
to_output="Down Down Down Down Down Down Down Down"
for walk in $(seq 1 20); do
  if [ $((walk % 2)) -eq 1 ]; then keys="$to_output Right Return"; else keys="$to_output Return Return"; fi
  open_menu_bar
  # shellcheck disable=SC2086
  xdotool key --delay 0 $keys || fail "walk $walk: xdotool could not press $keys"
  picker=$(named_window AVIファイル出力) || fail "walk $walk ($keys): no save picker; a key was lost"
  xdotool key Escape || fail "walk $walk: xdotool could not press Escape"
  "$xwindow" gone "$picker" 60 || fail "walk $walk: Escape left the save picker open"
done
close_editor walk
echo "twenty walks typed with no delay on two loaded cores each opened the save picker"
