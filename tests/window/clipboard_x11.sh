#!/bin/sh
# Puts a picture on the clipboard of a display of its own and reads it back
# with xclip as PNG; identify must see the 3 x 2 picture.
set -u
test_program=$1

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 640x480x24 || exit 1
export QV_CLIPBOARD_X11="$QV_TEST_TMP/pasted.png"

"$test_program" --gtest_filter='ClipboardTest.OtherProgramsPasteThePicture' || exit 1
size=$(identify -format '%m %w %h' "$QV_CLIPBOARD_X11") || exit 1
echo "pasted: $size"
[ "$size" = "PNG 3 2" ] || { echo "expected PNG 3 2"; exit 1; }
