#!/bin/sh
# The editor under tight limits: too few file descriptors or too little address
# space ends the start with exit status 1 and one line on the error stream that
# names what was short, instead of a hang or a fault.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

for case in "-n 8:file descriptors" "-n 24:file descriptors" "-v 600000:address space"; do
  limit=${case%%:*}
  named=${case#*:}
  errors="$QV_TEST_TMP/errors.txt"
  sh -c "ulimit $limit && exec \"\$0\"" "$program" >"$QV_TEST_TMP/output.txt" 2>"$errors" &
  editor_pid=$!
  wait_exit
  [ "$status" -eq 1 ] || fail "ulimit $limit: exit status $status; $(cat "$errors")"
  [ "$(wc -l <"$errors")" -eq 1 ] || fail "ulimit $limit: not one line on the error stream: $(cat "$errors")"
  grep -q "^quelmo2: .*$named" "$errors" || fail "ulimit $limit: the line does not name the $named: $(cat "$errors")"
  echo "ulimit $limit: $(cat "$errors")"
done
