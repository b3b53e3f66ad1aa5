#!/bin/sh
# The main preview's context menu and file drops in a real run, beside the timeline: the two
# clipboard items give an image with and without alpha as other programs read it; an option
# switch chosen with the keyboard lands in the user settings store at the end; a clip carried
# from another program onto the picture shows "レイヤーに追加" and becomes an object at the
# frame cursor on the first free layer from the first visible one; a project file dropped on a
# modified project asks first (closed, nothing opens) and, once saved, opens at once.
set -u
program=$1
xwindow=$2
drag_source=$3
. "$(dirname "$0")/fixture.sh"

panel_fixture_edit_right=0.6
panel_fixture_shown=preview
panel_fixture "[Window.preview]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0" \
  "[Edit]" "AnchorObjectMoveSnap=0"
unset panel_fixture_edit_right panel_fixture_shown
export SDL_AUDIODRIVER=dummy

other="$QV_TEST_TMP/other.vnp2"
cp "$panel_project" "$other" || fail "could not copy the project"
start_editor preview_menu_drop "$panel_project"
wait_main
find_strip

# The picture's middle, in window and in screen pixels.
eval "$(xdotool getwindowgeometry --shell "$main_window")"
picture_x=$((WIDTH * 8 / 10))
picture_y=$((HEIGHT * 4 / 10))
screen_x=$((X + picture_x))
screen_y=$((Y + picture_y))

# preview_menu KEYS...: a Ctrl+right click on the picture (Ctrl picks no handle and keeps the
# selection: nothing is selected, so the menu starts with a grey "貼り付け"), then the keys.
preview_menu() {
  _before=$(visible_windows)
  xdotool mousemove --window "$main_window" "$picture_x" "$picture_y" keydown ctrl click 3 keyup ctrl ||
    fail "xdotool could not right-click the preview"
  new_window "$_before" >/dev/null || fail "no context menu on the preview"
  sleep 0.3
  xdotool key --delay 100 "$@" || fail "xdotool could not press $*"
  sleep 0.3
}

# channels_of KEYS...: the clipboard PNG after choosing the item, as identify names its channels.
channels_of() {
  _png="$QV_TEST_TMP/clipboard.png"
  printf 'none' | xclip -selection clipboard -t text/plain -i
  preview_menu "$@"
  for _ in $(seq 1 600); do
    # Until the editor owns the clipboard, the text's owner may answer with the text.
    xclip -selection clipboard -t image/png -o >"$_png" 2>/dev/null && identify "$_png" >/dev/null 2>&1 && break
    sleep 0.1
  done
  identify "$_png" >/dev/null 2>&1 || fail "no image on the clipboard after $*"
  identify -format '%[channels]' "$_png"
}

# The grey paste and the separator are passed over: Down reaches the first copy item.
got=$(channels_of Down Return)
[ "$got" = "srgb" ] || fail "the plain copy has channels '$got', not srgb"
got=$(channels_of Down Down Return)
[ "$got" = "srgba" ] || fail "the copy with alpha has channels '$got', not srgba"

# オプション: twelve entries down from the first copy item; its eighth entry is the snap switch.
preview_menu Down Down Down Down Down Down Down Down Down Down Down Down Right Down Down Down Down Down Down Return

# The cursor to frame 10 by a click on the ruler, then the clip carried onto the picture.
xdotool mousemove --window "$main_window" "$(strip_x 10)" $((strip_top - 14)) click 1 sleep 0.3 ||
  fail "xdotool could not click the ruler"
# drop_on_picture CAPTION FILE: carries the file onto the picture, checks that a window named
# CAPTION (the drop tooltip) shows while it hovers there, and releases it.
drop_on_picture() {
  carry_files 100 560 "$screen_x" "$screen_y" "$2"
  sleep 0.2
  xdotool mousemove "$screen_x" "$screen_y"
  named_window "^$1\$" 50 >/dev/null || fail "no tooltip \"$1\" over the preview"
  drop_files_here
  grep -q copied "$drag_log" || fail "the editor did not take $2: $(cat "$drag_log")"
}
drop_on_picture "レイヤーに追加" "$clip"
log_shows 300 "create object [動画ファイル] layer=3 frame=10" || fail "no object made on layer 3 at frame 10"

# objects: the saved objects as "layer start first-effect" lines.
objects() {
  python3 - "$panel_project" <<'PY'
import configparser, re, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in sorted((s for s in parser.sections() if re.fullmatch(r"\d+", s)), key=int):
    first = parser[name + ".0"] if parser.has_section(name + ".0") else {}
    print(parser.get(name, "layer"), parser.get(name, "frame").split(",")[0], first.get("effect.name", "-"))
PY
}
has_new_object() {
  objects 2>/dev/null | grep -qx "3 10 動画ファイル" || { missed="the objects are $(objects 2>&1 | tr '\n' '|')"; return 1; }
}
xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
wait_until "the saved project lacks the dropped clip on layer 3 at frame 10" has_new_object

# A second clip finds layer 3 taken now and modifies the project: a dropped project asks first;
# the question closed, the open project stays.
drop_on_picture "レイヤーに追加" "$clip"
log_shows 300 "create object [動画ファイル] layer=4 frame=10" || fail "no second object on layer 4 at frame 10"
drop_on_picture "プロジェクトを開く" "$other"
wait_box
"$xwindow" close "$box_window"
wait_gone "$box_window"
sleep 1
grep -qF "load project file : $other" "$data"/Log/*.log && fail "the project opened although the question was closed"
# Saved, it opens at once.
xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
sleep 1
drop_on_picture "プロジェクトを開く" "$other"
log_shows 300 "load project file : $other" || fail "the dropped project did not open"

close_editor
[ "$(store_value Edit AnchorObjectMoveSnap)" = "1" ] ||
  fail "AnchorObjectMoveSnap is $(store_value Edit AnchorObjectMoveSnap) after the switch, not 1"
echo "ok"
