#!/bin/sh
# The Edit menu in a real run: Tab focuses the one image object, Page Down
# twice moves the cursor to frame 10, the bar's menus are walked with the
# arrow keys to "オブジェクトを分割", Ctrl+S writes the two halves, Ctrl+Z and
# Ctrl+S the whole object again, and "クリップボードにイメージをコピー" puts the
# scene's frame on the clipboard.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
project="$QV_TEST_TMP/edit.vnp2"
{
  scene_header 1920 1080
  image_object 0 "$picture"
} | crlf >"$project"
write_window_store 2

# key KEYS...: presses the keys on the main window.
key() {
  xdotool windowfocus --sync "$main_window" key --delay 100 "$@" || fail "xdotool could not press $*"
}

# objects: the saved project's objects as "start-end" in section order.
objects() {
  python3 - "$project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
ranges = []
for name in parser.sections():
    if name.isdigit():
        frames = parser[name]["frame"].split(",")
        ranges.append("%s-%s" % (frames[0], frames[-1]))
print(" ".join(ranges))
PY
}

# save_and_expect TEXT: Ctrl+S, then waits until the file holds those objects.
save_and_expect() {
  before=$(stat -c %Y.%s "$project")
  key ctrl+s
  for _ in $(seq 1 600); do
    [ "$(stat -c %Y.%s "$project")" != "$before" ] && [ "$(objects)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "saved objects are '$(objects)', not '$1'"
}

# edit_menu DOWNS: opens the bar's first menu, moves right to the Edit menu and
# down that many entries (grey ones are passed over), then Return.
edit_menu() {
  open_menu_bar
  downs=""
  for _ in $(seq 1 "$1"); do
    downs="$downs Down"
  done
  # shellcheck disable=SC2086
  xdotool key --delay 100 Right $downs Return || fail "xdotool could not walk the menu"
}

start_editor edit "$project"
wait_main
wait_watched

key Tab
key Next Next
# The Edit menu opens on "移動"; cut, copy, delete, duplicate, then split (paste is grey).
edit_menu 5
save_and_expect "0-9 10-99"

key ctrl+z
save_and_expect "0-99"

# After the undo, from "移動": cut, copy, delete, duplicate, split, close the
# gap, cut and close, length, rename, show, lock, then the clipboard item
# (paste, trim and both range cuts are grey).
rm -f "$QV_TEST_TMP/clip.png"
edit_menu 12
for _ in $(seq 1 600); do
  xclip -selection clipboard -t image/png -o >"$QV_TEST_TMP/clip.png" 2>/dev/null && [ -s "$QV_TEST_TMP/clip.png" ] && break
  sleep 0.1
done
size=$(xclip -selection clipboard -t image/png -o 2>/dev/null | identify -format '%wx%h' - 2>/dev/null)
[ "$size" = "1920x1080" ] || fail "clipboard image is '$size'"

close_editor
echo "edit menu run kept: $project"
