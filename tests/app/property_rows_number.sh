#!/bin/sh
# Number rows of the property panel in a real run on the panel fixture, both clips played
# through "映像再生": a value typed into the "X" row is saved and moves the preview's picture,
# and one Ctrl+Z takes it back; the row's name opens the movement menu, whose "直線移動" and
# "加速" are saved and undone one step each; a drag of the "透明度" slider with both clips
# selected changes both alike, undone in one step. Saves with Ctrl+S, read by configparser.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

panel_fixture
python3 - "$panel_project" <<'PY' || fail "could not switch the clips to video playback"
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8", newline="").read()
text = text.replace("effect.name=標準描画", "effect.name=映像再生")
open(path, "w", encoding="utf-8", newline="").write(text)
PY
preview_property_store
export SDL_AUDIODRIVER=dummy
start_editor property_rows "$panel_project"
wait_main

shot="$QV_TEST_TMP/main_shot.png"
# The preview's picture area of the last screenshot.
preview_crop() {
  convert "$shot" -crop 500x360+295+30 +repage "$1" || fail "convert could not crop the preview"
}
save() {
  xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
}
undo() {
  xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
}
# saved SECTION KEY VALUE: waits until the project saved last holds the value.
saved() {
  wait_until "the saved project's [$1] $2 is not $3" prints "$3" project_value "$panel_project" "$1" "$2"
}
logged() {
  log_shows 600 "$1" || fail "no log line \"$1\""
}

# The clip on layer 0 (the timeline's first row) takes the panel.
clip_row=486
hidden_clip_row=546
xdotool mousemove --window "$main_window" 380 "$clip_row" click 1 || fail "xdotool could not click the clip"
main_shot
# The panel's rows: "X", "Y", ...; "透明度" is the twelfth.
x_row=$(row_y 0)
opacity_row=$(row_y 11)
value_x=1142
# A name button where the "X" row stands, unlike the blank area below the block; a busy
# machine fills the panel a while after the click.
rows_shown() { [ "$(shot_pixel 1000 "$x_row")" != "$(shot_pixel 1000 600)" ]; }
shot_until "the panel shows no rows" rows_shown
preview_crop "$QV_TEST_TMP/before.png"

# A click on the value opens its entry; 120 and Return store it. The pointer rests on the
# value first, so that only the entry changes the cell.
xdotool mousemove --window "$main_window" "$value_x" "$x_row" || fail "xdotool could not point at X"
main_shot
cell=$(shot_pixel "$value_x" "$x_row")
xdotool click 1 || fail "xdotool could not click X"
entry_open() { [ "$(shot_pixel "$value_x" "$x_row")" != "$cell" ]; }
shot_until "no entry opened on the value of X" entry_open
xdotool type --window "$main_window" 120 || fail "xdotool could not type"
xdotool key --window "$main_window" Return || fail "xdotool could not press Return"
save
saved 0.1 X 120.00
# The preview draws the new position when its next frame is ready.
preview_moved() {
  preview_crop "$QV_TEST_TMP/after.png"
  moved=$(compare -metric RMSE "$QV_TEST_TMP/before.png" "$QV_TEST_TMP/after.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  missed="RMSE $moved"
  awk -v e="$moved" 'BEGIN { exit !(e > 0.05) }'
}
shot_until "the preview did not change with X" preview_moved
undo
save
saved 0.1 X 0.00

# The movement menu: the movement list first; "直線移動" is its second entry.
menu_at 1 "$name_x" "$x_row" Down Down Return
logged "set move type [直線移動] layer=0 frame=0"
save
# X, Y and Z are one group: three points for the section point at 30, no flags.
saved 0.1 X "0.00,0.00,0.00,直線移動,0"
saved 0.1 Y "0.00,0.00,0.00,直線移動,0"
# Ten movements, then "加速".
menu_at 1 "$name_x" "$x_row" Down Down Down Down Down Down Down Down Down Down Down Return
logged "toggle move flag [1] layer=0 frame=0"
save
saved 0.1 X "0.00,0.00,0.00,直線移動,1"
undo
save
saved 0.1 X "0.00,0.00,0.00,直線移動,0"
undo
save
saved 0.1 X 0.00

# Both clips selected by a Ctrl+click on each: the selection lasts while Ctrl is held, and the
# drag on the "透明度" slider, made meanwhile, changes both. The upper clip first: its tip shows
# just below the pointer, over the lower clip, and the click there must reach the clip.
xdotool keydown ctrl || fail "xdotool could not hold Ctrl"
for row in "$clip_row" "$hidden_clip_row"; do
  xdotool mousemove --window "$main_window" 380 "$row" click 1 || fail "xdotool could not Ctrl+click a clip"
  sleep 0.3
done
xdotool mousemove --window "$main_window" "$value_x" "$opacity_row" mousedown 1 || fail "xdotool could not press the slider"
for dx in $(seq 4 4 80); do
  xdotool mousemove --window "$main_window" $((value_x + dx)) "$opacity_row"
  sleep 0.02
done
xdotool mouseup 1 || fail "xdotool could not release the slider"
xdotool keyup ctrl || fail "xdotool could not let Ctrl go"
sleep 0.5
save
for _ in $(seq 1 600); do
  first=$(project_value "$panel_project" 0.1 透明度 2>/dev/null)
  [ -n "$first" ] && [ "$first" != "0.00" ] && break
  sleep 0.1
done
second=$(project_value "$panel_project" 2.1 透明度)
[ "$first" != "0.00" ] || fail "the drag left 透明度 at 0.00"
[ "$first" = "$second" ] || fail "the clips' 透明度 differ: $first and $second"
undo
save
saved 0.1 透明度 0.00
saved 2.1 透明度 0.00

close_editor property_rows
