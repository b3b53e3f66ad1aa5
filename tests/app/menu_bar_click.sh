#!/bin/sh
# A click on the menu bar opens its menu whatever came before. An editor on its own display, with
# the session bus the tests have, starts a file output from the keyboard-walked File menu and
# confirms the save picker with a Return that stays down, as a key whose release went to a window
# already gone does. A plain click on "ファイル", with no move before it, then opens the File menu
# and runs none of its entries while the key repeats ("プロジェクトを新規作成" never shows), and so
# does the same click in a second editor started on the same display, the key still down.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

case ${DBUS_SESSION_BUS_ADDRESS:-disabled:} in
  disabled:) fail "no session bus" ;;
esac

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
{
  small_scene_header
  image_object -f 0,0 0 "$picture"
} | crlf >"$QV_TEST_TMP/menu.vnp2"
write_window_store 2

# A display whose last client leaves is reset, its keys with it; this client keeps it up between
# the two editors, as a desktop's own programs do. It goes with the display.
xev -root -event property >/dev/null 2>&1 &

# plain_click_opens_file_menu WHAT: the click where the pointer rests, on "ファイル", opens a menu
# that stays open while the held Return repeats, runs no entry, and closes on Escape.
plain_click_opens_file_menu() {
  _before=$(visible_windows)
  xdotool click 1 || fail "$1: xdotool could not click"
  _menu=$(new_window "$_before") || fail "$1: the click on ファイル opened no menu"
  # At 25 repeats a second, forty and more reach the menu meanwhile.
  for _ in $(seq 1 20); do
    [ -z "$(xdotool search --onlyvisible --name "プロジェクトを新規作成" 2>/dev/null)" ] ||
      fail "$1: the click ran the File menu's first entry: プロジェクトを新規作成 shows"
    sleep 0.1
  done
  xwininfo -id "$_menu" | grep -q IsViewable || fail "$1: the File menu closed by itself"
  xdotool key Escape || fail "$1: xdotool could not press Escape"
  "$xwindow" gone "$_menu" 60 || fail "$1: Escape left the File menu open"
}

start_editor first "$QV_TEST_TMP/menu.vnp2"
wait_main
# open_menu_bar leaves the pointer on "ファイル".
open_output_picker PNGファイル出力
mkdir -p "$QV_TEST_TMP/out"
xdotool windowfocus --sync "$picker" key ctrl+a type --delay 30 "$QV_TEST_TMP/out/frame.png" ||
  fail "xdotool could not type the path"
# Held down: the picker takes the press and closes; the key repeats into the editor from then on.
xdotool keydown Return || fail "xdotool could not press Return"
log_shows 600 "export file start" || fail "the output did not start within a minute"
wait_output_complete
plain_click_opens_file_menu "first start"
close_editor "first start"

rm -f "$data"/Log/*.log
start_editor second "$QV_TEST_TMP/menu.vnp2"
wait_main
plain_click_opens_file_menu "second start on the same display"
xdotool keyup Return || fail "xdotool could not release Return"
close_editor "second start"
echo "a plain click on ファイル opened the File menu and ran nothing, with Return held, in both starts"
