#!/bin/sh
# The sample general plug-in in a real run: its registrations at start-up, its Edit menu entry
# putting a text object at the cursor, its project data saved and read back, its cache-clear
# line, and its own X11 window shown as a panel below the panel's title header, kept through
# floating and docking again (from the header the floating panel keeps), hidden with the panel;
# the panel's "設定", docked and floating, runs its configuration.
set -u
program=$1
xwindow=$2
sample=$3
. "$(dirname "$0")/fixture.sh"

colour=3cb371
text="kept by general_sample"
project="$QV_TEST_TMP/sample.vnp2"
scene_header -c 15 640 480 | crlf >"$project"
# The sample's panel alone at the right of the timeline; the other panels hidden.
write_window_store 2
{
  printf '%s\n' "[Window.edit]" "left=0" "top=0" "right=0.75" "bottom=1" "area=4" "hide=0" \
    "[Window.サンプル]" "left=0.75" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
  for panel in preview scene.preview setting setting.color setting.text setting.time layer.setting explorer:1 log \
    scene.list object.list system.info graph.histogram; do
    printf '[Window.%s]\nhide=1\n' "$panel"
  done
} | crlf >>"$store"
mkdir -p "$data/Plugin"
cp "$sample" "$data/Plugin/general_sample.vnx2"
printf '%s\n' "[general_sample.vnx2]" "trust=1" | crlf >"$data/module.ini"

# key KEYS...: presses the keys on the main window.
key() {
  xdotool windowfocus --sync "$main_window" key --delay 100 "$@" || fail "xdotool could not press $*"
}

