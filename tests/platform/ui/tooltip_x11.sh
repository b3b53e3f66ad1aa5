#!/bin/sh
# Shows a tip on a display of its own and asks the X server for its window's input region.
set -u
test_program=$1

. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" 640x480x24 || exit 1
export QV_TOOLTIP_X11=1

"$test_program" --gtest_filter='ToolTipWindowTest.TakesNoInputFromItsShowingOnTheDisplay' || exit 1
