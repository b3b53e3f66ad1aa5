#!/bin/sh
# The script functions in a real run: an image under "スクリプト制御" whose text
# prints through the log at a chosen level (random numbers, bit operations, a
# nested and a cyclic table, the build number) and asks for a filter that does
# not exist. The editor's log file holds the lines as the script wrote them.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/still.png"
convert -size 40x30 xc:'#ff8000' "$picture" || fail "ImageMagick could not write the picture"
project="$QV_TEST_TMP/functions.vnp2"
{
  small_scene_header
  cat <<PROJECT
[0]
layer=0
frame=0,99
[0.0]
effect.name=画像ファイル
ファイル=$picture
PROJECT
  cat <<'PROJECT'
[0.1]
effect.name=標準描画
X=0.00
Y=0.00
Z=0.00
拡大率=100.000
透明度=0.00
合成モード=通常
[0.2]
effect.name=スクリプト制御
スクリプト=print("@warn", rand(1, 6, -10, 5), OR(-1, 0), {1, {2, "x"}}, obj.getinfo("version")) local t = {} t.t = t print(t) obj.effect("無いフィルタ")
PROJECT
} | crlf >"$project"

write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=1"
start_editor functions "$project"
wait_main

# The preview draws the first frame once the window is up.
expect_line() {
  for _ in $(seq 1 300); do
    grep -qF "$1" "$data"/Log/*.log 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the log holds no line with: $1"
}
expect_line '[WARN] [スクリプト制御] 4 4294967295 {1,{2,"x"}} 2001000'
expect_line '[SCRIPT] [スクリプト制御] {t={...}}'
expect_line '[SCRIPT] [スクリプト制御] invalid filter effect. effect=無いフィルタ'
if grep -qF "script exception" "$data"/Log/*.log; then
  fail "the script failed"
fi

close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
echo "the script's lines reached the log"
