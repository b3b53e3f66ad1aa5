#!/bin/sh
# Instruction counts of one move step of 100 selected objects on 10 layers among 10,000 and
# among 100,000 unselected objects a layer. Goal: the collision search and the snapping
# (findFreeOffset, snapDragDelta) grow at most 2 x. The whole step (dragMove) is reported
# beside it: it includes the refiling of the changed layers, linear in their objects.
# Usage: drag_growth.sh BUILD_DIR (a build with -DQV_BUILD_BENCH=ON).
set -eu
build="$1"
program="$build/bin/bench_timeline_drag"
set -f
. "$(dirname "$0")/../callgrind/count.sh"
search='Component::Timeline::findFreeOffset* Component::EditLayerObjectControl::snapDragDelta*'
step='Component::EditLayerObjectControl::dragMove*'
# shellcheck disable=SC2086
search_few=$(callgrind_count "$build" $search -- "$program" step 10000)
# shellcheck disable=SC2086
search_many=$(callgrind_count "$build" $search -- "$program" step 100000)
step_few=$(callgrind_count "$build" "$step" -- "$program" step 10000)
step_many=$(callgrind_count "$build" "$step" -- "$program" step 100000)
echo "search and snap, 10,000 objects a layer:  $search_few instructions"
echo "search and snap, 100,000 objects a layer: $search_many instructions"
echo "whole step, 10,000 objects a layer:       $step_few instructions"
echo "whole step, 100,000 objects a layer:      $step_many instructions"
awk -v a="$search_few" -v b="$search_many" -v c="$step_few" -v d="$step_many" 'BEGIN {
  r = b / a
  printf "whole step growth %.3f (refiling, linear)\n", d / c
  printf "search growth %.3f (goal: at most 2)   %s\n", r, r <= 2 ? "ok" : "GOAL MISSED"
  exit r <= 2 ? 0 : 1 }'
