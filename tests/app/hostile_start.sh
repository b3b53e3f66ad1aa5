#!/bin/sh
# The editor on a display of its own, first with a data folder it may not write
# (it starts, warns in a box, exits 0 and leaves the store as it was), then with
# a file-size limit that its exit save passes (it exits 0, keeps the old store,
# leaves no temporary file and logs the failure).
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

# A first, ordinary run fills the data folder and writes the store.
run_and_close first
[ -f "$store" ] || fail "no store after the first run"

# 1. A data folder the editor may not write. Root writes through mode bits, so
#    root runs the editor without the capabilities that allow it.
cp "$store" "$QV_TEST_TMP/store.before"
stamp=$(stat -c '%i %Y' "$store")
chmod -R a-w "$data"
if [ "$(id -u)" -eq 0 ]; then
  start_command readonly setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search "$program"
else
  start_editor readonly
fi
wait_box
echo "warning box $box_window"
"$xwindow" close "$box_window"
wait_gone "$box_window"
wait_main
close_main
wait_exit
chmod -R u+w "$data"
[ "$status" -eq 0 ] || fail "read-only run exited $status"
cmp -s "$store" "$QV_TEST_TMP/store.before" || fail "store changed in a read-only folder"
# An atomic save would have put a new file (inode) in its place.
[ "$(stat -c '%i %Y' "$store")" = "$stamp" ] || fail "store replaced in a read-only folder"

# 2. The exit save passes the file-size limit: a section of another owner makes
#    the store larger than 8 KiB, so the whole save cannot be written.
{
  cat "$QV_TEST_TMP/store.before"
  printf '[Padding]\r\nText=%s\r\n' "$(head -c 12000 /dev/zero | tr '\0' x)"
} >"$store"
cp "$store" "$QV_TEST_TMP/store.padded"
rm -rf "$data/Log"
start_command limit sh -c 'ulimit -f 8; exec "$0"' "$program"
wait_main
close_main
wait_exit
[ "$status" -eq 0 ] || fail "size-limited run exited $status"
cmp -s "$store" "$QV_TEST_TMP/store.padded" || fail "old store not intact"
leftover=$(find "$data" -name '*.tmp')
[ -z "$leftover" ] || fail "temporary files left: $leftover"
grep -rq "user settings file not saved" "$data/Log" || fail "failed save not logged"
echo "read-only folder and file-size limit survived"
