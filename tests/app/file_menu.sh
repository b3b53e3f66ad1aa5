#!/bin/sh
# The File menu in a real run with a fresh home: Ctrl+N and the scene dialog
# filled from the keyboard, Ctrl+S with a typed name, the project reopened
# from the recent list through the menu bar, and the new-project settings in
# the store after closing.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

[ ! -e "$store" ] || fail "store exists before the run"
saved="$QV_TEST_TMP/clip.vnp2"

# key WINDOW KEYS...: presses the keys on that window.
key() {
  window=$1
  shift
  xdotool windowfocus --sync "$window" key --delay 30 "$@" || fail "xdotool could not press $*"
}

# typed WINDOW TEXT: types the text on that window.
typed() {
  xdotool windowfocus --sync "$1" type --delay 30 "$2" || fail "xdotool could not type $2"
}

start_editor file_menu
wait_main
wait_watched

# New project: the scene dialog starts on the resolution's width box.
key "$main_window" ctrl+n
wait_box
title=$(xdotool getwindowname "$box_window")
[ "$title" = "プロジェクトを新規作成" ] || fail "scene dialog titled '$title'"
key "$box_window" ctrl+a
typed "$box_window" 1280
key "$box_window" Tab ctrl+a
typed "$box_window" 720
key "$box_window" Tab ctrl+a
typed "$box_window" 29.97
# Sampling rate, colour, the two output boxes and audio output, then OK.
key "$box_window" Tab Tab Tab Tab Tab Tab space
wait_gone "$box_window"

# Save: the project has no name yet, so the save picker asks for one.
key "$main_window" ctrl+s
wait_box
typed "$box_window" "$QV_TEST_TMP/clip"
key "$box_window" Return
for _ in $(seq 1 600); do
  [ -s "$saved" ] && break
  sleep 0.1
done
[ -s "$saved" ] || fail "no project written at $saved"

python3 - "$saved" <<'PY' || fail "scene section not as expected"
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
scene = parser["scene.0"]
# 29.97 is the key of the shipped 30000/1001 preset.
expected = {"video.width": "1280", "video.height": "720", "video.rate": "30000", "video.scale": "1001"}
actual = {key: scene.get(key) for key in expected}
if actual != expected:
    print("scene section: %r" % actual, file=sys.stderr)
    sys.exit(1)
PY

# Reopen from the bar: its first entry, down to the recent projects, into
# the list and its first entry.
# The file changes behind the editor's back: only a reopened project holds the new width.
sed -i 's/^video.width=1280/video.width=1111/' "$saved"
xdotool mousemove --window "$main_window" 20 10 click 1 || fail "xdotool could not click the bar"
sleep 0.5
xdotool key --delay 100 Down Down Down Down Right Return || fail "xdotool could not walk the menu"
sleep 1
# Save as a copy: it holds what the editor has open now.
copy="$QV_TEST_TMP/copy.vnp2"
key "$main_window" ctrl+shift+s
wait_box
key "$box_window" ctrl+a
typed "$box_window" "$QV_TEST_TMP/copy"
key "$box_window" Return
for _ in $(seq 1 600); do
  [ -s "$copy" ] && break
  sleep 0.1
done
[ -s "$copy" ] || fail "no copy written at $copy"
grep -q '^video.width=1111' "$copy" || fail "the recent entry did not reopen $saved"

close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
[ "$(store_value Edit ProjectWidth)" = "1280" ] || fail "ProjectWidth is $(store_value Edit ProjectWidth)"
[ "$(store_value Edit ProjectHeight)" = "720" ] || fail "ProjectHeight is $(store_value Edit ProjectHeight)"
[ "$(store_value Edit ProjectVideoRate)" = "30000" ] || fail "ProjectVideoRate is $(store_value Edit ProjectVideoRate)"
[ "$(store_value Edit ProjectVideoScale)" = "1001" ] || fail "ProjectVideoScale is $(store_value Edit ProjectVideoScale)"
echo "file menu run kept: $saved"
