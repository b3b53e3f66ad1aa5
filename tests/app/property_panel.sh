#!/bin/sh
# The property panel in a real run on the panel fixture: a click on the clip's bar shows its
# blocks with the header toggles where their placement puts them; the clipping toggle saves
# clipping=1 and camera=0 and logs its line; a filter block dragged above the one before it
# saves the two swapped, and one Ctrl+Z restores them; a block copied through its menu is
# pasted through the panel's menu.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
# The panel on the left, the timeline beside it; the clip gets two filters.
python3 - "$store" "$panel_project" <<'PY'
import sys
store, project = sys.argv[1], sys.argv[2]
lines = open(store, encoding="utf-8").read().replace("\r\n", "\n").split("\n")
values = {"Window.edit": {"left": "0.4", "top": "0", "right": "1", "bottom": "1", "area": "4", "hide": "0"},
          "Window.setting": {"left": "0", "top": "0", "right": "0.4", "bottom": "1", "area": "4", "hide": "0"}}
out, section = [], None
for line in lines:
    if line.startswith("["):
        section = line[1:-1]
        out.append(line)
        if section in values:
            out.extend(f"{k}={v}" for k, v in values[section].items())
        continue
    if section not in values:
        out.append(line)
open(store, "w", encoding="utf-8").write("\r\n".join(out))
text = open(project, encoding="utf-8").read().replace("\r\n", "\n")
text = text.replace("[0.1]\neffect.name=標準描画\n",
                    "[0.1]\neffect.name=標準描画\n[0.2]\neffect.name=ぼかし\n[0.3]\neffect.name=透明度\n", 1)
open(project, "w", encoding="utf-8").write(text.replace("\n", "\r\n"))
PY

start_editor property_panel "$panel_project"
wait_main
shot="$QV_TEST_TMP/main_shot.png"
# The box "x0 y0 x1 y1" of the pixels within 24 of the colour rrggbb inside x 0-639, y 0-199.
box_of() {
  picture_search "$shot" '
want = [int(sys.argv[1][i:i + 2], 16) for i in (0, 2, 4)]
xs, ys = [], []
for y in range(min(200, height)):
    for x in range(min(640, width)):
        at = (y * width + x) * 3
        if all(abs(pixels[at + i] - want[i]) <= 24 for i in range(3)):
            xs.append(x)
            ys.append(y)
print(f"{min(xs)} {min(ys)} {max(xs)} {max(ys)}" if xs else "none")
' "$1"
}
# clip_value [EFFECT] KEY: a value of the saved clip's section, or of its effect section EFFECT.
clip_value() {
  python3 - "$panel_project" "$@" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
found = [s for s in parser.sections() if parser.get(s, "frame", fallback="") == "0,30,89"
         and parser.get(s, "layer", fallback="") == "0"]
section = found[0] + ("." + sys.argv[2] if len(sys.argv) > 3 else "") if found else ""
print(parser.get(section, sys.argv[-1], fallback="none") if found else "no clip")
PY
}
save() {
  rm -f "$panel_project"
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
  wait_until "the project was not saved" saved_clip
}
saved_clip() {
  [ -s "$panel_project" ] && [ "$(clip_value layer)" = "0" ]
}
filters() {
  echo "$(clip_effect_name 2) $(clip_effect_name 3)"
}
clip_effect_name() {
  clip_value "$1" effect.name
}

