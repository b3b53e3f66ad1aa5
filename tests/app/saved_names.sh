#!/bin/sh
# Names the editor writes back, end to end: a settings store holding a key with a
# carriage return inside starts the editor, warns once and is saved at exit
# without that key; scripts whose labels a project could not save ("a=b") or tell
# apart (two items labelled X) stop at that line with the reason, the file and the
# line in the log, and a project using them still saves.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

mkdir -p "$data/Script"
{
  echo "@Equals"
  echo "--track0:a=b,0,100,50"
  echo "@Twice"
  echo "--track0:X,0,100,10"
  echo "--track1:X,0,100,20"
} | crlf >"$data/Script/@labels.anm2"
printf '%s\n' "[@labels.anm2]" "trust=1" | crlf >"$data/module.ini"

project="$QV_TEST_TMP/labels.vnp2"
{
  small_scene_header
  image_object 0 "$picture" "effect.name=Twice@labels"
  image_object 1 "$picture" "effect.name=Equals@labels"
} | crlf >"$project"

write_store "[Window]" "x=0" "y=0" "w=1280" "h=720" "[Logger]" "FileLogLevel=2" "[Mine]" "$(printf 'a\rb=1')" "c=2"

# The keys of the saved project's script sections, as another program reads them.
script_keys() {
  python3 - "$project" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(" ".join(parser[s]["effect.name"] + ":" + ",".join(k for k in parser[s] if k != "effect.name")
               for s in parser.sections() if parser[s].get("effect.name", "").endswith("@labels")))
PY
}

start_editor labels "$project"
wait_main
save_and_wait_for "Twice@labels:X Equals@labels:" script_keys
close_editor labels

log="$QV_TEST_TMP/labels-log.txt"
cat "$data"/Log/*.log >"$log"
[ "$(grep -c "ini file line illegal format. file=.*quelmo2.ini(line 9)" "$log")" = 1 ] \
  || fail "the dropped store line is not warned once: $(grep -c "illegal format" "$log")"
grep -A1 -F "script params load faild [Equals@labels]" "$log" | grep -qF "invalid script param label [a=b]" \
  || fail "no reason for Equals@labels in the log"
grep -A1 -F "script params load faild [Twice@labels]" "$log" | grep -qF "duplicate script param label [X]" \
  || fail "no reason for Twice@labels in the log"
grep -A2 -F "script params load faild [Twice@labels]" "$log" | grep -qF "[@labels.anm2 @Twice]:2" \
  || fail "the log does not name the file and line Twice@labels stopped at"
# The store is written again, and holds no key another program could not read.
[ "$(store_value Mine c)" = 2 ] || fail "the store lost its other keys"
python3 - "$store" <<'PY' || fail "the store still holds a key with a carriage return"
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
sys.exit(1 if any(b"\r" in line for line in lines) else 0)
PY
echo "the store and projects using refused labels save"
