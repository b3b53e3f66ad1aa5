#!/bin/sh
# Instruction counts of one timeline row's paint (frames 0-499,999 at zoom 20, 1,000 pixels)
# with 1,000 objects of 500 frames and with 100,000 objects of 5 frames: both draw the same
# 1,000 one-pixel bars. Goal: the count grows at most 1.5 x.
# Usage: row_growth.sh BUILD_DIR (a build with -DQV_BUILD_BENCH=ON).
set -eu
build="$1"
program="$build/bin/bench_timeline_paint"
set -f
. "$(dirname "$0")/../callgrind/count.sh"
count() {
  callgrind_count "$build" 'Component::EditLayerObjectControl::drawLayer*' -- "$program" row "$1"
}
few=$(count 1000)
many=$(count 100000)
echo "1,000 objects:   $few instructions"
echo "100,000 objects: $many instructions"
awk -v a="$few" -v b="$many" 'BEGIN { r = b / a; printf "growth %.3f (goal: at most 1.5)   %s\n", r, r <= 1.5 ? "ok" : "GOAL MISSED"; exit r <= 1.5 ? 0 : 1 }'
