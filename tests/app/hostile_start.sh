#!/bin/sh
# The editor on a display of its own, first with a data folder it may not write
# (it starts, warns in a box, exits 0 and leaves the store as it was), then with
# a file-size limit that its exit save passes (it exits 0, keeps the old store,
# leaves no temporary file and logs the failure).
set -u
program=$1
xwindow=$2

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 1280x800x24 || exit 1

data="$XDG_DATA_HOME/quelmo2"
store="$data/quelmo2.ini"

# Waits for the editor's exit (killing it after 30 s) and sets status.
wait_exit() {
  ( sleep 30; kill -9 "$1" ) >/dev/null 2>&1 &
  watchdog=$!
  wait "$1"
  status=$?
  kill "$watchdog" 2>/dev/null
}

close_main() {
  main=$("$xwindow" wait main quelmo2 60) || { echo "main window not shown"; cat "$1"; exit 1; }
  "$xwindow" close "$main"
}

# A first, ordinary run fills the data folder and writes the store.
"$program" >"$QV_TEST_TMP/first.log" 2>&1 &
pid=$!
close_main "$QV_TEST_TMP/first.log"
wait_exit $pid
[ "$status" -eq 0 ] || { echo "first run exited $status"; cat "$QV_TEST_TMP/first.log"; exit 1; }
[ -f "$store" ] || { echo "no store after the first run"; exit 1; }

# 1. A data folder the editor may not write. Root writes through mode bits, so
#    root runs the editor without the capabilities that allow it.
cp "$store" "$QV_TEST_TMP/store.before"
stamp=$(stat -c '%i %Y' "$store")
chmod -R a-w "$data"
set --
if [ "$(id -u)" -eq 0 ]; then
  set -- setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search
fi
"$@" "$program" >"$QV_TEST_TMP/readonly.log" 2>&1 &
pid=$!
box=$("$xwindow" other main quelmo2 60) || { echo "no warning shown"; cat "$QV_TEST_TMP/readonly.log"; kill $pid; exit 1; }
echo "warning box $box"
"$xwindow" close "$box"
close_main "$QV_TEST_TMP/readonly.log"
wait_exit $pid
chmod -R u+w "$data"
[ "$status" -eq 0 ] || { echo "read-only run exited $status"; cat "$QV_TEST_TMP/readonly.log"; exit 1; }
cmp -s "$store" "$QV_TEST_TMP/store.before" || { echo "store changed in a read-only folder"; exit 1; }
# An atomic save would have put a new file (inode) in its place.
[ "$(stat -c '%i %Y' "$store")" = "$stamp" ] || { echo "store replaced in a read-only folder"; exit 1; }

# 2. The exit save passes the file-size limit: a section of another owner makes
#    the store larger than 8 KiB, so the whole save cannot be written.
{
  cat "$QV_TEST_TMP/store.before"
  printf '[Padding]\r\nText=%s\r\n' "$(head -c 12000 /dev/zero | tr '\0' x)"
} >"$store"
cp "$store" "$QV_TEST_TMP/store.padded"
rm -rf "$data/Log"
(ulimit -f 8; exec "$program") >"$QV_TEST_TMP/limit.log" 2>&1 &
pid=$!
close_main "$QV_TEST_TMP/limit.log"
wait_exit $pid
[ "$status" -eq 0 ] || { echo "size-limited run exited $status"; cat "$QV_TEST_TMP/limit.log"; exit 1; }
cmp -s "$store" "$QV_TEST_TMP/store.padded" || { echo "old store not intact"; exit 1; }
leftover=$(find "$data" -name '*.tmp')
[ -z "$leftover" ] || { echo "temporary files left: $leftover"; exit 1; }
grep -rq "user settings file not saved" "$data/Log" || { echo "failed save not logged"; ls -R "$data/Log"; exit 1; }
echo "read-only folder and file-size limit survived"
