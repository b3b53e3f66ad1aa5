#!/bin/sh
# Projects made by someone else, in a real run. A trusted script's "--dialog" value that
# holds a shell command stays data: the item keeps its default, nothing runs and the log
# names the value. A "スクリプト制御" that never ends is cut at its instruction budget:
# its object is left out, the other object is drawn, and the editor closes at once.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
sentinel="$QV_TEST_TMP/sentinel"

mkdir -p "$data/Script"
{
  echo "@Move"
  echo "--dialog:移動,local dx=40;"
  echo "obj.ox = obj.ox + dx"
} | crlf >"$data/Script/@val.anm2"
printf '%s\n' "[@val.anm2]" "trust=1" | crlf >"$data/module.ini"
# A small budget keeps the endless script's frames short.
write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1" "[Script]" "InstructionLimit=20"

{
  small_scene_header
  image_object 0 "$picture" "$(printf 'effect.name=Move@val\n移動=os.execute("touch %s") or 0' "$sentinel")"
} | crlf >"$QV_TEST_TMP/value.vnp2"

# The default moves the picture 40 to the right of the scene's middle.
expected="$QV_TEST_TMP/expected.png"
convert -size 320x240 xc:'#3366cc' "$picture" -geometry +168+96 -composite -alpha off "$expected" \
  || fail "convert could not make the composite"
start_editor value "$QV_TEST_TMP/value.vnp2"
wait_main
got="$QV_TEST_TMP/value.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 1% "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from the default's composite in $difference pixels"
log_shows 100 "script value refused" || fail "the refused value is not in the log"
grep -F "script value refused" "$data"/Log/*.log | grep -qF "移動: os.execute(\"touch $sentinel\") or 0" \
  || fail "the log does not name the value: $(grep -F "script value refused" "$data"/Log/*.log)"
close_editor value
[ -e "$sentinel" ] && fail "the value ran as a command"

# The endless script's object is left out; the other one, 60 to the left, is drawn.
{
  small_scene_header
  image_object 0 "$picture" "$(script_filter 'while true do end')"
  image_object -x -60.00 1 "$picture"
} | crlf >"$QV_TEST_TMP/endless.vnp2"
expected="$QV_TEST_TMP/other.png"
convert -size 320x240 xc:'#3366cc' "$picture" -geometry +68+96 -composite -alpha off "$expected" \
  || fail "convert could not make the composite"
rm -f "$data"/Log/*.log
start_editor endless "$QV_TEST_TMP/endless.vnp2"
wait_main
got="$QV_TEST_TMP/endless.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 1% "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from the other object alone in $difference pixels"
log_shows 100 "script instruction limit exceeded" || fail "no budget error in the log"
grep -q "script exception:" "$data"/Log/*.log || fail "the error is not shown as a script exception"
close_main
wait_exit 10
[ "$status" -eq 0 ] || fail "the editor did not close within 10 s (status $status)"
echo "a dialog value stays data; an endless script is cut and the editor closes"
