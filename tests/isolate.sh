#!/bin/sh
# Runs one test with a home and data folder of its own, removed afterwards, and a session bus
# of its own, ended afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/qvtest.XXXXXX") || exit 1
mkdir -p "$dir/home/.local/share" "$dir/runtime" "$dir/tmp"
chmod 700 "$dir/runtime"
# The test framework's temporary folder: /tmp itself is shared by the tests running beside it.
export TEST_TMPDIR="$dir/tmp"
export HOME="$dir/home"
export XDG_DATA_HOME="$dir/home/.local/share"
export XDG_CONFIG_HOME="$dir/home/.config"
export XDG_RUNTIME_DIR="$dir/runtime"
export SDL_DISKAUDIOFILE="$dir/sdlaudio.raw"
export QV_TEST_TMP="$dir"

# A desktop has a session bus. Without one in the environment libdbus starts one for the test's
# display, which then outlives the test and keeps that display from resetting between two
# editor starts; the machine's own bus differs from machine to machine. So each test has a bus
# of its own, or none at all where no daemon is installed. The daemon stays a child of this
# script, so that a timed-out test's end takes it along, and holds none of the test's output,
# for which ctest waits.
bus_pid=""
DBUS_SESSION_BUS_ADDRESS=disabled:
if command -v dbus-daemon >/dev/null 2>&1; then
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" --print-address=3 \
    3>"$dir/bus.address" </dev/null >/dev/null 2>"$dir/bus.log" &
  bus_pid=$!
  # A busy machine starts it late: a minute.
  for _ in $(seq 1 6000); do
    if [ -s "$dir/bus.address" ] || ! kill -0 "$bus_pid" 2>/dev/null; then
      break
    fi
    sleep 0.01
  done
  if [ -s "$dir/bus.address" ]; then
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus.address")
  else
    echo "isolate.sh: the test's session bus did not start; it runs without one" >&2
    cat "$dir/bus.log" >&2
  fi
fi
export DBUS_SESSION_BUS_ADDRESS

"$@"
rc=$?
if [ -n "$bus_pid" ]; then
  kill "$bus_pid" 2>/dev/null
  wait "$bus_pid" 2>/dev/null
fi
rm -rf "$dir"
exit $rc