# sample_shown PICTURE: sets sample_x, sample_y, the top left of the sample's colour in the
# picture; status 1 and `missed` set when it shows nowhere.
sample_shown() {
  set -- $(find_colour "$1" "$colour" 0 0 1280 800)
  [ $# -eq 2 ] || { missed="the sample's colour shows nowhere"; return 1; }
  sample_x=$1
  sample_y=$2
}
sample_gone() {
  set -- $(find_colour "$1" "$colour" 0 0 1280 800)
  [ $# -eq 0 ] || { missed="the sample's colour still shows at $*"; return 1; }
}

# inside WINDOW TOP: whether the X11 window lies inside TOP (TOP or one of its parents).
inside() {
  _window=$(($1))
  while [ "$_window" -ne 0 ]; do
    [ "$_window" -eq $(($2)) ] && return 0
    _window=$(xwininfo -tree -id "$_window" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$_window" ] || return 1
    _window=$((_window))
  done
  return 1
}

# menu_in WINDOW X Y KEYS...: menu_at on another window of the program.
menu_in() {
  _before=$(visible_windows)
  xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "xdotool could not click at $2,$3"
  new_window "$_before" >/dev/null || fail "no menu at $2,$3"
  shift 3
  sleep 0.3
  xdotool key --delay 100 "$@" || fail "xdotool could not press $*"
  sleep 0.5
}

# log_count_is N TEXT: whether the editor's logs hold the text on N lines.
log_count_is() {
  [ "$(cat "$data"/Log/*.log 2>/dev/null | grep -cF "$2")" -eq "$1" ] || { missed="not $1 lines '$2'"; return 1; }
}

floating_closed() {
  ! xdotool search --onlyvisible --name '^サンプル$' 2>/dev/null | grep -qx "$floating"
}

start_editor sample "$project"
wait_main
wait_watched

# 1. Start-up, in the order the sample registers.
log_shows 100 "LoadLibrary: $data/Plugin/general_sample.vnx2" || fail "no LoadLibrary line"
for line in "register common plugin [$data/Plugin/general_sample.vnx2]" "register edit menu [テキストを配置]" \
  "register project load handler [general_sample]" "register project save handler [general_sample]" \
  "register cache clear handler [general_sample]" "register config menu [general_sample の設定]" \
  "register window client [サンプル]" "create edit handle [general_sample]"; do
  log_shows 10 "$line" || fail "no line '$line'"
done

# 2. The docked panel: the title header, then the sample's window.
shot_until "the sample's window was not shown" sample_shown "$QV_TEST_TMP/main_shot.png"
style="$(dirname "$program")/style.conf"
header=$(sed -n 's/^TitleHeaderHeight=\([0-9]*\).*/\1/p' "$style" | head -n1)
header_colour=$(sed -n 's/^TitleHeader=\([0-9a-f]*\).*/\1/p' "$style" | head -n1)
background=$(sed -n 's/^Background=\([0-9a-f]*\).*/\1/p' "$style" | head -n1)
[ -n "$header" ] && [ -n "$header_colour" ] && [ -n "$background" ] || fail "no header in the style"
# The header's rows, then its two rows of background, then the window.
set -- $(shot_pixels $((sample_x + 30)) $((sample_y - 2 - header)) $((sample_x + 30)) $((sample_y - 3)) \
  $((sample_x + 30)) $((sample_y - 1)))
[ "$*" = "$header_colour $header_colour $background" ] || fail "above the sample's window at y $sample_y: $*"
panel_x=$sample_x
panel_y=$sample_y
header_y=$((sample_y - 2 - header / 2))

# 3. The panel's menu ends with "設定" (after detach and grouping), which runs the sample's
# configuration with its edit handle.
menu_at 1 $((panel_x + 12)) "$header_y" Down Down Down Return
log_shows 100 "general_sample: configure, scene 640x480" || fail "設定 did not reach the sample"

# 4. Edit ▸ プラグイン ▸ テキストを配置, then Ctrl+S.
open_menu_bar
xdotool key --delay 150 Right Up Up Up Right Return || fail "xdotool could not walk the menu"
save_and_wait_for "$text" project_value "$project" 0.0 テキスト
[ "$(project_value "$project" 0.0 effect.name)" = テキスト ] || fail "the new object's first effect is not テキスト"
[ "$(project_value "$project" 0 frame | cut -d, -f1)" = 15 ] || fail "the text does not start at the cursor"
python3 - "$project" "$text" <<'PY' || fail "the sample's project data was not saved"
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
sections = [s for s in parser.sections() if s.startswith("plugin.")]
if len(sections) != 1:
    sys.exit("plugin sections %s" % sections)
data = parser[sections[0]]
want = bytes((i * 37 + 11) & 0xFF for i in range(4096)).hex()
if data.get("plugin.name") != "general_sample" or data.get("text") != sys.argv[2] or data.get("bytes") != want:
    sys.exit(dict(data))
PY

# 5. Edit ▸ キャッシュを破棄 (second from the menu's end): the handler's line with the cursor frame.
open_menu_bar
xdotool key --delay 150 Right Up Up Return || fail "xdotool could not walk the menu"
log_shows 100 "general_sample: cache cleared at frame 15" || fail "no cache-clear line with frame 15"

# 6. The header's close button hides the panel and the window with it.
eval "$(xdotool getwindowgeometry --shell "$main_window")"
xdotool mousemove --window "$main_window" $((WIDTH - 12)) "$header_y" click 1 || fail "xdotool could not close the panel"
shot_until "the sample's window stayed shown with its panel hidden" sample_gone "$QV_TEST_TMP/main_shot.png"
close_editor sample

# 7. Reopened with the panel shown again: the load handler reads the string and the bytes back.
python3 - "$store" <<'PY' || fail "could not show the panel again in the store"
import sys
lines = open(sys.argv[1], encoding="utf-8", newline="").read().split("\r\n")
section = ""
for i, line in enumerate(lines):
    if line.startswith("["):
        section = line
    elif section == "[Window.サンプル]" and line == "hide=1":
        lines[i] = "hide=0"
        break
else:
    sys.exit("no hide=1 in [Window.サンプル]")
open(sys.argv[1], "w", encoding="utf-8", newline="").write("\r\n".join(lines))
PY
start_editor reopened "$project"
wait_main
log_shows 300 "general_sample: loaded [$text], bytes intact" || fail "the load handler did not read the data back"

# 8. Detached from the panel's menu, the same X11 window moves into the floating panel, below the
# header that the floating panel keeps; the main window no longer shows it.
shot_until "the sample's window was not shown again" sample_shown "$QV_TEST_TMP/main_shot.png"
[ "$sample_y" -eq "$panel_y" ] || fail "shown again at y $sample_y"
sample_window=$(grep -ho 'general_sample: window 0x[0-9a-f]*' "$(ls -t "$data"/Log/*.log | head -n1)" | tail -n1 |
  sed 's/.* //')
[ -n "$sample_window" ] || fail "the sample did not log its window"
inside "$sample_window" "$main_window" || fail "the sample's window is not inside the main window"
menu_at 1 $((sample_x + 12)) "$header_y" Down Return
floating=$(named_window '^サンプル$') || fail "no floating window サンプル"
floating_shot="$QV_TEST_TMP/floating.png"
floating_shown() {
  import -window "$floating" "$floating_shot" 2>/dev/null && sample_shown "$floating_shot"
}
wait_until "the sample's window did not move into the floating panel" floating_shown
[ "$sample_x" -eq 0 ] && [ "$sample_y" -eq $((header + 2)) ] ||
  fail "the floating panel's window starts at $sample_x,$sample_y"
set -- $(picture_search "$floating_shot" 'print(rgb(30, 1), rgb(30, int(sys.argv[1]) - 1), rgb(30, int(sys.argv[1]) + 1))' \
  "$header")
[ "$*" = "$header_colour $header_colour $background" ] || fail "above the floating panel's window: $*"
inside "$sample_window" "$floating" || fail "the sample's window is not inside the floating window"
wait_until "the main window still shows the sample's window" shot_then sample_gone "$QV_TEST_TMP/main_shot.png"

# 9. The floating panel's header menu is its window's own: "ウィンドウを統合", then "設定", which
# runs the sample's configuration once more.
menu_in "$floating" 12 $((header / 2)) Down Down Return
wait_until "設定 of the floating panel did not reach the sample" log_count_is 2 "general_sample: configure, scene 640x480"

# 10. "ウィンドウを統合" docks the panel again, rebuilt around the same window, below its header in
# the main window; the floating window goes.
menu_in "$floating" 12 $((header / 2)) Down Return
wait_until "the floating window stayed" floating_closed
shot_until "the sample's window was not docked again" sample_shown "$QV_TEST_TMP/main_shot.png"
set -- $(shot_pixels $((sample_x + 30)) $((sample_y - 2 - header)) $((sample_x + 30)) $((sample_y - 3)) \
  $((sample_x + 30)) $((sample_y - 1)))
[ "$*" = "$header_colour $header_colour $background" ] || fail "above the docked-again window at y $sample_y: $*"
inside "$sample_window" "$main_window" || fail "the same window is not docked again"
log_shows 10 "not found window client" && fail "the rebuild did not find its client"

# 11. Detached once more, closing the floating window hides the panel and the plug-in's window.
menu_at 1 $((sample_x + 12)) $((sample_y - 2 - header / 2)) Down Return
floating=$(named_window '^サンプル$') || fail "no floating window サンプル the second time"
wait_until "the sample's window did not move into the floating panel again" floating_shown
floating_gone() {
  floating_closed && import -window root "$floating_shot" 2>/dev/null && sample_gone "$floating_shot"
}
"$xwindow" close "$floating"
wait_until "the sample's window stayed shown with its floating panel closed" floating_gone
close_editor reopened
echo "sample plug-in: registered, text at frame 15, data kept, cache line, window docked, hidden," \
  "floating with its menu, docked again, hidden"
