# Sourced by the sheet's end-to-end scripts: a display of their own, the sheet
# started with its callback log and the screen points it prints, and fail(),
# which shows both. Sets log, points and sheet_pid.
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

# point NAME: the screen point the sheet printed for NAME.
point() {
  awk -v name="$1" '$1 == name { print $2, $3 }' "$points"
}

# start_sheet PROGRAM NAME: starts the sheet and waits until it printed the
# point NAME and its window shows.
start_sheet() {
  "$1" "$log" >"$points" 2>"$QV_TEST_TMP/sheet.err" &
  sheet_pid=$!
  for _ in $(seq 1 300); do
    [ -n "$(point "$2")" ] && break
    kill -0 "$sheet_pid" 2>/dev/null || fail "the sheet ended before it showed"
    sleep 0.1
  done
  [ -n "$(point "$2")" ] || fail "the sheet printed no point $2"
  timeout 30 xdotool search --sync --onlyvisible --pid "$sheet_pid" >/dev/null 2>&1 || fail "the sheet's window did not show"
  sleep 1
}
