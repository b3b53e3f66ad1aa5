#!/bin/sh
# The keyboard file over real runs: the editor reads it at start and writes no
# keys at exit (only the shortcut key dialog saves), so a key set by hand in it
# survives every run byte for byte, and another program reads what the
# program's reader reads; without a file, none appears.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
keyboard="$data/keyboard.ini"

# check_keyboard: the file as written by hand, and read alike by Python's configparser.
check_keyboard() {
  cmp -s "$keyboard" "$QV_TEST_TMP/keyboard.expected" || fail "keyboard.ini changed: $(od -c "$keyboard" | head -5)"
  python3 "$QV_SOURCE_DIR/tests/tools/ini_check.py" "$keyboard" "$QV_TEST_TMP/keyboard.json" \
    || fail "keyboard.ini not read alike"
}

# 1. No file: the run writes none.
mkdir -p "$data"
run_and_close first
[ -e "$keyboard" ] && fail "a keyboard.ini appeared without keys to save"

# 2. Keys set by hand, one of them removing a default key, survive two runs.
printf '[shortcut.0]\r\nname=編集:オブジェクトをコピー\r\ncode=16465\r\n[shortcut.1]\r\nname=編集:キャッシュを破棄\r\ncode=0\r\n' \
  >"$keyboard"
cp "$keyboard" "$QV_TEST_TMP/keyboard.expected"
cat >"$QV_TEST_TMP/keyboard.json" <<'JSON'
[["shortcut.0", [["name", "編集:オブジェクトをコピー"], ["code", "16465"]]],
 ["shortcut.1", [["name", "編集:キャッシュを破棄"], ["code", "0"]]]]
JSON
run_and_close second
check_keyboard
run_and_close third
check_keyboard
exit 0
