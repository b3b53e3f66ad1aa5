#!/bin/sh
# The sheet's edit box on a display of its own: xdotool types two lines into it, selects
# everything and copies it; the desktop clipboard, read by xclip, then holds both lines.
set -u
sheet=$1
. "$(dirname "$0")/sheet_fixture.sh"
start_sheet "$sheet" edit
bind_keysyms eacute

xdotool mousemove $(point edit) || fail "xdotool could not move the pointer"
sleep 0.3
xdotool click 1
sleep 0.5
# One change per character typed: the last leaves seven characters.
xdotool type --delay 50 "abc"
wait_callback "edit 3"
xdotool key Return
wait_callback "edit 4"
xdotool type --delay 50 "déf"
wait_callback "edit 7"
xdotool key ctrl+a
xdotool key ctrl+c

want=$(printf 'abc\ndéf')
for _ in $(seq 1 100); do
  copied=$(timeout 10 xclip -selection clipboard -o 2>/dev/null)
  [ "$copied" = "$want" ] && break
  sleep 0.1
done
[ "$copied" = "$want" ] || fail "the clipboard holds '$copied'"
[ "$(tail -n1 "$log")" = "edit 7" ] || fail "the last change is not of seven characters"

kill "$sheet_pid" 2>/dev/null
wait "$sheet_pid" 2>/dev/null
echo "PASS"
