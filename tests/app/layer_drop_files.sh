#!/bin/sh
# A start and a close of the editor: the figure, model and text inputs register
# their file-drop handlers, which the log names and the user settings store keeps.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

write_window_store 2
run_and_close layer_drop_files
for name in 図形オブジェクト モデルオブジェクト テキストオブジェクト; do
  grep -q "\[Plugin::InputService::registerPlugin\] register input plugin \[$name\]" "$data"/Log/*.log ||
    fail "the log does not register $name"
done
for extension in svg obj txt; do
  grep -q "\[FileDrop\] $extension -> " "$data"/Log/*.log || fail "no file-drop handler for $extension"
done

python3 - "$store" <<'PY' || fail "the store lacks the handlers' sections"
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
for name in ("図形オブジェクト", "モデルオブジェクト", "テキストオブジェクト"):
    section = "Input." + name
    if not parser.has_option(section, "priority"):
        print("no priority in [%s]" % section, file=sys.stderr)
        sys.exit(1)
PY
echo "layer drop files registered"