# The timeline's strip starts at its frame cursor line ("FrameCursor") in an empty row.
strip_painted() {
  set -- $(find_colour "$shot" e04040 520 400 901 401)
  missed="no timeline on the screen"
  [ $# -eq 2 ] && strip_left=$1
}
shot_until "the timeline was not painted" strip_painted
# Layer 0's bar: the clip over frames 0-89 at one pixel per frame, in the first row.
xdotool mousemove --window "$main_window" $((strip_left + 45)) 70 click 1 || fail "xdotool could not click the bar"
# Away from the timeline, whose tooltip would cover nothing of the panel then.
xdotool mousemove --window "$main_window" 300 700
# The panel fills with the clip's blocks a while after the click.
camera_shown() {
  camera=$(box_of 40c040)
  missed="no camera toggle in the block header"
  [ "$camera" != "none" ]
}
shot_until "the clip's blocks were not shown" camera_shown
cp "$shot" "$QV_TEST_TMP/header.png"

# The camera toggle (green, on) is the seventh button from the right, the clipping toggle the
# fifth, the enable check the first: c = 22 pixels apart ("SettingItemHeight").
set -- $camera
camera_x=$((($1 + $3) / 2))
camera_y=$((($2 + $4) / 2))
[ $(($3 - $1)) -le 16 ] || fail "the camera toggle is $(($3 - $1 + 1)) pixels wide"
c=22
# The enable check: a framed button whose tick ("Text") shows it on.
enable_x=$((camera_x + 6 * c))
ticked=0
points=""
for dx in -4 -2 0 2 4; do
  for dy in -3 0 3; do
    points="$points $((enable_x + dx)) $((camera_y + dy))"
  done
done
# shellcheck disable=SC2086
for p in $(shot_pixels $points); do
  [ "$(printf '%d' "0x$(echo "$p" | cut -c1-2)")" -gt 160 ] && ticked=$((ticked + 1))
done
[ "$ticked" -gt 0 ] || fail "no ticked enable check at $enable_x,$camera_y"
# Nothing is placed right of the enable check.
[ "$(box_of 40c040 | cut -d' ' -f3)" -lt "$enable_x" ] || fail "a camera picture right of the enable check"

# The clipping toggle switched on: camera off, clipping on, both saved, one log line.
clipping_x=$((camera_x + 2 * c))
xdotool mousemove --window "$main_window" "$clipping_x" "$camera_y" click 1 || fail "xdotool could not click the toggle"
xdotool mousemove --window "$main_window" 300 700
camera_off() {
  missed="it still shows on"
  [ "$(box_of 40c040)" = "none" ]
}
shot_until "the camera toggle did not go off" camera_off
log_shows 600 "set enable clipping layer=0 frame=0 enable=1" || fail "no clipping log line"
save
[ "$(clip_value clipping)" = "1" ] || fail "saved clipping=$(clip_value clipping)"
[ "$(clip_value camera)" = "0" ] || fail "saved camera=$(clip_value camera)"
[ "$(filters)" = "ぼかし 透明度" ] || fail "the filters start as $(filters)"

# Every block folded by its fold icon, from the top: each is then its header strip alone.
block_top=$((camera_y - 14))
header_y=$((block_top + 13))
main_shot
# The panel's left edge: right of its border ("WindowBorder", darker than any pixel of the
# header) on the header row, left of the camera; the fold icon is the header's first square.
left=$(convert "$shot" -crop "${camera_x}x1+0+${header_y}" +repage txt:- |
  sed -n 's/^\([0-9]*\),0:.*#101010.*/\1/p' | tail -n1)
fold_x=""
[ -n "$left" ] && fold_x=$((left + 1 + c / 2))
[ -n "$fold_x" ] || fail "no fold icon on the header row"
strip=$((c + 4))
for k in 0 1 2; do
  xdotool mousemove --window "$main_window" "$fold_x" $((header_y + k * strip)) click 1 || fail "xdotool could not fold"
  sleep 0.3
done

# The third block (透明度) dragged by its header above the second (ぼかし).
grab_x=$((fold_x + 60))
xdotool mousemove --window "$main_window" "$grab_x" $((header_y + 2 * strip)) mousedown 1 || fail "xdotool could not press the block"
for y in $(seq $((header_y + 2 * strip)) -4 $((header_y + strip - 8))); do
  xdotool mousemove --window "$main_window" "$grab_x" "$y"
  sleep 0.05
done
xdotool mouseup 1 || fail "xdotool could not release the block"
sleep 0.5
save
[ "$(filters)" = "透明度 ぼかし" ] || fail "after the drag the filters are $(filters)"
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
sleep 0.5
save
[ "$(filters)" = "ぼかし 透明度" ] || fail "after one undo the filters are $(filters)"
[ "$(clip_value clipping)" = "1" ] || fail "the undo of the drag reached the clipping toggle"

# "コピー" of the ぼかし block's menu, then "貼り付け" of the panel's own menu below the blocks:
# the copy goes last.
menu_at 3 "$grab_x" $((header_y + strip)) Down Down Down Down Return
menu_at 3 "$grab_x" 700 Down Down Return
save
[ "$(filters) $(clip_effect_name 4)" = "ぼかし 透明度 ぼかし" ] || fail "after the paste: $(filters) $(clip_effect_name 4)"

close_editor property_panel
