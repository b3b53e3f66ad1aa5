#!/bin/sh
# The real editor, started on a display of its own as tests/app/end_to_end.sh starts it, builds
# the built-in shader set (the 35 full-screen and compute shaders and the 21 3D object shaders)
# with no error box. On software GL, which has no fragment-shader interlock, its log reports
# "D3D ROVsSupported : 0" and the rasterizer-ordered warning. Closed from outside, it exits with 0.
set -u
program=$1
xwindow=$2

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 1280x800x24 || exit 1

# Every line from VERBOSE up goes to the log file (the default keeps errors only).
store_dir="$XDG_DATA_HOME/quelmo2"
mkdir -p "$store_dir"
printf '[Logger]\nFileLogLevel=1\n' >"$store_dir/quelmo2.ini"

"$program" >"$QV_TEST_TMP/out.log" 2>&1 &
editor=$!
fail() {
  echo "$1"
  kill $editor 2>/dev/null
  echo "--- output"; cat "$QV_TEST_TMP/out.log"
  echo "--- log"; cat "$store_dir"/Log/*.log 2>/dev/null
  exit 1
}

# Start-up builds the whole shader set before the main window exists; a failing load ends it
# with an error box, so the window shows only after all 56 loaded.
window=$("$xwindow" wait main quelmo2 60) || fail "main window not shown"
echo "main window $window"
# No box follows the window either (this waits, and must time out).
if box=$("$xwindow" other main quelmo2 2 2>/dev/null); then
  fail "a message box was shown: $box"
fi
"$xwindow" close "$window"

for _ in $(seq 1 300); do
  kill -0 $editor 2>/dev/null || break
  sleep 0.1
done
if kill -0 $editor 2>/dev/null; then
  kill -9 $editor
  fail "editor did not exit after WM_DELETE_WINDOW"
fi
wait $editor
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

log=$(ls "$store_dir"/Log/*.log 2>/dev/null | head -n 1)
[ -n "$log" ] || fail "no log file"
grep -q 'D3D ROVsSupported : 0' "$log" || fail "the log lacks 'D3D ROVsSupported : 0'"
grep -q '\[WARN\].*D3D ROVs not supported' "$log" || fail "the log lacks the rasterizer-ordered warning"
# Error boxes log their text ("show error dialog."); a failing shader load logs its error,
# whose place names the shader class or the set ("Media::PixelShader::loadFromMemory").
if grep -n 'show error dialog' "$log"; then
  fail "an error box was shown"
fi
if grep -n '\[ERROR\].*\(Media::[A-Za-z]*Shader\|Resource::Shader\|Direct3D\|built-in shader\)' "$log"; then
  fail "a shader or device error was logged"
fi
if grep -n 'GLSL program failed' "$QV_TEST_TMP/out.log"; then
  fail "a shader program failed to build"
fi
grep -n 'ROVs' "$log"
echo "exit status $status"
