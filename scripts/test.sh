#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included, not run) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
QV_BUILD_BENCH=ON "$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
