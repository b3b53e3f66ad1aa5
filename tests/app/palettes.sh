#!/bin/sh
# A first start with an empty data folder but for two parameter set files whose
# keys clash: the editor shows one error box of its own, goes on after Return,
# writes the default palette and, at exit, the menu settings of the sets and of
# the eight preset colours into the store.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"

defaults="$data/Default"
mkdir -p "$defaults"
printf 'a=1\r\nb=2\r\n' >"$defaults/curves.params"
printf 'params=0,0,1,1\r\n' >"$defaults/a@curves.params"

start_editor palettes
wait_box
title=$(xdotool getwindowname "$box_window") || fail "no title of the box"
[ "$title" = "Quelmo Vantor2" ] || fail "box titled '$title'"
press_return "$box_window"
wait_gone "$box_window"
wait_main
close_main
wait_exit
[ "$status" -eq 0 ] || fail "run exited $status"
boxes=$(cat "$data"/Log/*.log | grep -c "show error dialog\.")
[ "$boxes" -eq 1 ] || fail "$boxes error boxes logged, not one"
grep -q "a@curves" "$data"/Log/*.log || fail "the box did not name the key a@curves"

python3 - "$defaults/default.palette" "$store" <<'PY' || fail "palette or store not as expected"
import configparser
import sys

palette_path, store_path = sys.argv[1], sys.argv[2]
rows = [("white", "111"), ("red", "100"), ("yellow", "110"), ("green", "010"),
        ("aqua", "011"), ("blue", "001"), ("magenta", "101"), ("black", "000")]
steps = [255, 223, 191, 159, 128, 96, 64, 32]
expected = b""
for row, (name, mask) in enumerate(rows):
    for column, step in enumerate(steps):
        line = "%d=" % (row * 8 + column)
        line += "".join("%02x" % (step if bit == "1" else 0) for bit in mask)
        if column == 0:
            line += "|" + name
        expected += line.encode("utf-8") + b"\r\n"
with open(palette_path, "rb") as handle:
    actual = handle.read()
if actual != expected:
    print("default.palette differs:\n%r\n%r" % (actual[:200], expected[:200]), file=sys.stderr)
    sys.exit(1)

parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";",), strict=False,
                                      interpolation=None)
parser.optionxform = str
with open(store_path, encoding="utf-8") as handle:
    parser.read_file(handle)
wanted = ["Params.a@curves", "Params.b@curves"] + ["Color." + name for name, _ in rows]
missing = [section for section in wanted if not parser.has_section(section)]
if missing:
    print("store lacks %s" % missing, file=sys.stderr)
    sys.exit(1)
colors = [section for section in parser.sections() if section.startswith("Color.")]
if sorted(colors) != sorted(wanted[2:]):
    print("colour sections %s" % colors, file=sys.stderr)
    sys.exit(1)
for order, (name, _) in enumerate(rows):
    section = parser["Color." + name]
    if (section.get("order"), section.get("hide"), section.get("label")) != (str(order), "0", ""):
        print("Color.%s holds %s" % (name, dict(section)), file=sys.stderr)
        sys.exit(1)
PY
echo "default palette and menu settings written: $defaults/default.palette, $store"
