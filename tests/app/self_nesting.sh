#!/bin/sh
# Projects whose scenes show themselves, each opened in a real run: the root showing scene 1
# whose "シーン" object shows scene 1 again; the root showing scene 1, which shows scene 2, which
# shows scene 1; and the first form opened on scene 1. Each preview draws the other objects (the
# root's red circle, scene 1's green square, as ImageMagick counts them on the screen), the log
# says once that a scene was shown inside itself, and the editor ends at the
# window's close.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
export SDL_AUDIODRIVER=dummy

# project FILE SHOWN_BY_ONE SHOWN_BY_TWO CURRENT: root shows scene 1 beside a red circle;
# scene 1 shows SHOWN_BY_ONE beside a green square, scene 2 shows SHOWN_BY_TWO; CURRENT is open.
project() {
  {
    cat <<PROJECT
[project]
version=2001000
display.scene=$4
preview.scene=0
PROJECT
    for id in 0 1 2; do
      printf '[scene.%s]\nscene=%s\nname=S%s\nvideo.width=320\nvideo.height=240\n' "$id" "$id" "$id"
      printf 'video.rate=30\nvideo.scale=1\nvideo.background=000000\naudio.rate=48000\n'
    done
    next_object=0
    numbered_object 0 0,99 "$(effect シーン シーン=1)" "$(drawing_effect)"
    numbered_object 1 0,99 "$(effect 図形 図形の種類=円 サイズ=60 色=ff0000)" "$(drawing_effect 100.00 0.00)"
    # Scene objects carry their scene's number.
    scene_object() {
      printf '[%s]\nscene=%s\nlayer=%s\nframe=0,99\n' "$next_object" "$1" "$2"
      printf '[%s.0]\n%s\n[%s.1]\n%s\n' "$next_object" "$3" "$next_object" "$(drawing_effect "$4" 0.00)"
      next_object=$((next_object + 1))
    }
    scene_object 1 0 "$(effect シーン シーン="$2")" 0.00
    scene_object 1 1 "$(effect 図形 図形の種類=四角形 サイズ=60 色=00ff00)" -100.00
    scene_object 2 0 "$(effect シーン シーン="$3")" 0.00
  } | crlf >"$1"
}

# colour_pixels R G B: the screen's pixels within 8 % of that colour.
colour_pixels() {
  import -window root "$QV_TEST_TMP/screen.png" 2>/dev/null || { echo 0; return; }
  convert "$QV_TEST_TMP/screen.png" -fuzz 8% -fill black +opaque "rgb($1,$2,$3)" -fill white -opaque "rgb($1,$2,$3)" \
    -format '%[fx:mean*w*h]' info: 2>/dev/null | cut -d. -f1
}

# shows NAME COLOUR...: within a minute the screen holds 300 pixels or more of each colour.
shows() {
  _name=$1
  shift
  for _ in $(seq 1 120); do
    _all=1
    for _colour in "$@"; do
      # shellcheck disable=SC2086
      [ "$(colour_pixels $(echo "$_colour" | tr , ' '))" -ge 300 ] 2>/dev/null || _all=0
    done
    [ "$_all" = 1 ] && return 0
    sleep 0.5
  done
  [ -n "${QV_KEEP:-}" ] && cp "$QV_TEST_TMP/screen.png" "$QV_KEEP/$_name.png"
  fail "$_name: the preview does not show the other objects ($*)"
}

red=255,0,0
green=0,255,0
for form in "self 1 0 0 $red $green" "pair 2 1 0 $red $green" "opened 1 0 1 $green"; do
  # shellcheck disable=SC2086
  set -- $form
  name=$1
  file="$QV_TEST_TMP/$name.vnp2"
  project "$file" "$2" "$3" "$4"
  shift 4
  rm -rf "$data"
  write_window_store 2
  start_editor "$name" "$file"
  wait_main
  shows "$name" "$@"
  close_main
  wait_exit
  [ "$status" -eq 0 ] || fail "$name: the editor did not end after the close (status $status)"
  warnings=$(cat "$data"/Log/*.log | grep -c "recursive scene")
  [ "$warnings" -eq 1 ] || fail "$name: $warnings lines say that a scene was shown inside itself, not one"
done
echo "three projects of scenes inside themselves drawn and closed"
