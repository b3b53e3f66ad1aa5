#!/bin/sh
# The widget sheet on a display of its own, driven by xdotool: the check button clicked
# on and off, the scroll bar's track clicked below its thumb, the zoom gauge clicked near
# its left end. The sheet's file then holds exactly these callbacks and values.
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
  [ "$(wc -l <"$points" 2>/dev/null || echo 0)" -ge 3 ] && break
  kill -0 "$sheet_pid" 2>/dev/null || fail "the sheet ended before it showed"
  sleep 0.1
done
[ "$(wc -l <"$points")" -ge 3 ] || fail "the sheet printed no click points"
timeout 30 xdotool search --sync --onlyvisible --pid "$sheet_pid" >/dev/null 2>&1 || fail "the sheet's window did not show"
sleep 1

# point NAME: the screen point the sheet printed for NAME.
point() {
  awk -v name="$1" '$1 == name { print $2, $3 }' "$points"
}

# The check button twice, apart by more than a double click: on, then off.
xdotool mousemove $(point check) || fail "xdotool could not move the pointer"
sleep 0.3
xdotool click 1
sleep 0.8
xdotool click 1
sleep 0.8
# The scroll bar's track below the thumb of 0..9 of 0..99: one page on, to 9.
xdotool mousemove $(point scroll-below-thumb)
sleep 0.3
xdotool click 1
sleep 0.8
# The gauge of 130 pixels at x = 2: 0.6 of 30 and 0.4 of 40.
xdotool mousemove $(point gauge-at-2)
sleep 0.3
xdotool click 1
sleep 1

kill "$sheet_pid" 2>/dev/null
wait "$sheet_pid" 2>/dev/null

expected=$(printf 'check 1\ncheck 0\nscroll 9\nzoom 34')
[ "$(cat "$log")" = "$expected" ] || fail "the callbacks differ from: $(echo "$expected" | tr '\n' ';')"
echo "PASS"
