#!/bin/sh
# Files dragged from another program (tests/tools/drag_source) onto the timeline of a real
# run on an empty project opened from its file, released by the pointer as a user would:
# the strip names what a drop does while the files hover, one clip becomes a bar at the
# pointed row and frame, three clips go to three layers at one frame, a list stops at the
# file nothing takes, and a text file becomes a text object. Ctrl+S saves each step into
# the project, which Python's configparser reads back.
set -u
program=$1
xwindow=$2
drag_source=$3
. "$(dirname "$0")/fixture.sh"

panel_fixture
project="$QV_TEST_TMP/empty.vnp2"
{
  small_scene_header | sed 's/^cursor.layer=0$/cursor.layer=12/'
  echo "display.zoom=10000"
} | crlf >"$project"
clip2="$QV_TEST_TMP/clip2.avi"
clip3="$QV_TEST_TMP/clip3.avi"
cp "$clip" "$clip2" && cp "$clip" "$clip3" || fail "could not copy the clip"
unknown="$QV_TEST_TMP/notes.xyz"
echo "nothing reads this" >"$unknown"
note="$QV_TEST_TMP/note.txt"
printf "a line of text" >"$note"

start_editor drop "$project"
wait_main
find_strip
[ "$(shot_pixel "$(strip_x 70)" "$(strip_row 1)")" = "1a1a1a" ] || fail "row 1 is not empty before the drop"

# drop_files ROW FRAME CAPTION FILE...: carries the files from the drag source to the row
# and frame of the strip, checks that a window named CAPTION (the drop tooltip) shows while
# they hover there, and releases them.
drop_files() {
  local target_row=$1 target_frame=$2 caption=$3
  shift 3
  target_x=$(strip_x "$target_frame")
  target_y=$(strip_row "$target_row")
  carry_files 1100 640 "$target_x" "$target_y" "$@"
  sleep 0.2
  xdotool mousemove "$target_x" "$target_y"
  named_window "^$caption\$" 50 >/dev/null || fail "no tooltip \"$caption\" over the strip"
  drop_files_here
}

# wait_log TEXT: waits until the log file holds the text.
wait_log() {
  log_shows 100 "$1" || fail "the log lacks \"$1\""
}

# objects: the saved objects as "layer start first-effect file text" lines, one per object.
objects() {
  python3 - "$project" <<'PY'
import configparser, re, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in sorted((s for s in parser.sections() if re.fullmatch(r"\d+", s)), key=int):
    first = parser[name + ".0"] if parser.has_section(name + ".0") else {}
    print(parser.get(name, "layer"), parser.get(name, "frame").split(",")[0], first.get("effect.name", "-"),
          first.get("ファイル", "-"), "text=" + first.get("テキスト", "<none>"))
PY
}
# bar_at FRAME ROW: whether the last screenshot shows a bar there, neither the scene-end
# shading nor an empty row.
bar_at() {
  bar=$(shot_pixel "$(strip_x "$1")" "$(strip_row "$2")")
  missed="the pixel is $bar"
  [ "$bar" != "1a1a1a" ] && [ "$bar" != "262626" ]
}
# save_until PATTERN: Ctrl+S until the saved objects match the extended regular expression.
save_until() {
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  for _ in $(seq 1 600); do
    objects 2>/dev/null | tr '\n' '|' | grep -qE "$1" && return 0
    sleep 0.1
  done
  fail "the saved objects are $(objects 2>&1 | tr '\n' '|'), not $1"
}

# One clip onto row 1 at frame 60.
drop_files 1 60 "レイヤーに追加" "$clip"
grep -q copied "$drag_log" || fail "the editor did not take the clip: $(cat "$drag_log")"
wait_log "create object [動画ファイル] layer=1 frame=60"
shot_until "no bar on row 1 at frame 70" bar_at 70 1
save_until "^1 60 動画ファイル $clip text=<none>\|$"

# Three clips at once onto row 3 at frame 200: layers 3, 4 and 5.
drop_files 3 200 "レイヤーに追加" "$clip" "$clip2" "$clip3"
grep -q copied "$drag_log" || fail "the editor did not take the three clips: $(cat "$drag_log")"
save_until "^1 60 [^|]*\|3 200 動画ファイル $clip [^|]*\|4 200 動画ファイル $clip2 [^|]*\|5 200 動画ファイル $clip3 [^|]*\|$"

# A list whose second file nothing takes: the first is made, the rest is not.
drop_files 7 300 "レイヤーに追加" "$clip" "$unknown" "$clip2"
wait_log "このファイルには対応していません"
# The message comes as a box beside the main window.
wait_box
"$xwindow" close "$box_window"
wait_log "create object [動画ファイル] layer=7 frame=300"
grep -qF "layer=8 frame=300" "$data"/Log/*.log && fail "a file after the unknown one was handled"
save_until "^([^|]*\|){4}7 300 動画ファイル $clip [^|]*\|$"

# A text file: its handle's caption while hovering, then a text object holding the file's text.
drop_files 9 400 "テキストオブジェクト" "$note"
wait_log "create object [テキスト] layer=9 frame=400"
shot_until "no bar on row 9 at frame 410" bar_at 410 9
save_until "^([^|]*\|){4}7 300 動画ファイル $clip [^|]*\|9 400 テキスト - text=a line of text\|$"
# The drop is one undo step; undone, the project saves as before it.
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_until "^([^|]*\|){4}7 300 動画ファイル $clip [^|]*\|$"

close_editor
echo "ok"
