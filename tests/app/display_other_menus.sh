#!/bin/sh
# The Display and Other menus in a real run: the XY grid switched on from the menu reaches the
# store at exit; a layout created from the menu is written, listed at once and applied from the
# list; the log folder goes to the desktop's opener as a file address; the version box shows.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

# A stand-in opener first on PATH records what the desktop would open.
opener_dir="$QV_TEST_TMP/opener"
opened="$QV_TEST_TMP/opened"
mkdir -p "$opener_dir"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$opened" >"$opener_dir/xdg-open"
chmod +x "$opener_dir/xdg-open"
export PATH="$opener_dir:$PATH"
# No desktop of its own, so the toolkit hands addresses to xdg-open.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

write_window_store

# walk KEYS...: from the bar's first menu ("ファイル"), presses the keys.
walk() {
  open_menu_bar
  sleep 0.3
  xdotool key --delay 150 "$@" || fail "xdotool could not press $*"
  sleep 0.5
}

start_editor menus
wait_main
wait_watched

# The Display menu, three left of File (right of File, the Edit menu's first entry opens its
# sub-menu), opens on its first entry: Up wraps to "プレビュー再生"; eight up is "グリッド(XY軸)の表示".
walk Left Left Left Up Up Up Up Up Up Up Up Return

# "レイアウト" holds only "レイアウトを作成": the name box, "mine", its OK button left of
# キャンセル at the bottom right (Return stays in the name box).
walk Left Left Left Right Return
dialog=$(named_window レイアウトを作成) || fail "no layout name box"
sleep 0.5
xdotool windowfocus --sync "$dialog" type --delay 50 mine || fail "xdotool could not type the name"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH - 145)) $((HEIGHT - 22)) click 1 ||
  fail "xdotool could not press the dialog's OK"
layout="$data/Default/mine.layout"
wait_until "no $layout written" test -s "$layout"

# "レイヤー編集", the first panel below the layouts, hidden from the menu ...
walk Left Left Left Down Return
# ... and shown again by "mine", now the list's first entry: were it not listed, the entry
# would be "レイアウトを作成" and ask for a name.
walk Left Left Left Right Return
named_window レイアウトを作成 30 >/dev/null && fail "the layout list did not show mine"

# The Other menu (left of File): "アプリケーションデータ" is its fourth entry; in it, Up wraps from
# the first entry to the last, and "ログファイルフォルダ" is the one before.
walk Left Down Down Down Right Up Up Return
wait_until "nothing reached the opener" test -s "$opened"

# "バージョン情報" is the Other menu's last entry.
before=$(visible_windows)
walk Left Up Return
box=$(new_window "$before") || fail "no version box"
[ "$(xdotool getwindowname "$box")" = "Quelmo Vantor2" ] || fail "the box is \"$(xdotool getwindowname "$box")\""
named_window "Quelmo Vantor2" >/dev/null || fail "named_window does not find the box"
press_return "$box"
wait_gone "$box"

close_editor menus

[ "$(store_value Render.video GridXY)" = 1 ] || fail "GridXY is $(store_value Render.video GridXY), not 1"
[ "$(store_value Window.edit hide)" = 0 ] || fail "the timeline stayed hidden: mine was not applied"

# The layout as another reader sees it: configparser against a line reader of our own.
python3 - "$layout" >"$QV_TEST_TMP/layout.json" <<'PY' || fail "the line reader could not read $layout"
import json, sys
sections = []
for line in open(sys.argv[1], encoding="utf-8", newline="").read().split("\r\n")[:-1]:
    if line.startswith("[") and line.endswith("]"):
        sections.append([line[1:-1], []])
    elif "=" in line and sections:
        key, value = line.split("=", 1)
        sections[-1][1].append([key, value])
print(json.dumps(sections, ensure_ascii=False))
PY
grep -q '"Window.edit"' "$QV_TEST_TMP/layout.json" || fail "no timeline section in $layout"
python3 "$QV_SOURCE_DIR/tests/tools/ini_check.py" "$layout" "$QV_TEST_TMP/layout.json" || fail "$layout not read alike"

log_folder="$data/Log/"
grep -qx "file://$log_folder" "$opened" || fail "the opener got $(cat "$opened"), not file://$log_folder"
[ "$(wc -l <"$opened")" -eq 1 ] || fail "the opener ran more than once: $(cat "$opened")"
echo "grid on, layout mine written and applied, log folder opened as file://$log_folder, version box shown"
