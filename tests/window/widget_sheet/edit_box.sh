#!/bin/sh
# The sheet's edit box on a display of its own: xdotool types two lines into it, selects
# everything and copies it; the desktop clipboard, read by xclip, then holds both lines.
set -u
sheet=$1
. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 1280x800x24 || exit 1

log="$QV_TEST_TMP/callbacks.txt"
points="$QV_TEST_TMP/points.txt"

fail() {
  echo "FAIL: $1"
  echo "--- callbacks"; cat "$log" 2>/dev/null
  echo "--- sheet output"; cat "$points" "$QV_TEST_TMP/sheet.err" 2>/dev/null
  kill "$sheet_pid" 2>/dev/null
  exit 1
}

"$sheet" "$log" >"$points" 2>"$QV_TEST_TMP/sheet.err" &
sheet_pid=$!

for _ in $(seq 1 300); do
  grep -q '^edit ' "$points" 2>/dev/null && break
  kill -0 "$sheet_pid" 2>/dev/null || fail "the sheet ended before it showed"
  sleep 0.1
done
grep -q '^edit ' "$points" || fail "the sheet printed no point of the edit box"
timeout 30 xdotool search --sync --onlyvisible --pid "$sheet_pid" >/dev/null 2>&1 || fail "the sheet's window did not show"
sleep 1

xdotool mousemove $(awk '$1 == "edit" { print $2, $3 }' "$points") || fail "xdotool could not move the pointer"
sleep 0.3
xdotool click 1
sleep 0.5
xdotool type --delay 50 "abc"
xdotool key Return
xdotool type --delay 50 "déf"
sleep 0.3
xdotool key ctrl+a
sleep 0.2
xdotool key ctrl+c
sleep 0.5

copied=$(timeout 10 xclip -selection clipboard -o 2>/dev/null)
[ "$copied" = "$(printf 'abc\ndéf')" ] || fail "the clipboard holds '$copied'"
# One change per character typed: the last leaves seven characters.
[ "$(tail -n1 "$log")" = "edit 7" ] || fail "the last change is not of seven characters"

kill "$sheet_pid" 2>/dev/null
wait "$sheet_pid" 2>/dev/null
echo "PASS"
