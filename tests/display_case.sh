#!/bin/sh
# display_case.sh PROGRAM SIZE VARIABLE CASE: runs the test case CASE of PROGRAM on an X display
# of its own, SIZE large, with VARIABLE=1 set; without it the case skips itself.
set -u
. "$QV_SOURCE_DIR/scripts/xvfb.sh"
start_xvfb "$QV_TEST_TMP" "$2" || exit 1
export "$3=1"
"$1" --gtest_filter="$4" || exit 1
