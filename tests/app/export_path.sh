#!/bin/sh
# The PNG writer in a real run, writing where it is told: a path typed over the name the
# picker proposes (the last output's) is written at exactly that path; a path into a folder
# that does not exist fails with the system's reason in the log and a box, and writes nothing.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
{
  small_scene_header
  image_object 0 "$picture"
} | crlf >"$QV_TEST_TMP/frame.vnp2"
out="$QV_TEST_TMP/out"
mkdir -p "$out"
write_window_store 2

start_editor export "$QV_TEST_TMP/frame.vnp2"
wait_main
output_to "$out/edit1.png" "PNGファイル出力"
wait_output_complete
[ -f "$out/edit1.png" ] || fail "the first frame was not written to $out/edit1.png"

# The picker proposes edit1.png; the path typed over it is the file.
rm -f "$data"/Log/*.log
output_to "$out/frame.png" "PNGファイル出力" ""
wait_output_complete
[ -f "$out/frame.png" ] || fail "the frame was not written to $out/frame.png: $(find "$out" | tr '\n' ' ')"
[ -d "$out/edit1.png" ] && fail "the typed path was joined to the proposed name"

# A folder that does not exist: the output fails, logged with the call and the system's reason.
rm -f "$data"/Log/*.log
output_to "$out/none/frame.png" "PNGファイル出力"
wait_output_end
log_shows 50 "export file failed : $out/none/frame.png" || fail "the failed path is not logged as chosen"
log_shows 50 "saveToFile() [No such file or directory]" || fail "the system's reason is not logged"
wait_box
"$xwindow" close "$box_window"
[ -e "$out/none" ] && fail "a folder was made for the failed output"
close_editor export
echo "the PNG writer wrote at the typed path and reported the missing folder"
