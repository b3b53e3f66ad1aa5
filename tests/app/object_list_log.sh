#!/bin/sh
# The object list and the log panel in real runs. On the panel fixture with "オブジェクトリスト"
# docked right of the timeline, the cursor at frame 0: its rows are the objects of layers 0, 1, 2
# and 7; switching off "音声系のオブジェクトを表示する" takes the tone's row out, so the second row
# is then the clip of layer 2; a click on a row makes its object the focus, which the saved
# project marks. The key stays 0 in the store after the run. With "MaxViewLine=1000", "ログをコピー"
# of the log panel puts the whole log on the clipboard: the start line first, oldest first,
# every line ended by CRLF, the lines of the log file up to the copy.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

style="$(dirname "$program")/style.conf"
title_height=$(sed -n 's/^TitleHeaderHeight=\([0-9]*\).*/\1/p' "$style" | head -n1)
item_height=$(sed -n 's/^ListItemHeight=\([0-9]*\).*/\1/p' "$style" | head -n1)
[ -n "$title_height" ] && [ -n "$item_height" ] || fail "no header or row height in the style"

panel_fixture_edit_right=0.6
panel_fixture_shown=object.list
panel_fixture "[Window.object.list]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
unset panel_fixture_edit_right panel_fixture_shown

start_editor object_list "$panel_project"
wait_main
find_strip
# The list's rows below the menu bar (22) and the panel's title header, in the panel's middle.
list_x=1024
row_y() { echo $((22 + title_height + 2 + $1 * (item_height + 2) + item_height / 2)); }

# Both focus marks of the saved project, "object:focus" words.
focus_marks() {
  python3 - "$panel_project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(" ".join(name for name in parser.sections() if parser.get(name, "focus", fallback="") == "1"))
PY
}

# The tone is listed: the second row is layer 1's object.
xdotool mousemove --window "$main_window" "$list_x" "$(row_y 1)" click 1 || fail "xdotool could not click row 1"
save_and_wait_for "1" focus_marks
xdotool mousemove --window "$main_window" "$list_x" "$(row_y 0)" click 1 || fail "xdotool could not click row 0"
save_and_wait_for "0" focus_marks
# Ctrl+click on the selected row empties the selection, so that the panel menu is "貼り付け"
# (greyed, passed by the keys), the options and the window entries; the options' fifth entry is
# the audio filter.
xdotool mousemove --window "$main_window" "$list_x" "$(row_y 0)" keydown ctrl click 1 keyup ctrl ||
  fail "xdotool could not Ctrl+click row 0"
sleep 0.5
menu_at 3 "$list_x" "$(row_y 8)" Down Right Down Down Down Down Return
# Now layers 0, 2 and 7: the second row is the clip of layer 2.
xdotool mousemove --window "$main_window" "$list_x" "$(row_y 1)" click 1 || fail "xdotool could not click row 1"
save_and_wait_for "2" focus_marks
close_editor object_list
[ "$(store_value Window.object.list DisplayAudioObject)" = "0" ] ||
  fail "DisplayAudioObject is '$(store_value Window.object.list DisplayAudioObject)' after the run"

# The log panel over the lower half.
rm -rf "$data/Log"
set -- "[Window]" "x=0" "y=0" "w=1280" "h=800" "[Logger]" "FileLogLevel=2" "MaxViewLine=1000" \
  "[Window.log]" "left=0" "top=0.5" "right=1" "bottom=1" "area=3" "hide=0"
for panel in edit preview scene.preview setting setting.color setting.text setting.time layer.setting \
  explorer:1 scene.list object.list system.info graph.histogram; do
  set -- "$@" "[Window.$panel]" "hide=1"
done
write_store "$@"
start_editor log_copy "$panel_project"
wait_main
sleep 1
menu_at 3 640 600 Down Return
clip_text="$QV_TEST_TMP/log_clip.txt"
got_clip() {
  xclip -selection clipboard -o >"$clip_text" 2>/dev/null && [ -s "$clip_text" ]
}
wait_until "the clipboard holds no text" got_clip
check=$(python3 - "$clip_text" "$data"/Log/*.log <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
if not text.endswith("\r\n"):
    sys.exit("the text does not end with CRLF")
lines = text[:-2].split("\r\n")
if any("\n" in line or "\r" in line for line in lines):
    sys.exit("a line is not ended by CRLF")
if not re.match(r"\[\d\d/\d\d \d\d:\d\d:\d\d\] \[INFO\] \[wWinMain\] Application Start: ", lines[0]):
    sys.exit("the first line is not the start line: " + lines[0])
logged = []
for path in sys.argv[2:]:
    logged += open(path, encoding="utf-8").read().splitlines()
logged = [re.sub(r"<lambda.+?>::operator \(\)", "<lambda>", line) for line in logged if line]
if logged[:len(lines)] != lines:
    sys.exit("the lines differ from the log file's: %r" % [pair for pair in zip(lines, logged) if pair[0] != pair[1]][:2])
print(len(lines))
PY
) || fail "the copied log: $check"
close_editor log_copy
echo "ok: the object list; $check log lines copied"
