#!/bin/sh
# The timeline keeps room for its object strip on a 1920 x 1080 display without a window
# manager, in the default layout. The text object's Ctrl+E ("テキスト編集"), layer 0's header menu
# "レイヤーを設定" and the clock icon of the clip's time-controlled "X" ("時間制御編集") each dock
# beside the timeline only while its object strip stays at least 100 px wide and keeps its
# height (three rows and more); a panel that finds no room opens in a window of its own inside
# the screen, off the timeline. Closing "レイヤー設定" gives the strip back at least the width it
# had before that panel came, and so does the next run. "ヒストグラム", "ログ表示",
# "システム情報" and "シーン再生" from the Display menu open in windows of their own, inside the
# screen, off the timeline and each at a place of its own.
set -u
program=$1
xwindow=$2
fixture_screen=1920x1080x24
. "$(dirname "$0")/fixture.sh"

picture="$QV_TEST_TMP/p.png"
test_picture "$picture"
project="$QV_TEST_TMP/room.vnp2"
line="0.00,100.00,直線移動(時間制御),0"
{
  scene_header 320 240
  echo "display.zoom=10000"
  next_object=0
  numbered_object 0 0,99 "$(effect 画像ファイル "ファイル=$picture")" "$(effect 標準描画 "X=$line")"
  numbered_object 1 0,99 "$(effect テキスト テキスト=abc)" "$(effect 標準描画)"
} | crlf >"$project"
write_store "[Window]" "x=0" "y=0" "w=1920" "h=1080" "[Logger]" "FileLogLevel=2"
shot="$QV_TEST_TMP/main_shot.png"

