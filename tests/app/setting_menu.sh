#!/bin/sh
# The Settings menu in a real run: "共通操作の設定" refuses 1001 as the media move amount with
# the range's tooltip, then takes 10; "ログの設定" takes 500 lines; both reach the store at exit.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

write_window_store

# setting_dialog UPS TITLE: walks from the bar's first menu left past "その他" to "設定" (right
# would open the Display menu's first sub-menu), up from its first entry (Home: a menu opens on the
# entry chosen last; Up wraps past the greyed plug-in entry at the end) that many entries, opens it with Return and waits for the dialog of
# that title; sets dialog.
setting_dialog() {
  open_menu_bar
  ups=""
  for _ in $(seq 1 "$1"); do
    ups="$ups Up"
  done
  # shellcheck disable=SC2086
  xdotool key --delay 100 Left Left Home $ups Return || fail "xdotool could not walk the menu"
  dialog=$(named_window "$2") || fail "the dialog $2 did not open"
  sleep 0.5
}

# keys KEYS...: presses the keys in the dialog.
keys() {
  xdotool windowfocus --sync "$dialog" key --delay 100 "$@" || fail "xdotool could not press $*"
}

# enter FIELD TEXT: from the dialog's first field, Tab to the field (counted from 0) and type the text.
enter() {
  tabs=""
  for _ in $(seq 1 "$1"); do
    tabs="$tabs Tab"
  done
  # shellcheck disable=SC2086
  [ -z "$tabs" ] || keys $tabs
  keys ctrl+a
  xdotool type --delay 30 "$2" || fail "xdotool could not type $2"
}

start_editor settings
wait_main
wait_watched

# From the first entry, Up wraps to "言語の設定": four up is "共通操作の設定". Its sixth field is
# "メディア移動量(ショートカットキー)"; seven more fields, then OK (Return does not accept a form).
setting_dialog 4 共通操作の設定
enter 5 1001
keys Tab Tab Tab Tab Tab Tab Tab space
# The name is a pattern: the brackets are escaped.
named_window "値が不正です \\(1 - 1000\\)" 100 >/dev/null || fail "no tooltip with the range after 1001"
xdotool search --onlyvisible --name 共通操作の設定 >/dev/null || fail "the dialog closed on 1001"
keys Escape
sleep 0.5
xdotool search --onlyvisible --name 共通操作の設定 >/dev/null && fail "Escape did not close the dialog"
setting_dialog 4 共通操作の設定
enter 5 10
keys Tab Tab Tab Tab Tab Tab Tab space
sleep 0.5
xdotool search --onlyvisible --name 共通操作の設定 >/dev/null && fail "the dialog stayed open on 10"

setting_dialog 2 ログの設定
enter 3 500
keys Tab Tab space
sleep 0.5
xdotool search --onlyvisible --name ログの設定 >/dev/null && fail "the log dialog stayed open"

close_editor settings
[ "$(store_value Edit MediaMoveDelta)" = 10 ] || fail "MediaMoveDelta is $(store_value Edit MediaMoveDelta), not 10"
[ "$(store_value Logger MaxViewLine)" = 500 ] || fail "MaxViewLine is $(store_value Logger MaxViewLine), not 500"
echo "1001 refused with its range; 10 and 500 stored"
