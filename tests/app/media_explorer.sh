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
