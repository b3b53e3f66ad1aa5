#!/bin/sh
# The log of a start that writes errors only (FileLogLevel=1): a start without the optional
# files (the combined script files beside the program, the trust list module.ini in the data
# folder) logs no ERROR line; a module.ini that exists but cannot be read is logged.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

install=$(dirname "$program")
for name in script.anm2 script.obj2 script.scn2 script.cam2 script.tra2; do
  [ -e "$install/$name" ] && fail "$install/$name exists, the start would read it"
done

# errors_of_start NAME: one start and close; prints the ERROR lines of its log.
errors_of_start() {
  rm -rf "$data/Log"
  write_window_store 1
  run_and_close "$1"
  cat "$data"/Log/*.log 2>/dev/null | grep "ERROR" || true
}

rm -rf "$data/module.ini"
errors=$(errors_of_start plain)
[ -z "$errors" ] || fail "a start without the optional files logged: $errors"

# A folder where the trust list should be: it exists, and reading it fails.
mkdir -p "$data/module.ini"
errors=$(errors_of_start unreadable)
case "$errors" in
  *module.ini*) ;;
  *) fail "the unreadable module.ini was not logged; the errors were: $errors" ;;
esac
echo "no error at a plain start; the unreadable trust list is logged"
