#!/bin/sh
# Drags the title strip of a floating panel with xdotool on a display of its own: the
# window follows the pointer and the strip's action does not run; a click runs it.
set -u
test_program=$1

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 1024x768x24 || exit 1
export QV_TITLE_DRAG_X11=1

"$test_program" --gtest_filter='WindowTitleControlTest.StripDragOnTheDisplay' || exit 1
