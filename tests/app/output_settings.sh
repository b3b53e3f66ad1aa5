#!/bin/sh
# The save picker's extension in a real run, on "JPEGファイル出力": "設定" opens the quality
# dialog, 50 typed and OK gives a JPEG of quality 50 and the quality kept in the store;
# "シーンの設定" with an output size of 160 x 120 gives a 160 x 120 picture and logs
# "update scnene output setting".
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
project="$QV_TEST_TMP/settings.vnp2"
next_object=0
{
  small_scene_header
  image_object 0 "$picture"
} | crlf >"$project"

# press_extension_button ROW: clicks the button of the picker's extension in that row (0 the
# scene settings, 1 the writer's): they stand at the picker's bottom right, one row each, with
# the size of the picker's own buttons.
press_extension_button() {
  eval "$(xdotool getwindowgeometry --shell "$picker")"
  xdotool mousemove --window "$picker" $((WIDTH - 50)) $((HEIGHT - 26 - (1 - $1) * 36)) click 1 ||
    fail "xdotool could not press the extension's button $1"
}

# settings_box: the window the button opened, over the picker.
settings_box() {
  box=$(new_window "$before") || fail "no dialog opened from the picker"
  sleep 0.5
}

key() {
  _window=$1
  shift
  xdotool windowfocus --sync "$_window" key --delay 100 "$@" || fail "xdotool could not press $*"
}

export_jpeg() {
  rm -f "$data"/Log/*.log
  write_window_store 2
  start_editor "$1" "$project"
  wait_main
  open_output_picker JPEGファイル出力
  sleep 1
  before=$(visible_windows)
  if [ "$1" = quality ]; then
    press_extension_button 1
    settings_box
    [ "$(xdotool getwindowname "$box")" = JPEGファイル出力 ] || fail "the quality dialog is titled otherwise"
    key "$box" ctrl+a
    xdotool type --delay 30 50
    # The one-field dialog has no buttons: Return answers OK.
    key "$box" Return
  else
    press_extension_button 0
    settings_box
    [ "$(xdotool getwindowname "$box")" = シーンの設定 ] || fail "the scene dialog is titled otherwise"
    # The output size's width box has the focus; then its height, the sound list and OK.
    key "$box" ctrl+a
    xdotool type --delay 30 160
    key "$box" Tab ctrl+a
    xdotool type --delay 30 120
    key "$box" Tab Tab space
    log_shows 100 "update scnene output setting" || fail "the scene's output setting was not logged"
  fi
  # The pressed button keeps the focus: the name field's mnemonic takes it back.
  xdotool windowfocus --sync "$picker" key alt+n ctrl+a type --delay 30 "$QV_TEST_TMP/$1.jpg" ||
    fail "xdotool could not type the path"
  picker_return
  log_shows 600 "export file start" || fail "the output did not start within a minute"
  wait_output_complete
  close_editor "$1"
  [ -s "$QV_TEST_TMP/$1.jpg" ] || fail "no picture at $QV_TEST_TMP/$1.jpg"
}

export_jpeg quality
quality=$(identify -format %Q "$QV_TEST_TMP/quality.jpg")
[ "$quality" = 50 ] || fail "the JPEG's quality is $quality, not 50"
[ "$(store_value "Output.JPEGファイル出力" quality)" = 50 ] || fail "the quality was not kept in the store"
size=$(identify -format %wx%h "$QV_TEST_TMP/quality.jpg")
[ "$size" = 320x240 ] || fail "the first picture is $size, not the scene's 320x240"

export_jpeg size
size=$(identify -format %wx%h "$QV_TEST_TMP/size.jpg")
[ "$size" = 160x120 ] || fail "the picture is $size, not 160x120"
echo "quality 50 from the picker's setting button; 160x120 from its scene setting button"
