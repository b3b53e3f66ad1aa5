#!/bin/sh
# Puts a picture on the clipboard of a display of its own and reads it back
# with xclip as PNG; identify must see the 3 x 2 picture.
set -u
test_program=$1

fdfile="$QV_TEST_TMP/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fdfile" 2>"$QV_TEST_TMP/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 1 100); do
  [ -s "$fdfile" ] && break
  sleep 0.1
done
display=$(head -n1 "$fdfile")
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$QV_TEST_TMP/xvfb.log"; exit 1; }
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export QV_CLIPBOARD_X11="$QV_TEST_TMP/pasted.png"

"$test_program" --gtest_filter='ClipboardTest.OtherProgramsPasteThePicture' || exit 1
size=$(identify -format '%m %w %h' "$QV_CLIPBOARD_X11") || exit 1
echo "pasted: $size"
[ "$size" = "PNG 3 2" ] || { echo "expected PNG 3 2"; exit 1; }
