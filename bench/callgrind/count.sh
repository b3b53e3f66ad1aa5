# Sourced by the growth scripts. callgrind_count BUILD_DIR TOGGLES -- PROGRAM ARGS... prints the
# instructions callgrind counts inside the toggled functions; it fails, saying why, when valgrind
# cannot run, the program fails or nothing is counted (zero means the code never ran).
callgrind_count() {
  preload="$1/lib/bench_callgrind_preload.so"
  shift
  toggles=""
  while [ "$1" != "--" ]; do
    toggles="$toggles --toggle-collect=$1"
    shift
  done
  shift
  log=$(mktemp)
  # shellcheck disable=SC2086
  if ! LD_PRELOAD="$preload" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      --collect-atstart=no $toggles "$@" >"$log" 2>&1; then
    echo "callgrind could not count $*:" >&2
    tail -n 5 "$log" >&2
    rm -f "$log"
    return 1
  fi
  collected=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log")
  rm -f "$log"
  case "$collected" in
    '' | 0)
      echo "callgrind counted nothing in $*" >&2
      return 1
      ;;
  esac
  echo "$collected"
}
