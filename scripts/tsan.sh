#!/usr/bin/env bash
# Builds one test program under ThreadSanitizer into ./build-tsan (or
# $QV_TSAN_BUILD_DIR) and runs the cases that match a pattern, each in a
# process of its own as ctest runs them. The program's own code is
# instrumented; the toolkit, Mesa and LLVM are not, so their internal
# synchronisation is invisible and scripts/tsan.supp names them.
# Usage: scripts/tsan.sh [label] [pattern]   (default: panel, the preview's hand-over)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_TSAN_BUILD_DIR:-$root/build-tsan}
label=${1:-panel}
pattern=${2:-PreviewEditComponentTest}

flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${label}_tests" runtime_data -- -j3
cd "$build"
TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0" \
  ctest -j2 --timeout 600 -L "^$label\$" -R "$pattern" --output-on-failure
