#!/bin/sh
# Starts the editor on a display of its own, closes its main window as a
# window manager's close button would and checks the exit; then checks the
# user settings store it wrote and that a second run keeps it.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

[ ! -e "$store" ] || fail "store exists before the first run"

run_and_close first
[ -f "$store" ] || fail "no user settings store at $store"
grep -q '^\[Logger\]' "$store" || fail "store lacks the Logger section"
grep -q '^MaxViewLine=200' "$store" || fail "store lacks the Logger defaults"
grep -q '^\[Edit\]' "$store" || fail "store lacks the Edit section"
# Every registered movement and effect keeps its menu entry in the store.
for section in 'Movement.移動無し' 'Movement.直線移動' 'Effect.テキスト' 'Effect.ぼかし' 'Effect.標準描画'; do
  grep -qF "[$section]" "$store" || fail "store lacks [$section]"
done

# The user's own value must survive the second run.
sed -i 's/^MaxViewLine=200/MaxViewLine=150/' "$store"
run_and_close second
grep -q '^\[Logger\]' "$store" || fail "second run lost the Logger section"
grep -q '^MaxViewLine=150' "$store" || fail "second run lost the user's value"
echo "user settings store kept: $store"
