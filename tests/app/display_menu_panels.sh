#!/bin/sh
# Tool panels shown from the Display menu of a real run, in the default layout of a 1280 x 720
# window over a grey 1920 x 1080 picture: "ヒストグラム", whose place in the layout would take the
# timeline's height, opens in a window of its own with the picture's grey counted at once (one
# white column at value 128); "色設定", whose place would take rows of the property panel, opens
# in a window of its own on the screen. The timeline keeps its look throughout.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

convert -size 1920x1080 xc:'#808080' "$QV_TEST_TMP/g.png" || fail "convert could not write the picture"
project="$QV_TEST_TMP/grey.vnp2"
{
  scene_header 1920 1080
  next_object=0
  image_object 0 "$QV_TEST_TMP/g.png"
} | crlf >"$project"
write_window_store
start_editor display_panels "$project"
wait_main
wait_watched

shot="$QV_TEST_TMP/main_shot.png"
# The timeline of the default layout: the bottom band between the side columns.
timeline_box=700x150+300+520
timeline_crop() {
  convert "$shot" -crop "$timeline_box" +repage "$1" || fail "convert could not crop the timeline"
}
same_timeline() {
  timeline_crop "$QV_TEST_TMP/timeline.png"
  missed="$(compare -metric AE "$QV_TEST_TMP/timeline.png" "$QV_TEST_TMP/timeline_before.png" null: 2>&1) pixels differ"
  [ "$(compare -metric AE "$QV_TEST_TMP/timeline.png" "$QV_TEST_TMP/timeline_before.png" null: 2>&1)" = "0" ]
}

sleep 2
main_shot
timeline_crop "$QV_TEST_TMP/timeline_before.png"

# "ヒストグラム" is the eleventh panel: the timeline, the property panel, the preview, the scene
# preview, the colour, time, text and layer panels, the scene and object lists, then it.
show_panel 11
histogram=$(named_window '^ヒストグラム$') || fail "the histogram did not open in a window of its own"
eval "$(xdotool getwindowgeometry --shell "$histogram")"
[ "$WIDTH" -gt "$HEIGHT" ] || fail "the histogram's window is ${WIDTH}x$HEIGHT, not its default band"
# The luminance strip, the top quarter below the title: one white run, its middle at value 128
# of the strip's inner box (the colour (48, 48, 48) and its grid lines).
white_column() {
  import -window "$histogram" "$QV_TEST_TMP/histogram.png" 2>/dev/null || return 1
  set -- $(picture_search "$QV_TEST_TMP/histogram.png" '
grid = ("303030", "404040", "505050", "ffffff")
for y in range(height // 4, 20, -1):
    white = [x for x in range(width) if rgb(x, y) == "ffffff"]
    if not white:
        continue
    left, right = white[0], white[-1]
    while left > 0 and rgb(left - 1, y) in grid:
        left -= 1
    while right + 1 < width and rgb(right + 1, y) in grid:
        right += 1
    if right - left > 200:
        runs = sum(1 for x in white if rgb(x - 1, y) != "ffffff")
        print(runs, int(((white[0] + white[-1]) / 2 - left) * 256 / (right + 1 - left)))
        sys.exit(0)
')
  [ $# -eq 2 ] || { missed="no white column"; return 1; }
  column_runs=$1
  column_value=$2
}
wait_until "the histogram shows no column for the frame on show" white_column
[ "$column_runs" -eq 1 ] || fail "the luminance strip has $column_runs white columns"
[ "$column_value" -eq 128 ] || fail "the white column stands at $column_value"
# Moved up over the preview (clear of the menu bar), its window leaves the timeline in view,
# which the screenshot of the main window then shows.
xdotool windowmove "$histogram" 0 100 || fail "xdotool could not move the histogram's window"
shot_until "the histogram changed the timeline" same_timeline

# "色設定", the fifth, would take rows of the property panel in the right column: it opens in a
# window of its own, its colour wheel on the screen, clear of the timeline.
show_panel 5
colour=$(named_window '^色設定$') || fail "the colour panel did not open in a window of its own"
colour_shown() {
  import -window "$colour" "$QV_TEST_TMP/colour.png" 2>/dev/null || return 1
  missed="no colour wheel in its window"
  [ -n "$(find_colour "$QV_TEST_TMP/colour.png" ff0000 0 0 2000 2000)" ]
}
wait_until "the colour panel's window shows no wheel" colour_shown
eval "$(xdotool getwindowgeometry --shell "$colour")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] ||
  fail "the colour panel's window lies at ${X},${Y} ${WIDTH}x$HEIGHT, off the screen"
same_timeline || fail "the colour panel changed the timeline: $missed"

close_editor display_panels
exit 0
