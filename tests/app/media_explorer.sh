#!/bin/sh
# The media explorer of a real run, docked left of the timeline and showing a folder named
# clips.2024: "ブックマークに追加" from its panel menu, with the proposed name accepted, leaves
# after exit an explorer.ini of CR LF lines that Python's configparser reads as [bookmark.0]
# with the name "clips" and the folder.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

media="$QV_TEST_TMP/clips.2024"
mkdir -p "$media"
panel_fixture_shown=explorer:1
panel_fixture "[Window.explorer:1]" "left=0" "top=0" "right=0.35" "bottom=1" "area=0" "hide=0" \
  "FolderPath=$media" "FolderViewMode=4"
unset panel_fixture_shown
header=$(sed -n 's/^ExplorerHeaderHeight=\([0-9]*\).*/\1/p' "$(dirname "$program")/style.conf" | head -n1)
[ -n "$header" ] || fail "no explorer header height in the style"

cp "$clip" "$media/dropped.avi" || fail "could not copy the clip"

start_editor media_explorer "$panel_project"
wait_main
find_strip
echo "strip at $strip_left,$strip_top; header $header"

# The panel menu opens on the bar, left of the path box (the client area starts below the
# menu bar, 22 high); its first entry is "ブックマークに追加".
menu_at 3 $((header / 2)) $((22 + header / 2)) Down Return
wait_box
box_name=$(xdotool getwindowname "$box_window")
[ "$box_name" = "ブックマークの追加" ] || fail "the box is \"$box_name\", not the bookmark's"
sleep 0.5
press_return "$box_window"
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --name "ブックマークの追加" >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5

# The file's row, the folder's only entry, lies below the view's column header: the first
# white line under the bar at the view's left edge.
rows_shown() {
  set -- $(picture_search "$1" '
top = int(sys.argv[1])
for y in range(top, min(top + 200, height)):
    if rgb(3, y) == "ffffff":
        print(y)
        sys.exit(0)
' $((22 + header)))
  [ $# -eq 1 ] || { missed="no rows in the explorer's view"; return 1; }
  rows_top=$1
}
shot_until "the explorer shows no rows" rows_shown "$QV_TEST_TMP/main_shot.png"
row_y=$((rows_top + 7))
# The row dragged in small steps onto layer 5 (empty) at frame 40 of the strip, as a hand moves:
# the view starts its drag once the pointer has left the press by a few pixels; the last move
# before the release is one the timeline hears.
target_x=$(strip_x 40)
target_y=$(strip_row 5)
xdotool mousemove --window "$main_window" 40 "$row_y" sleep 0.3 mousedown 1 ||
  fail "xdotool could not press on the explorer's row"
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$main_window" $((40 + step * 4)) "$row_y" sleep 0.1
done
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --window "$main_window" $((64 + (target_x - 64) * step / 10)) \
    $((row_y + (target_y - row_y) * step / 10)) sleep 0.1
done
xdotool mousemove --window "$main_window" $((target_x + 1)) "$target_y" sleep 0.2 \
  mousemove --window "$main_window" "$target_x" "$target_y" sleep 0.2 mouseup 1 ||
  fail "xdotool could not drop the row"

# The layer-5 objects of the saved project as "layer start effect file" lines.
dropped() {
  python3 - "$panel_project" <<'PY'
import configparser, re, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in (s for s in parser.sections() if re.fullmatch(r"\d+", s)):
    if parser.get(name, "layer") == "5":
        first = parser[name + ".0"]
        print(parser.get(name, "layer"), parser.get(name, "frame").split(",")[0], first.get("effect.name"),
              first.get("ファイル"))
PY
}
# A click on the ruler gives the keyboard back to the timeline from the view.
xdotool mousemove --window "$main_window" "$(strip_x 20)" $((strip_top - 14)) click 1 sleep 0.3 ||
  fail "xdotool could not click the ruler"
save_and_wait_for "5 40 動画ファイル $media/dropped.avi" dropped
close_editor media_explorer

ini="$data/explorer.ini"
[ -f "$ini" ] || fail "no $ini after exit"
lines=$(wc -l <"$ini")
crlf_lines=$(grep -c "$(printf '\r')\$" "$ini")
[ "$lines" -eq 3 ] && [ "$crlf_lines" -eq 3 ] || fail "explorer.ini is not three CR LF lines: $(od -c "$ini" | head)"
read_back=$(python3 - "$ini" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in parser.sections():
    print("%s|%s|%s" % (name, parser.get(name, "name"), parser.get(name, "path")))
PY
)
[ "$read_back" = "bookmark.0|clips|$media" ] || fail "configparser reads '$read_back'"
echo "ok"
