#!/bin/sh
# A project naming FIFOs as its pictures and its movie opens, shows its frame without
# them and closes within 10 s: the readers refuse what is not a regular file instead
# of waiting for a writer that never comes.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

media="$QV_TEST_TMP/media"
mkdir -p "$media"
for name in picture.png picture.bmp movie.avi; do
  mkfifo "$media/$name" || fail "mkfifo could not make $name"
done
{
  small_scene_header
  image_object 0 "$media/picture.png"
  image_object -x 40.00 1 "$media/picture.bmp"
  image_object -e 動画ファイル 2 "$media/movie.avi"
} | crlf >"$QV_TEST_TMP/fifo.vnp2"

write_window_store
start_editor fifo "$QV_TEST_TMP/fifo.vnp2"
wait_main
got="$QV_TEST_TMP/frame.png"
copy_preview_frame "$got"
expected="$QV_TEST_TMP/background.png"
convert -size 320x240 xc:'#3366cc' -alpha off "$expected" || fail "convert could not make the background"
difference=$(compare -metric AE "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from the bare background in $difference pixels"

close_main
wait_exit 10
[ "$status" -eq 0 ] || fail "the editor did not close within 10 s with exit 0 (status $status)"
echo "the FIFOs are refused and the editor closes"
