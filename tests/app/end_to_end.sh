#!/bin/sh
# Starts the editor on a display of its own, waits for the main window,
# closes it as a window manager's close button would and checks the exit;
# then checks the user settings store it wrote and that a second run keeps it.
set -u
program=$1
xwindow=$2

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 1280x800x24 || exit 1

# One run: start, wait for the main window, close it, expect exit status 0.
run_editor() {
  "$program" >"$QV_TEST_TMP/out.log" 2>&1 &
  editor=$!

  window=$("$xwindow" wait main quelmo2 60) || { echo "main window not shown"; cat "$QV_TEST_TMP/out.log"; kill $editor; exit 1; }
  echo "main window $window"
  "$xwindow" close "$window"

  for _ in $(seq 1 300); do
    kill -0 $editor 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $editor 2>/dev/null; then
    echo "editor did not exit after WM_DELETE_WINDOW"
    kill -9 $editor
    exit 1
  fi
  wait $editor
  status=$?
  cat "$QV_TEST_TMP/out.log"
  echo "exit status $status"
  [ "$status" -eq 0 ] || exit 1
}

store="$XDG_DATA_HOME/quelmo2/quelmo2.ini"
[ ! -e "$store" ] || { echo "store exists before the first run"; exit 1; }

run_editor
[ -f "$store" ] || { echo "no user settings store at $store"; exit 1; }
grep -q '^\[Logger\]' "$store" || { echo "store lacks the Logger section"; cat "$store"; exit 1; }
grep -q '^MaxViewLine=200' "$store" || { echo "store lacks the Logger defaults"; cat "$store"; exit 1; }
grep -q '^\[Edit\]' "$store" || { echo "store lacks the Edit section"; cat "$store"; exit 1; }
# Every registered movement and effect keeps its menu entry in the store.
for section in 'Movement.移動無し' 'Movement.直線移動' 'Effect.テキスト' 'Effect.ぼかし' 'Effect.標準描画'; do
  grep -qF "[$section]" "$store" || { echo "store lacks [$section]"; exit 1; }
done

# The user's own value must survive the second run.
sed -i 's/^MaxViewLine=200/MaxViewLine=150/' "$store"
run_editor
grep -q '^\[Logger\]' "$store" || { echo "second run lost the Logger section"; cat "$store"; exit 1; }
grep -q '^MaxViewLine=150' "$store" || { echo "second run lost the user's value"; cat "$store"; exit 1; }
echo "user settings store kept: $store"
