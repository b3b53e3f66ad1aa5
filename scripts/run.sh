#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Without a display
# it runs on a virtual one, saves a screenshot of the main window, closes the
# window as a window manager would and reports the editor's exit status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" quelmo2 qv-xwindow runtime_data
program="$build/bin/quelmo2"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

work=$(mktemp -d)
fdfile="$work/displayfd"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$fdfile" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$fdfile" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$fdfile")"
export QT_QPA_PLATFORM=xcb

"$program" "$@" &
editor=$!
if ! window=$("$build/bin/qv-xwindow" wait main quelmo2 60); then
  echo "the main window did not appear within 60 s" >&2
  kill "$editor" 2>/dev/null || true
  wait "$editor" || true
  exit 1
fi
sleep 1
shot="$work/quelmo2.png"
import -display "$DISPLAY" -window root "$shot"
"$build/bin/qv-xwindow" close "$window"
status=0
wait "$editor" || status=$?
echo "screenshot: $shot"
echo "editor exit status: $status"
exit "$status"
