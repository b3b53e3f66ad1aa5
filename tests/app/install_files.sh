#!/bin/sh
# Installing by dropping files on the main preview of a real run: a script module
# carried from another program is offered for installation, confirmed and copied at
# shut-down, and the restarted editor uses it without asking; a package shows its
# description, lands its files under the data folder with its record and its module
# loads without asking; "その他" → "パッケージ情報" uninstalls it again; a crafted
# package writes only its good file. The shut-down work is read from the logs.
set -u
program=$1
xwindow=$2
drag_source=$3
module=$4
common=$5
. "$(dirname "$0")/fixture.sh"

write_store "[Logger]" "FileLogLevel=2"
mkdir -p "$data/Script" "$data/Plugin"
src="$QV_TEST_TMP/source"
mkdir -p "$src/tools/Script/tools" "$src/tools/Plugin"
cp "$module" "$src/calc.mod2"
cp "$module" "$src/tools/Script/tools/tool.mod2"
printf 'module\n' >"$src/tools/Plugin/tool.vnx2"
tools="$src/tools.vn2pkg.zip"
(cd "$src/tools" && python3 "$QV_SOURCE_DIR/tests/core/make_zip.py" "$tools" \
  "package.ini=[package]
name=道具
information=便利な道具" "package.txt=道具の説明" "Script/tools/tool.mod2=placeholder" "Plugin/tool.vnx2=module") ||
  fail "could not make the package"
crafted="$src/crafted.vn2pkg.zip"
python3 "$QV_SOURCE_DIR/tests/core/make_zip.py" "$crafted" "../x=1" "/x/y=1" 'C:\x=1' 'Plugin\..\x=1' \
  '%AppData%\x=1' "Plugin/link->/" "Plugin/good.vnx2=good" "Plugin/note$(printf '\342\200\256')txt.vnf2=turned" ||
  fail "could not make the crafted package"
# Real modules' bytes in place of the placeholders: the restarted editor loads what lands.
for package in "$tools" "$crafted"; do
  python3 - "$package" "$module" "$common" <<'PY' || fail "could not put the modules in $package"
import sys, zipfile
path, module, common = sys.argv[1:4]
with zipfile.ZipFile(path) as old:
    entries = [(info, old.read(info.filename)) for info in old.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as new:
    for info, data in entries:
        if info.filename.endswith(".mod2"):
            data = open(module, "rb").read()
        elif info.filename.endswith(".vnx2"):
            data = open(common, "rb").read()
        new.writestr(info, data)
PY
done

log_text() {
  cat "$data"/Log/*.log 2>/dev/null
}

# drop_on_preview FILE...: carries the files onto the middle of the main preview, releases them
# and chooses "プラグイン・スクリプトのインストール" from the menu the drop opens.
drop_on_preview() {
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  _x=$((X + WIDTH / 2))
  _y=$((Y + HEIGHT * 35 / 100))
  carry_files 900 560 "$_x" "$_y" "$@"
  _before=$(visible_windows)
  drop_files_here
  new_window "$_before" >/dev/null || fail "no menu after the drop"
  sleep 0.3
  xdotool key --delay 100 Down Return || fail "xdotool could not choose from the drop menu"
}

# restarted NAME: waits for the editor's end by its restart (its exit status when it is ours),
# then for the restarted one's main window; sets editor_pid to the restarted editor.
restarted() {
  _ended=$editor_pid
  if [ "$_ended" = "${first_pid:-}" ]; then
    wait_exit 120
    [ "$status" -eq 0 ] || fail "$1: the run ended with $status"
  else
    for _ in $(seq 1 600); do
      kill -0 "$_ended" 2>/dev/null || break
      sleep 0.2
    done
    kill -0 "$_ended" 2>/dev/null && fail "$1: the editor did not end for its restart"
  fi
  editor_pid=""
  for _ in $(seq 1 300); do
    editor_pid=$(pgrep -n -f -x "$program -restart")
    [ -n "$editor_pid" ] && [ "$editor_pid" != "$_ended" ] && break
    editor_pid=""
    sleep 0.2
  done
  [ -n "$editor_pid" ] || fail "$1: no restarted editor"
  wait_main
}

# close_restarted: closes the restarted editor and waits until it has ended.
close_restarted() {
  close_main
  for _ in $(seq 1 600); do
    kill -0 "$editor_pid" 2>/dev/null || return 0
    sleep 0.2
  done
  fail "the restarted editor did not end"
}

# record_value KEY: a value of the installed package's record, as configparser reads it.
record_value() {
  python3 - "$data/Package/tools.vn2pkg.ini" "$1" "$2" <<'PY'
import configparser, sys
parser = configparser.RawConfigParser(strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(parser.get(sys.argv[2], sys.argv[3]))
PY
}

# One file: offered, confirmed, installed at shut-down, used after the restart without asking.
start_editor install
first_pid=$editor_pid
wait_main
drop_on_preview "$src/calc.mod2"
accept_confirmation '^プラグイン・スクリプトのインストール$'
restarted "single file"
log_text | grep -qF "install : $src/calc.mod2 -> $data/Script/calc.mod2" || fail "no install line"
cmp -s "$module" "$data/Script/calc.mod2" || fail "the module was not copied"
"$xwindow" other main quelmo2 1 >/dev/null 2>&1 && fail "the restarted editor asked about the installed module"
log_shows 100 "register script module [calc]" || fail "the installed module was not loaded"
log_shows 100 "[Plugin::calc.mod2] app_data_path=$data/" || fail "the module did not log its data folder"

# A package: its files, its record and its module, loaded without asking after the restart.
drop_on_preview "$tools"
accept_confirmation '^プラグイン・スクリプトのインストール$'
restarted "package"
log_text | grep -qF "copy : Script\\tools\\tool.mod2 -> $data/" || fail "no copy line"
log_text | grep -qF "create : $data/Package/tools.vn2pkg.ini" || fail "no create line"
cmp -s "$module" "$data/Script/tools/tool.mod2" || fail "the package's module was not copied"
cmp -s "$common" "$data/Plugin/tool.vnx2" || fail "the package's plug-in file was not copied"
[ "$(record_value package name)" = "道具" ] || fail "the record's name is $(record_value package name)"
[ "$(record_value files 1)" = 'Script\tools\tool.mod2' ] || fail "the record's files are wrong"
"$xwindow" other main quelmo2 1 >/dev/null 2>&1 && fail "the restarted editor asked about the package's module"
log_shows 100 "register script module [tool]" || fail "the package's module was not loaded"
log_shows 100 "register common plugin [$data/Plugin/tool.vnx2]" || fail "the package's plug-in was not loaded"

# "その他" → "パッケージ情報": the package is listed; "アンインストール" from its row's context menu,
# confirmed, removes it at shut-down.
open_menu_bar
xdotool key --delay 150 Left Down Down Return || fail "xdotool could not choose パッケージ情報"
info=$(named_window '^パッケージ情報$') || fail "no package information window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$info")"
# The first row of the list, below the search bar and the header.
before=$(visible_windows)
xdotool mousemove --window "$info" $((WIDTH / 3)) 70 click 3 || fail "xdotool could not right-click the package"
row_menu=$(new_window "$before") || fail "no context menu on the package's row"
sleep 0.3
xdotool mousemove --window "$row_menu" 30 10 click 1 || fail "xdotool could not choose アンインストール"
accept_confirmation '^プラグイン・スクリプトのアンインストール$'
restarted "uninstall"
log_text | grep -qF "uninstall : tools.vn2pkg.zip" || fail "no uninstall line"
log_text | grep -qF 'remove : Script\tools\tool.mod2' || fail "no remove line"
[ -e "$data/Script/tools/tool.mod2" ] && fail "the package's module was not removed"
[ -e "$data/Package/tools.vn2pkg.ini" ] && fail "the package's record was not removed"

# A crafted package: only its good file lands, each refusal is logged, nothing outside changes.
drop_on_preview "$crafted"
accept_confirmation '^プラグイン・スクリプトのインストール$'
restarted "crafted package"
cmp -s "$common" "$data/Plugin/good.vnx2" || fail "the good file was not installed"
[ -e "$data/Plugin/link" ] || [ -L "$data/Plugin/link" ] && fail "the link was made"
for outside in "$(dirname "$data")/x" "$data/x" /x; do
  [ -e "$outside" ] && fail "$outside was written"
done
for refused in '..\x' '\x\y' 'C:\x' 'Plugin\..\x' '%AppData%\x'; do
  log_text | grep -qF "member refused : $refused" || fail "no refusal of $refused"
done
log_text | grep -qF 'refused : Plugin\link' || fail "no refusal of the link"
# A name whose mark turns the shown order (U+202E) is refused: neither written nor trusted.
log_text | grep -qF 'member refused : Plugin\note\u202etxt.vnf2' || fail "no refusal of the turned name"
ls "$data/Plugin" | grep -q note && fail "the turned name was written"
grep -q note "$data/module.ini" && fail "the turned name was trusted"
close_restarted
echo "installed, used, uninstalled and refused as asked"
