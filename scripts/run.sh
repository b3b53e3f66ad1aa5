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
. "$root/scripts/xvfb.sh"
start_xvfb "$work" 1600x900x24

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
