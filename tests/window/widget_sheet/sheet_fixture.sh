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

# wait_callback LINE: waits until the sheet's file ends with the line (30 s at most): a
# busy machine handles the driver's input late, and a file read too early misses it.
wait_callback() {
  for _ in $(seq 1 300); do
    [ "$(tail -n1 "$log" 2>/dev/null)" = "$1" ] && return 0
    kill -0 "$sheet_pid" 2>/dev/null || fail "the sheet ended before the callback '$1'"
    sleep 0.1
  done
  fail "no callback '$1' within 30 s"
}

# bind_keysyms KEYSYM...: gives each keysym a key of its own in the display's keymap while the
# sheet is connected. xdotool otherwise binds a spare key for one keystroke and unbinds it at
# once, and a busy client that reads the key after that gets no character.
bind_keysyms() {
  /usr/bin/python3 - "$@" <<'PY' || fail "could not bind $* to keys"
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
display = ctypes.c_void_p(x11.XOpenDisplay(None))
if not display:
    sys.exit("no display")
low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
count = high.value - low.value + 1
table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
unused = [low.value + i for i in range(count) if not any(table[i * per.value + j] for j in range(per.value))]
if len(unused) < len(sys.argv) - 1:
    sys.exit("too few unused keys")
for name, code in zip(sys.argv[1:], reversed(unused)):
    keysym = x11.XStringToKeysym(name.encode())
    if keysym == 0:
        sys.exit("no keysym " + name)
    x11.XChangeKeyboardMapping(display, code, 1, (ctypes.c_ulong * 1)(keysym), 1)
x11.XSync(display, 0)
PY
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
