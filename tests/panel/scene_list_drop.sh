#!/bin/sh
# An older object export dragged from another program (tests/tools/drag_source)
# onto "シーンリスト" of a real run, released there by the pointer as a user
# would. The file is CP932 made by iconv, with 表 and ソ (second byte 0x5C) in
# its name and in the path of its image object. The imported scene's row comes
# up current, "PNGファイル出力" writes a frame of the header's 640 x 360
# (identify), and the frame's centre has the image's colour.
set -u
program=$1
xwindow=$2
drag_source=$3
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
. "$QV_SOURCE_DIR/tests/app/output_fixture.sh"

select_colour=00ff00
body_colour=800000
mkdir -p "$data"
printf '[Color]\r\nButtonBodySelect=%s\r\nButtonBody=%s\r\n' "$select_colour" "$body_colour" >"$data/style.conf"
write_window_store 1

material="$QV_TEST_TMP/表ソ素材"
mkdir -p "$material"
picture="$material/表ソ.png"
convert -size 64x48 xc:'#20c040' PNG24:"$picture" || fail "convert could not write the picture"

older="$QV_TEST_TMP/表ソ場面.vnj"
crlf <<VNJ | iconv -f UTF-8 -t CP932 >"$older" || fail "iconv could not write CP932"
[vantor]
width=640
height=360
rate=30
scale=1
[0]
layer=1
start=1
end=30
[0.0]
_name=画像ファイル
ファイル=$picture
[0.1]
_name=標準描画
VNJ
# The path's 表 is 0x95 0x5C in the file.
od -An -tx1 "$older" | tr -d ' \n' | grep -q 955c835c || fail "the fixture is not CP932"

start_editor drop
wait_main

shot="$QV_TEST_TMP/shot.png"
# select_box: "W H X Y" of the region drawn in ButtonBodySelect on the screen.
select_box() {
  import -window root "$shot" || fail "import could not read the screen"
  convert "$shot" -fill black +opaque "#$select_colour" -fill white -opaque "#$select_colour" -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}
pixel_at() {
  convert "$shot" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# The root scene's row is the one row drawn as current.
for _ in $(seq 1 100); do
  box=$(select_box)
  set -- $box
  [ "$#" -eq 4 ] && [ "$1" -gt 10 ] && break
  sleep 0.1
done
[ "$#" -eq 4 ] && [ "$1" -gt 10 ] || fail "no current row on the screen: $box"
row_w=$1
# The fill covers "ListItemHeight"; two pixels of "Grouping" follow each row.
row_h=$(($2 + 2))
row_x=$3
row_y=$4
echo "root row: $row_w x $row_h at $row_x,$row_y"

# Carried to the space below the rows and released.
carry_files 1000 500 $((row_x + 30)) $((row_y + row_h * 3)) "$older"
sleep 0.3
drop_files_here
grep -q copied "$drag_log" || fail "the editor did not take the drop: $(cat "$drag_log")"

log_shows 100 "set current scnene [表ソ場面](1)" || fail "the imported scene did not become current"

# The new row below the root is now the current one; the root's row is plain.
for _ in $(seq 1 50); do
  set -- $(select_box)
  [ "$#" -eq 4 ] && [ "$4" -eq $((row_y + row_h)) ] && break
  sleep 0.1
done
[ "$#" -eq 4 ] && [ "$4" -eq $((row_y + row_h)) ] || fail "the new row is not drawn as current: $*"
[ "$(pixel_at $((row_x + 2)) $((row_y + 2)))" = "$body_colour" ] || fail "the root row is still marked"

frame="$QV_TEST_TMP/frame.png"
output_to "$frame" "PNGファイル出力"
wait_output_complete
close_editor

size=$(identify -format '%w %h' "$frame") || fail "identify could not read $frame"
[ "$size" = "640 360" ] || fail "the frame is $size, not 640 360"
centre=$(convert "$frame" -format '%[fx:int(255*p{320,180}.r)] %[fx:int(255*p{320,180}.g)] %[fx:int(255*p{320,180}.b)]' info:)
echo "centre: $centre"
set -- $centre
for pair in "$1 32" "$2 192" "$3 64"; do
  set -- $pair
  [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 2 ] || fail "the centre $centre is not the image's 32 192 64"
done
echo "ok"
