#!/bin/sh
# The real editor's input service: it logs the four readers and their map
# lines, saves the "Input" sections into the store at exit, and a hand-set
# extension list of a reader serves at the next start.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

# Info lines reach the log file only from this level on.
write_store "[Logger]" "FileLogLevel=2"
run_and_close first
logs() {
  cat "$data"/Log/*.log
}
for reader in "Uncompressed Image File Reader" "WIC image file reader" "AVI/AVI2 File Reader" "Wave File Reader"; do
  logs | grep -F "register input plugin [$reader]" >/dev/null || fail "no registration of $reader"
done
order=$(logs | grep -o "register input plugin \[[^]]*\]" | head -n 4 | tr '\n' ';')
[ "$order" = "register input plugin [Uncompressed Image File Reader];register input plugin [WIC image file reader];register input plugin [AVI/AVI2 File Reader];register input plugin [Wave File Reader];" ] \
  || fail "registration order: $order"
for line in "[Video] avi -> [AVI/AVI2 File Reader]" "[Audio] avi -> [AVI/AVI2 File Reader]" \
  "[Video] bmp -> [Uncompressed Image File Reader]" "[Image] png -> [WIC image file reader]" \
  "[Audio] wav -> [Wave File Reader]"; do
  logs | grep -F "$line" >/dev/null || fail "no map line $line"
done
logs | grep -F "dib ->" >/dev/null && fail "dib mapped before it was set"

python3 - "$store" <<'PY' || fail "the store lacks the input sections"
import configparser
import sys

parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";",), strict=False,
                                      interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8") as handle:
    parser.read_file(handle)
expected = {
    "Input": {"FileHandleMax": "20"},
    "Input.Uncompressed Image File Reader": {"priority": "0", "ext": ""},
    "Input.WIC image file reader": {"priority": "1", "ext": ""},
    "Input.AVI/AVI2 File Reader": {"priority": "2", "ext": ""},
    "Input.Wave File Reader": {"priority": "3", "ext": ""},
}
for section, keys in expected.items():
    if not parser.has_section(section):
        print("no section [%s]" % section, file=sys.stderr)
        sys.exit(1)
    for key, value in keys.items():
        if parser[section].get(key) != value:
            print("[%s] %s=%r" % (section, key, parser[section].get(key)), file=sys.stderr)
            sys.exit(1)
PY

# The extension list set by hand, as a user would in the store.
python3 - "$store" <<'PY' || fail "could not edit the store"
import sys

path = sys.argv[1]
with open(path, "rb") as handle:
    lines = handle.read().split(b"\r\n")
out = []
section = None
for line in lines:
    if line.startswith(b"["):
        section = line
    if section == b"[Input.Uncompressed Image File Reader]" and line.startswith(b"ext="):
        line = b"ext=bmp,dib"
    out.append(line)
with open(path, "wb") as handle:
    handle.write(b"\r\n".join(out))
PY
grep -q "^ext=bmp,dib" "$store" || fail "the store was not edited"
run_and_close second
logs | grep -F "[Image] dib -> [Uncompressed Image File Reader]" >/dev/null || fail "dib not mapped after the edit"
logs | grep -F "[Video] dib -> [Uncompressed Image File Reader]" >/dev/null || fail "dib not a video extension"
grep -q "^ext=bmp,dib" "$store" || fail "the edited list was not kept at exit"
echo "input readers registered, mapped and saved: $store"
