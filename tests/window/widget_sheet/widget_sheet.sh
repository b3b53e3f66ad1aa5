#!/bin/sh
# The widget sheet on a display of its own, driven by xdotool: the check button clicked
# on and off, the scroll bar's track clicked below its thumb, the zoom gauge clicked near
# its left end, the drop-down, slider and colour input, and a click on a button's tip. The
# sheet's file then holds exactly these callbacks and values.
set -u
sheet=$1
. "$(dirname "$0")/sheet_fixture.sh"
start_sheet "$sheet" check

# waitpoint NAME: waits until the sheet printed the point NAME.
waitpoint() {
  for _ in $(seq 1 600); do
    [ -n "$(point "$1")" ] && return 0
    sleep 0.1
  done
  fail "the sheet printed no point $1"
}

# The check button twice, apart by more than a double click: on, then off.
xdotool mousemove $(point check) || fail "xdotool could not move the pointer"
sleep 0.3
xdotool click 1
wait_callback "check 1"
sleep 0.8
xdotool click 1
wait_callback "check 0"
sleep 0.8
# The scroll bar's track below the thumb of 0..9 of 0..99: one page on, to 9.
xdotool mousemove $(point scroll-below-thumb)
sleep 0.3
xdotool click 1
wait_callback "scroll 9"
sleep 0.8
# The gauge of 130 pixels at x = 2: 0.6 of 30 and 0.4 of 40.
xdotool mousemove $(point gauge-at-2)
sleep 0.3
xdotool click 1
wait_callback "zoom 34"
sleep 1

# The drop-down: two entries with Ctrl held apply and keep it open, so a plain click on a
# third still reaches it, applies and closes it. Closed, it leaves no window of the sheet
# mapped that was not before (a tip shown before may go).
sheet_windows() {
  xdotool search --onlyvisible --pid "$sheet_pid" 2>/dev/null | sort
}
new_windows() {
  sheet_windows | comm -13 "$QV_TEST_TMP/before" -
}
same_windows() {
  for _ in $(seq 1 30); do
    [ -z "$(new_windows)" ] && return 0
    sleep 0.1
  done
  fail "$1 left windows mapped: $(new_windows |
    while read -r id; do echo "$id '$(xdotool getwindowname "$id")'" $(xdotool getwindowgeometry "$id"); done)"
}
sheet_windows >"$QV_TEST_TMP/before"
xdotool mousemove $(point choice)
sleep 0.3
xdotool click 1
waitpoint choice-3
sleep 0.5
xdotool mousemove $(point choice-1)
sleep 0.3
xdotool keydown ctrl click 1 keyup ctrl
wait_callback "choice 1"
sleep 0.5
xdotool mousemove $(point choice-2)
sleep 0.3
xdotool keydown ctrl click 1 keyup ctrl
wait_callback "choice 2"
sleep 0.5
xdotool mousemove $(point choice-3)
sleep 0.3
xdotool click 1
wait_callback "choice 3"
sleep 0.8
same_windows "the drop-down list"
# Opened again, a click on the check button only closes it; the next one reaches the button.
xdotool mousemove $(point choice)
sleep 0.3
xdotool click 1
sleep 0.8
xdotool mousemove $(point check)
sleep 0.3
xdotool click 1
sleep 0.8
same_windows "the drop-down list closed by a click outside"
xdotool click 1
wait_callback "check 1"
sleep 0.8

# The slider: a click opens its text box with everything selected; "2*3" typed replaces it
# and LuaJIT's 6 is applied, live, then Return closes the box.
xdotool mousemove $(point slider)
sleep 0.3
xdotool click 1
sleep 0.5
xdotool type --delay 80 "2*3"
xdotool key Return
wait_callback "slider 6"
sleep 0.8

# The colour input: six digits typed into its box are applied, Escape keeps them.
xdotool mousemove $(point input)
sleep 0.3
xdotool click 1
sleep 0.5
xdotool type --delay 80 "a1b2c3"
xdotool key Escape
wait_callback "input 10597059"

# Resting on the button shows its tip over the wide button below; a click on the tip's middle
# reaches that button, and the tip is gone.
xdotool mousemove $(point tip-button)
tip=""
for _ in $(seq 1 50); do
  tip=$(xdotool search --onlyvisible --name "下のボタンの上のヒント" 2>/dev/null | head -n1)
  [ -n "$tip" ] && break
  sleep 0.1
done
[ -n "$tip" ] || fail "the button's tip did not show"
eval "$(xdotool getwindowgeometry --shell "$tip")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.8
[ -z "$(xdotool search --onlyvisible --name "下のボタンの上のヒント" 2>/dev/null)" ] || fail "the tip stayed after the click"

kill "$sheet_pid" 2>/dev/null
wait "$sheet_pid" 2>/dev/null

expected=$(printf 'check 1\ncheck 0\nscroll 9\nzoom 34\nchoice 1\nchoice 2\nchoice 3\ncheck 1\nslider 2\nslider 6\ninput 10597059\nunder-tip 1')
[ "$(cat "$log")" = "$expected" ] || fail "the callbacks differ from: $(echo "$expected" | tr '\n' ';')"
echo "PASS"
