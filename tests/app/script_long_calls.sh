#!/bin/sh
# A project made by someone else whose "スクリプト制御" searches a text of 16 Mi letters for
# one of 8 Mi, again and again, in a real run, directly and from a coroutine. Its time limit
# lies an hour away, so only the close can end it: the window close ends the editor while
# the search runs, with status 0, and the log names the cancelled run.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

search="local s = ('a'):rep(2 ^ 24) local p = ('a'):rep(2 ^ 23) .. 'b' print('search begins')"
for case in direct coroutine; do
  if [ "$case" = direct ]; then
    script="$search while true do s:find(p, 1, true) end"
  else
    script="$search coroutine.wrap(function() while true do s:find(p, 1, true) end end)()"
  fi
  rm -rf "$data/Log"
  write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=2" "[Script]" "TimeLimit=3600000"
  {
    small_scene_header
    image_object 0 "$picture" "$(script_filter "$script")"
  } | crlf >"$QV_TEST_TMP/$case.vnp2"
  start_editor "$case" "$QV_TEST_TMP/$case.vnp2"
  wait_main
  log_shows 600 "search begins" || fail "$case: the search did not begin"
  # Well inside the searches.
  sleep 1
  close_main
  wait_exit 30
  [ "$status" -eq 0 ] || fail "$case: the editor did not end within 30 s of the close (status $status)"
  grep -qF "script run cancelled" "$data"/Log/*.log || fail "$case: the log does not name the cancelled run"
done
echo "a search of megabytes ends at the window close, directly and from a coroutine"
