#!/bin/sh
# Projects made by someone else whose scripts spend their budget in the program's own calls,
# and names no box could have typed, in real runs. Each project opens, shows the error or the
# bounded result, and the editor ends at the window close:
# - "スクリプト制御" clearing 200 buffers of 16384 x 16384: refused for memory before the first
#   is made, the other object drawn;
# - one running "ぼかし" 100,000 times: the close cancels it;
# - one loading its own layer in a loop: four runs deep at most, ended at its time limit;
# - an endless message handler of xpcall and a finaliser that never ends: cut at the budget;
# - object, layer and scene names of 131,072 characters: shown, cut to 32,767 when read, and
#   Ctrl+S writes the project.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
# The other object alone, 60 to the left of the scene's middle.
other="$QV_TEST_TMP/other.png"
convert -size 320x240 xc:'#3366cc' "$picture" -geometry +68+96 -composite -alpha off "$other" \
  || fail "convert could not make the composite"

# store [LINE...]: the window's place, info lines in the log file, and further lines.
store() {
  write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=2" "$@"
}

# scripted NAME SCRIPT...: a project of one object per script, each under "スクリプト制御",
# and the picture 60 to the left of the middle on the layer after them.
scripted() {
  _name=$1
  shift
  _layer=0
  {
    small_scene_header
    for _script in "$@"; do
      image_object "$_layer" "$picture" "$(script_filter "$_script")"
      _layer=$((_layer + 1))
    done
    image_object -x -60.00 "$_layer" "$picture"
  } | crlf >"$QV_TEST_TMP/$_name.vnp2"
}

# shows_other NAME: the preview's frame is the other object alone.
shows_other() {
  _got="$QV_TEST_TMP/$1.png"
  copy_preview_frame "$_got"
  _difference=$(compare -metric AE -fuzz 1% "$_got" "$other" null: 2>&1)
  [ "$_difference" = "0" ] || fail "$1: the frame differs from the other object alone in $_difference pixels"
}

# closes_in_time NAME: the window close ends the editor, with status 0.
closes_in_time() {
  close_main
  wait_exit
  [ "$status" -eq 0 ] || fail "$1: the editor did not end after the close (status $status)"
}

# logged NAME TEXT...: each text is in the log within a minute.
logged() {
  _case=$1
  shift
  for _text in "$@"; do
    log_shows 600 "$_text" || fail "$_case: \"$_text\" is not in the log"
  done
}

# Memory: the first buffer would hold 2 GiB; it is refused before it is made.
store
scripted memory 'for i = 1, 200 do obj.clearbuffer("cache:b" .. i, 16384, 16384) end'
start_editor memory "$QV_TEST_TMP/memory.vnp2"
wait_main
logged memory "script memory limit exceeded"
shows_other memory
closes_in_time memory

# The close: the run is under way when the window closes, and ends at its next call; its time
# limit lies far beyond the wait for the end, so only the close can end it in time.
rm -rf "$data/Log"
store "[Script]" "TimeLimit=3600000"
scripted close 'for i = 1, 100000 do obj.effect("ぼかし", "範囲", 5) end'
start_editor close "$QV_TEST_TMP/close.vnp2"
wait_main
logged close "load script module"
closes_in_time close
logged close "script run cancelled"

# Its own layer, loaded in a loop: the fifth run is refused, the loop ends at its time limit.
rm -rf "$data/Log"
store "[Script]" "TimeLimit=2000"
scripted itself 'while true do obj.load("layer", 1, true) end'
start_editor itself "$QV_TEST_TMP/itself.vnp2"
wait_main
logged itself "lua recursive call limit exceeded." "script time limit exceeded"
closes_in_time itself

# Lua that ran with the count hook off: a message handler of the hook's error, a finaliser.
rm -rf "$data/Log"
store "[Script]" "InstructionLimit=20"
scripted handler 'xpcall(function() while true do end end, function(m) while true do end end)' \
  'local p = newproxy(true) getmetatable(p).__gc = function() while true do end end'
start_editor handler "$QV_TEST_TMP/handler.vnp2"
wait_main
logged handler "script instruction limit exceeded" "attempt to call global 'newproxy'"
shows_other handler
closes_in_time handler

# Names of 131,072 characters (a file of 1.2 MB): the timeline, the scene and layer headers and
# the object list show them; the names are cut when read, and Ctrl+S writes the cut names.
rm -rf "$data/Log"
store "[Window.object.list]" "hide=0" "[Window.scene.list]" "hide=0"
named="$QV_TEST_TMP/named.vnp2"
python3 - "$picture" "$named" <<'PY'
import sys
picture, path = sys.argv[1], sys.argv[2]
long = 131072
lines = ["[project]", "version=2001000", "display.scene=0", "preview.scene=0",
         "[scene.0]", "scene=0", "name=" + "景" * long, "video.width=320", "video.height=240",
         "video.rate=30", "video.scale=1", "video.background=3366cc", "audio.rate=44100",
         "cursor.frame=0", "cursor.layer=0",
         "[layer.0]", "layer=0", "name=" + "層" * long,
         "[0]", "layer=0", "frame=0,99", "name=" + "名" * long,
         "[0.0]", "effect.name=画像ファイル", "ファイル=" + picture,
         "[0.1]", "effect.name=標準描画"]
with open(path, "w", encoding="utf-8", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n")
PY
start_editor named "$named"
wait_main
logged named "name cut to 32767 characters."
save_and_wait_for "32767 32767 32767" python3 -c '
import configparser, sys
p = configparser.ConfigParser(interpolation=None, strict=False)
p.optionxform = str
p.read(sys.argv[1], encoding="utf-8")
print(len(p.get("scene.0", "name")), len(p.get("layer.0", "name")), len(p.get("0", "name")))' "$named"
closes_in_time named
echo "host calls and handlers stay inside the script budget; long names are cut, shown and saved"
