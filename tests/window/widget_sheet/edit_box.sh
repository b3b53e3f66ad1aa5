#!/bin/sh
# The sheet's edit box on a display of its own: xdotool types two lines into it, selects
# everything and copies it; the desktop clipboard, read by xclip, then holds both lines.
set -u
sheet=$1
. "$(dirname "$0")/sheet_fixture.sh"
start_sheet "$sheet" edit

xdotool mousemove $(point edit) || fail "xdotool could not move the pointer"
sleep 0.3
xdotool click 1
sleep 0.5
xdotool type --delay 50 "abc"
xdotool key Return
xdotool type --delay 50 "déf"
sleep 0.3
xdotool key ctrl+a
sleep 0.2
xdotool key ctrl+c
sleep 0.5

copied=$(timeout 10 xclip -selection clipboard -o 2>/dev/null)
[ "$copied" = "$(printf 'abc\ndéf')" ] || fail "the clipboard holds '$copied'"
# One change per character typed: the last leaves seven characters.
[ "$(tail -n1 "$log")" = "edit 7" ] || fail "the last change is not of seven characters"

kill "$sheet_pid" 2>/dev/null
wait "$sheet_pid" 2>/dev/null
echo "PASS"
