#!/bin/sh
# Alt + left drags over the timeline in real runs on the panel fixture: with
# "AltLeftClickToRightClick=2" an upward drag from the text object's bar (layer 7) scrolls
# the rows as a right drag does, so the bar shows two rows higher and keeps its frames and
# layer; with 0 the same drag is a left press with Alt on the bar, which waits for a double
# click: the rows stay and so does the bar. Saves with Ctrl+S, read by configparser.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

# drag_with_alt MODE: a run with that mode, the drag made and saved; leaves the run open.
drag_with_alt() {
  panel_fixture "[Edit]" "AltLeftClickToRightClick=$1"
  # A text object far down gives the rows room to scroll: the strip scrolls no further than
  # half a view past the last used layer.
  printf '%s\n' "[4]" "layer=60" "frame=0,9" "[4.0]" "effect.name=テキスト" "[4.1]" "effect.name=標準描画" |
    crlf >>"$panel_project"
  start_editor "alt$1" "$panel_project"
  wait_main
  find_strip
  bar=$(shot_pixel "$(strip_x 85)" "$(strip_row 7)")
  x=$(strip_x 60)
  y=$(strip_row 7)
  xdotool mousemove --window "$main_window" "$x" "$y" keydown alt mousedown 1 || fail "xdotool could not press"
  for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$main_window" $((x + step * 4)) $((y - step * 10))
    sleep 0.05
  done
  xdotool mouseup 1 keyup alt || fail "xdotool could not release"
  sleep 0.5
  xdotool key --window "$main_window" Escape
}
saved_text_object() {
  printf '%s %s %s\n' "$(project_value "$panel_project" 3 layer)" "$(project_value "$panel_project" 3 frame)" \
    "$(project_value "$panel_project" scene.0 display.layer 2>/dev/null || echo 0)"
}

drag_with_alt 2
save_and_wait_for "7 0,89 2" saved_text_object
xdotool mousemove --window "$main_window" "$(strip_x 200)" "$(strip_row 9)"
main_shot
[ "$(shot_pixel "$(strip_x 85)" "$(strip_row 5)")" = "$bar" ] || fail "the bar did not scroll up two rows"
[ "$(shot_pixel "$(strip_x 85)" "$(strip_row 7)")" != "$bar" ] || fail "the bar still shows in its row"
close_editor alt2

drag_with_alt 0
save_and_wait_for "7 0,89 0" saved_text_object
xdotool mousemove --window "$main_window" "$(strip_x 200)" "$(strip_row 9)"
main_shot
[ "$(shot_pixel "$(strip_x 85)" "$(strip_row 7)")" = "$bar" ] || fail "mode 0 moved the bar's row"
close_editor alt0
echo "ok"