# strip_found PICTURE: the object strip in the bottom band: the frame cursor ("FrameCursor" at
# frame 0) and, after the scene's end at frame 100 (one pixel a frame), the shading of the
# frames past it ("LayerDisable") up to the strip's right edge in the empty rows; the rows' run
# down the strip, their separators ("LayerSeparator") and the selected row ("LayerSelect")
# included. Sets strip_left, strip_top (the top of the first row), strip_width and strip_height.
strip_found() {
  set -- $(picture_search "$1" '
shade, cursor = "1a1a1a", "e04040"
rows = ("1a1a1a", "505050", "34404e")
best = None
for y in range(height * 6 // 10, height - 40):
    x = 0
    while x < width:
        if rgb(x, y) != shade:
            x += 1
            continue
        start = x
        while x < width and rgb(x, y) == shade:
            x += 1
        left = start - 1
        while left > 0 and rgb(left, y) != cursor:
            left -= 1
        if rgb(left, y) == cursor and (best is None or x - left > best[2]):
            best = (left, y, x - left)
if best is None:
    sys.exit(0)
left, y, length = best
column = left + length - 2
top = y
while top > 0 and rgb(column, top - 1) in rows:
    top -= 1
bottom = y
while bottom + 1 < height and rgb(column, bottom + 1) in rows:
    bottom += 1
print(left, top, length, bottom + 1 - top)
')
  [ $# -eq 4 ] || { missed="no object strip in the bottom band"; return 1; }
  strip_left=$1 strip_top=$2 strip_width=$3 strip_height=$4
}
find_room_strip() {
  shot_until "the timeline shows no object strip" strip_found "$shot"
}
row_y() { echo $((strip_top + $1 * 30 + 15)); }
# roomy WHAT: the strip is at least 100 px wide and three rows high.
roomy() {
  [ "$strip_width" -ge 100 ] || fail "after $1 the object strip is $strip_width px wide"
  [ "$strip_height" -ge 90 ] || fail "after $1 the object strip is $strip_height px high"
}
# strip_changed WIDTH: the strip shown with another width than WIDTH.
strip_changed() {
  strip_found "$1" && [ "$strip_width" -ne "$2" ]
}
# inside_off_timeline WINDOW NAME: the window lies inside the screen and not over the strip.
inside_off_timeline() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] ||
    fail "$2 opens at ${X},${Y} ${WIDTH}x$HEIGHT, not inside the screen"
  [ $((Y + HEIGHT)) -le "$strip_top" ] || [ "$X" -ge $((strip_left + strip_width)) ] ||
    [ $((X + WIDTH)) -le "$strip_left" ] || fail "$2 opens at ${X},${Y} ${WIDTH}x$HEIGHT, over the timeline"
  echo "$X,$Y"
}

start_editor room "$project"
wait_main
wait_watched
find_room_strip
roomy "the start"
full_width=$strip_width

# Ctrl+E on the text object of layer 1.
xdotool mousemove --window "$main_window" $((strip_left + 20)) "$(row_y 1)" click 1 sleep 0.5 \
  key --window "$main_window" ctrl+e || fail "xdotool could not press Ctrl+E on the text object"
shot_until "テキスト編集 did not take its place" strip_changed "$shot" "$full_width"
roomy "テキスト編集"
text_width=$strip_width

# Layer 0's header menu: lock, show, then "レイヤーを設定". The text editor has the keyboard,
# and the first right click only ends its editing.
xdotool mousemove --window "$main_window" $((strip_left - 30)) "$(row_y 0)" click 3 sleep 0.5 ||
  fail "xdotool could not right-click the layer header"
menu_at 3 $((strip_left - 30)) "$(row_y 0)" Down Down Down Return
shot_until "レイヤー設定 did not take its place" strip_changed "$shot" "$text_width"
roomy "レイヤー設定"
layer_width=$strip_width

# The clip's "X" row in the property panel: its name button's clock icon, a row high at the
# right end of the name button. The panel starts in the right column (1539 in a layout one
# separator wider than the client), below the object list (3/7 of the 1039-pixel layout height
# under the 22-pixel menu bar); its header, the block's header strip and the "描画" label row
# come first.
style="$(dirname "$program")/style.conf"
metric() { sed -n "s/^$1=\([0-9]*\).*/\1/p" "$style" | head -n1; }
item=$(metric SettingItemHeight)
xdotool mousemove --window "$main_window" $((strip_left + 20)) "$(row_y 0)" click 1 ||
  fail "xdotool could not click the clip"
sleep 1
icon_x=$((1539 + 4 + $(metric SettingItemHeaderWidth) - item / 2))
icon_y=$((22 + 445 + $(metric SettingHeaderHeight) + item + 4 + item + 2 + (item + 2) / 2))
xdotool mousemove --window "$main_window" "$icon_x" "$icon_y" sleep 0.5 click 1 ||
  fail "xdotool could not click the clock icon"
time=$(named_window '時間制御' 100) || fail "時間制御編集 did not open in a window of its own"
find_room_strip
roomy "時間制御編集"
[ "$strip_width" -eq "$layer_width" ] || fail "時間制御編集 changed the strip from $layer_width to $strip_width px"
inside_off_timeline "$time" 時間制御編集 >/dev/null

# Closing "レイヤー設定" hands its room to the timeline.
show_panel 8
shot_until "closing レイヤー設定 left the strip as it was" strip_changed "$shot" "$layer_width"
roomy "closing レイヤー設定"
[ "$strip_width" -ge "$text_width" ] ||
  fail "closing レイヤー設定 gave the strip $strip_width px, less than its $text_width px before"
closed_width=$strip_width
close_editor room

# The next run shows the same arrangement: the strip as wide, the time panel in its window.
start_editor again "$project"
wait_main
wait_watched
find_room_strip
roomy "a restart"
[ "$strip_width" -eq "$closed_width" ] || fail "after a restart the strip is $strip_width px, not $closed_width"
time=$(named_window '時間制御' 100) || fail "時間制御編集 did not open in its window after a restart"
inside_off_timeline "$time" "時間制御編集 after a restart" >/dev/null

# The Display menu's panels that open in windows of their own.
places=""
# DOWNS, the window's name (the scene preview's is its scene's), the panel.
for entry in "11 ^ヒストグラム$ ヒストグラム" "12 ^ログ表示$ ログ表示" "13 ^システム情報$ システム情報" "4 ^Root$ シーン再生"; do
  set -- $entry
  show_panel "$1"
  window=$(named_window "$2" 100) || fail "$3 did not open in a window of its own"
  shift
  place=$(inside_off_timeline "$window" "$2")
  case " $places " in
    *" $place "*) fail "$2 opens at $place, where another window did" ;;
  esac
  places="$places $place"
done
find_room_strip
[ "$strip_width" -eq "$closed_width" ] || fail "the Display menu's panels changed the strip to $strip_width px"
close_editor again
