#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan into
# ./build-fuzz (or $QV_FUZZ_BUILD_DIR) and fuzzes each, or the one named, for the
# given seconds (default 600; 0 only builds) on a copy of its seed corpus.
# QV_FUZZ_JOBS=N fuzzes up to N targets at once (default 1), each on one core.
# CMAKE_BUILD_PARALLEL_LEVEL=N limits the build's jobs.
# Usage: scripts/fuzz.sh [target] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_FUZZ_BUILD_DIR:-$root/build-fuzz}
only=${1:-}
seconds=${2:-600}

# The build's own packages first; then the compiler, whose libFuzzer and
# sanitizer runtimes are only a recommended package of clang.
"$root/scripts/install-deps.sh"
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Every library is instrumented; only the targets link libFuzzer. -O1 keeps
# the asserts and readable stacks at a usable speed. The vptr check is left out:
# it needs the type information of the shader compiler's classes, which its
# library is built without. Configured every time, so that the flags here hold.
sanitizers=address,undefined
flags="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize=vptr -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$sanitizers" \
  -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null

list="$build/fuzz/targets.txt"
targets=()
while read -r name seeds; do
  if [ -z "$only" ] || [ "$only" = "$name" ]; then
    targets+=("$name")
  fi
done <"$list"
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz target named '$only'; targets: $(cut -d' ' -f1 "$list" | tr '\n' ' ')" >&2
  exit 2
fi

# Tools the build runs are instrumented too; their leaks at exit are not ours to judge here.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --target "${targets[@]/#/fuzz_}"
if [ "$seconds" -eq 0 ]; then
  exit 0
fi

# Inputs as large as the largest seed (a long path in a project file) and a bit more.
max_len_of() {
  case "$1" in
    project_file | scene_file | effect_section | image_file) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
jobs=${QV_FUZZ_JOBS:-1}
results="$build/fuzz-results"
rm -rf "$results"
mkdir -p "$results"

# Fuzzes one target; its summary line goes to $results/<name>, its exit status to <name>.rc.
fuzz_one() {
  local name=$1 seeds corpus findings log marker rc stats found
  seeds=$(awk -v n="$name" '$1 == n { print $2 }' "$list")
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "== $name: $seconds s, corpus $corpus, seeds $seeds"
  marker=$(mktemp)
  # New inputs go to the copy; the seeds in the tree stay as they are.
  set +e
  sh "$root/tests/isolate.sh" "$build/bin/fuzz_$name" \
    -max_total_time="$seconds" -max_len="$(max_len_of "$name")" -timeout=5 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  stats=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  found=$(find "$findings" -type f -newer "$marker" | wc -l)
  rm -f "$marker"
  echo "$name: exit $rc, $found finding(s); $stats" >"$results/$name"
  if [ $rc -ne 0 ] || [ "$found" -ne 0 ]; then
    echo 1 >"$results/$name.rc"
    grep -E 'ERROR: |SUMMARY: |property broken|runtime error|Test unit written' "$log" | head -20 || true
  else
    echo 0 >"$results/$name.rc"
  fi
}

running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

status=0
echo "== summary (logs in $build/fuzz-logs, findings in $build/fuzz-findings)"
for name in "${targets[@]}"; do
  cat "$results/$name" 2>/dev/null || echo "$name: no result"
  [ "$(cat "$results/$name.rc" 2>/dev/null || echo 1)" -eq 0 ] || status=1
done
exit $status
