#!/usr/bin/env bash
# Configures and builds into ./build (or $QV_BUILD_DIR); extra arguments name targets.
# QV_BUILD_BENCH=ON builds the benchmarks too (scripts/test.sh sets it), so they cannot rot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
bench=${QV_BUILD_BENCH:-}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${bench:+-DQV_BUILD_BENCH=$bench}
elif [ -n "$bench" ] && ! grep -qx "QV_BUILD_BENCH:BOOL=$bench" "$build/CMakeCache.txt"; then
  # An existing build keeps its build type; only the benchmark switch changes.
  cmake -S "$root" -B "$build" -DQV_BUILD_BENCH="$bench"
fi
cmake --build "$build" -- "$@"
