#!/bin/sh
# The file inputs' rows in the property panel of a real run on the property fixture: the
# "再生位置" name opens the movement menu with "再生範囲", which can be chosen back after
# "直線移動"; a clip that ffmpeg wrote as raw yuyv422 in AVI gets "YUVの設定" on its file row,
# whose "YUVレンジ" → "Full" is saved and undone in one step, while a raw 32-bit clip has no
# such button; resting on the file row of a script filter's "--file" item shows its path as a tip.
# Saves with Ctrl+S, read by configparser.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

# One slider per number and no group labels: the rows stand one row height apart.
property_fixture "[Setting]" "VisibleSubGroupLabel=0" "SectionViewMode=0"
yuyv="$QV_TEST_TMP/yuyv.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30" -frames:v 90 -c:v rawvideo -pix_fmt yuyv422 \
  "$yuyv" || fail "ffmpeg could not make the yuyv422 clip"
rgb="$QV_TEST_TMP/rgb.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=30" -frames:v 90 -c:v rawvideo -pix_fmt bgra \
  "$rgb" || fail "ffmpeg could not make the 32-bit clip"
picked="$QV_TEST_TMP/picked.txt"
echo picked >"$picked"
# The clip of layer 0 plays the 32-bit clip and runs a script filter whose "--file" item holds
# a path; the clip of hidden layer 2 plays the yuyv422 clip.
mkdir -p "$data/Script"
printf '%s\n' "@Pick" "--file@f:Pick" "local path = f" | crlf >"$data/Script/@fx.anm2"
printf '%s\n' "[@fx.anm2]" "trust=1" | crlf >"$data/module.ini"
python3 - "$panel_project" "$picked" <<'PY' || fail "could not edit the project"
import sys
path, picked = sys.argv[1:]
text = open(path, encoding="utf-8", newline="").read()
for section, name in (("[0.0]", "rgb.avi"), ("[2.0]", "yuyv.avi")):
    head, _, rest = text.partition(section)
    text = head + section + rest.replace("clip.avi", name, 1)
text = text.replace("[0.1]\r\neffect.name=標準描画", "[0.1]\r\neffect.name=Pick@fx\r\nPick=" + picked +
                    "\r\n[0.2]\r\neffect.name=標準描画", 1)
open(path, "w", encoding="utf-8", newline="").write(text)
PY
start_editor input_rows "$panel_project"
wait_main
find_strip

# The rows: the thirteen of "標準描画", then the input's "再生位置", "再生速度", "ファイル".
panel_rows
position_row=$((first_row + 13 * row_height))
file_row=$((first_row + 15 * row_height))
# The panel's name buttons (its left edge lies at 855 in the fixture's layout) and the right end
# of its value area.
name_x=900
button_x=1205

show_clip() {
  xdotool mousemove --window "$main_window" "$(strip_x 45)" "$(strip_row "$1")" click 1 || fail "xdotool could not click the clip"
  # Away from the strip, whose tip would cover nothing of the panel then.
  xdotool mousemove --window "$main_window" 300 700
  sleep 0.5
}
saved_movement() {
  project_value "$panel_project" 0.0 再生位置 | awk -F, '{ print $(NF - 1) }'
}

show_clip 0
save_and_wait_for 再生範囲 saved_movement
# The movement list: "移動無し", "再生範囲", "直線移動", ...
menu_at 1 "$name_x" "$position_row" Down Down Down Return
save_and_wait_for 直線移動 saved_movement
menu_at 1 "$name_x" "$position_row" Down Down Return
save_and_wait_for 再生範囲 saved_movement

# The script filter's block follows: its header strip, then its one row.
script_row=$((first_row + 17 * row_height + item_height + 4))
xdotool mousemove --window "$main_window" 1000 "$script_row" || fail "xdotool could not rest on the script's row"
named_window "^$picked\$" 50 >/dev/null || fail "no tooltip \"$picked\" over the script's file row"

main_shot
cp "$QV_TEST_TMP/main_shot.png" "$QV_TEST_TMP/rgb.png"
show_clip 2
main_shot
[ "$(shot_pixel "$button_x" "$file_row")" != "$(picture_search "$QV_TEST_TMP/rgb.png" \
  'print(rgb(int(sys.argv[1]), int(sys.argv[2])))' "$button_x" "$file_row")" ] ||
  fail "the yuyv422 clip's file row looks as the 32-bit clip's"
# "YUV色空間", then "YUVレンジ" opened, "Limited", then "Full".
menu_at 1 "$button_x" "$file_row" Down Down Right Down Return
save_and_wait_for ",1" project_value "$panel_project" 2.0 YUV
xdotool key --window "$main_window" ctrl+z || fail "xdotool could not press Ctrl+Z"
save_and_wait_for "" project_value "$panel_project" 2.0 YUV

close_editor input_rows
echo "ok"
