#!/bin/sh
# The trust question of new script files and modules in a real run: the first
# start asks for the script "@fx.anm2" and the module "pack/calc.mod2" and
# accepts both (module.ini keeps them), the second asks nothing and loads both,
# and a start with a fresh list whose questions are closed loads neither.
set -u
program=$1
xwindow=$2
module=$3
. "$(dirname "$0")/fixture.sh"

scripts="$data/Script"
trust="$data/module.ini"
mkdir -p "$scripts/pack"
printf '@Blur\r\n--track0:範囲,0,100,10\r\nobj.ox = obj.track0\r\n' >"$scripts/@fx.anm2"
cp "$module" "$scripts/pack/calc.mod2"
write_store "[Logger]" "FileLogLevel=2"

# find_question KEY: the question, found by its title while start-up waits on it; sets question.
find_question() {
  question=""
  for _ in $(seq 1 300); do
    question=$(xdotool search --onlyvisible --name '^スクリプト・プラグインの追加$' 2>/dev/null | head -n1)
    [ -n "$question" ] && return 0
    kill -0 "$editor_pid" 2>/dev/null || fail "editor ended before asking for $1"
    sleep 0.2
  done
  fail "no trust question for $1"
}

# answer_gone KEY: waits until the question is closed.
answer_gone() {
  for _ in $(seq 1 600); do
    xdotool search --onlyvisible --name '^スクリプト・プラグインの追加$' 2>/dev/null | grep -qx "$question" || return 0
    sleep 0.1
  done
  fail "the question for $1 stayed open"
}

# accept_question KEY: Return does not confirm; the confirm button is clicked.
accept_question() {
  find_question "$1"
  xdotool windowfocus --sync "$question" key Return || fail "xdotool could not press Return"
  sleep 1
  xdotool search --onlyvisible --name '^スクリプト・プラグインの追加$' 2>/dev/null | grep -qx "$question" ||
    fail "Return answered the question for $1"
  accept_confirmation '^スクリプト・プラグインの追加$'
}

# refuse_question KEY: the question is closed from its title bar.
refuse_question() {
  find_question "$1"
  "$xwindow" close "$question"
  answer_gone "$1"
}

log_text() {
  cat "$data"/Log/*.log 2>/dev/null
}

# First start: two questions, modules first, then the scripts.
start_editor first
accept_question 'pack\calc.mod2'
accept_question '@fx.anm2'
wait_main
close_main
wait_exit
[ "$status" -eq 0 ] || fail "first run exited $status"
python3 - "$trust" <<'PY' || fail "module.ini does not hold both keys"
import configparser, sys
parser = configparser.RawConfigParser(delimiters=("=",), strict=False, interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8") as handle:
    parser.read_file(handle)
for key in ("@fx.anm2", "pack\\calc.mod2"):
    if parser.get(key, "trust") != "1":
        sys.exit("%s: trust=%s" % (key, parser.get(key, "trust")))
if sorted(parser.sections()) != ["@fx.anm2", "pack\\calc.mod2"]:
    sys.exit("sections %s" % parser.sections())
PY
log_text | grep -qF "register script module [calc]" || fail "the accepted module was not registered"
log_text | grep -qF "register effect [Blur@fx]" || fail "the accepted script was not registered"
# The module's handles: the data folder and the style's default family at 13.0.
family=$(sed -n 's/^DefaultFamily=//p' "$(dirname "$program")/style.conf" | tr -d '\r')
log_text | grep -qF "[Plugin::calc.mod2] app_data_path=$data/" || fail "the module did not log its data folder"
log_text | grep -qF "[Plugin::calc.mod2] default_font=$family 13.0" || fail "the module did not log the default font"
before=$(cat "$trust")

# Second start: nothing new, nothing asked; both are loaded and the list stays as it was.
rm -f "$data"/Log/*.log
start_editor second
# A question would hold start-up: it ends, and no other window is shown.
wait_watched
"$xwindow" other main quelmo2 1 >/dev/null 2>&1 && fail "the second start asked again"
wait_main
close_main
wait_exit
[ "$status" -eq 0 ] || fail "second run exited $status"
log_text | grep -qF "register script module [calc]" || fail "the trusted module was not loaded again"
log_text | grep -qF "register effect [Blur@fx]" || fail "the trusted script was not loaded again"
[ "$(cat "$trust")" = "$before" ] || fail "module.ini was rewritten with nothing new"

# A fresh list whose questions are closed: neither is loaded, nothing is stored.
rm -f "$trust" "$data"/Log/*.log
start_editor refused
refuse_question 'pack\calc.mod2'
refuse_question '@fx.anm2'
wait_watched
wait_main
close_main
wait_exit
[ "$status" -eq 0 ] || fail "refusing run exited $status"
log_text | grep -qF "register effect [Blur@fx]" && fail "a refused script was registered"
log_text | grep -qF "register script module [calc]" && fail "a refused module was registered"
[ -e "$trust" ] && fail "module.ini was written for refused files"
echo "trust questions answered and kept:"
printf '%s\n' "$before"
