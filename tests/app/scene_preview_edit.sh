#!/bin/sh
# The scene preview ("シーン再生") shows scenes as they are: it shows the root, whose "シーン"
# object shows scene 1, while scene 1 is edited on the timeline and the main preview is hidden.
# Deleting scene 1's white square (a click on its strip, Delete) takes it out of the scene
# preview's picture, as ImageMagick counts the white pixels there.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"
export SDL_AUDIODRIVER=dummy

# The timeline at the left, the scene preview at the right, every other panel hidden; the
# picture strips in magenta, to be found on the screen.
write_store "[Window]" "x=0" "y=0" "w=1280" "h=800" "[Logger]" "FileLogLevel=2" \
  "[Window.edit]" "left=0" "top=0" "right=0.6" "bottom=1" "area=4" "hide=0" \
  "[Window.scene.preview]" "left=0.6" "top=0" "right=1" "bottom=1" "area=1" "hide=0"
for panel in preview setting setting.color setting.text setting.time layer.setting explorer:1 log scene.list \
  object.list system.info graph.histogram; do
  printf '[Window.%s]\r\nhide=1\r\n' "$panel" >>"$store"
done
strip=ff00ff
printf '[Color]\r\nObjectVideo=%s,%s\r\n' "$strip" "$strip" >"$data/style.conf"

project="$QV_TEST_TMP/scenes.vnp2"
{
  cat <<'PROJECT'
[project]
version=2001000
display.scene=1
preview.scene=0
PROJECT
  for id in 0 1; do
    printf '[scene.%s]\nscene=%s\nname=S%s\nvideo.width=320\nvideo.height=240\n' "$id" "$id" "$id"
    printf 'video.rate=30\nvideo.scale=1\nvideo.background=000000\naudio.rate=48000\n'
  done
  next_object=0
  numbered_object 0 0,99 "$(effect シーン シーン=1)" "$(drawing_effect)"
  printf '[1]\nscene=1\nlayer=0\nframe=0,99\n'
  printf '[1.0]\n%s\n[1.1]\n%s\n' "$(effect 図形 図形の種類=四角形 サイズ=80 色=ffffff)" "$(drawing_effect)"
} | crlf >"$project"

shot="$QV_TEST_TMP/screen.png"
# preview_white: the white pixels of the scene preview's side of the screen.
preview_white() {
  import -window root "$shot" 2>/dev/null || { echo 0; return; }
  convert "$shot" -crop 500x760+775+30 +repage -fuzz 4% -fill black +opaque white -fill white -opaque white \
    -format '%[fx:mean*w*h]' info: 2>/dev/null | cut -d. -f1
}
shows_square() {
  missed="$(preview_white) white pixels"
  [ "$(preview_white)" -ge 2000 ] 2>/dev/null
}
square_gone() {
  missed="$(preview_white) white pixels"
  [ "$(preview_white)" -lt 100 ] 2>/dev/null
}

start_editor scene-preview-edit "$project"
wait_main
wait_until "the scene preview does not show scene 1's square" shows_square

# The square's strip on the timeline: the magenta box left of the scene preview.
box=""
for _ in $(seq 1 100); do
  import -window root "$shot" 2>/dev/null
  box=$(convert "$shot" -crop 760x780+0+20 +repage -fuzz 4% -fill black +opaque "#$strip" -fill white \
    -opaque "#$strip" -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
  set -- $box
  [ "$#" -eq 4 ] && [ "$1" -gt 10 ] && [ "$1" -lt 760 ] && break
  sleep 0.1
done
set -- $box
[ "$#" -eq 4 ] && [ "$1" -gt 10 ] && [ "$1" -lt 760 ] || fail "no strip of the square on the timeline ($box)"
xdotool mousemove --window "$main_window" 300 400 mousemove --window "$main_window" $(($3 + $1 / 2)) \
  $((20 + $4 + $2 / 2)) click 1 || fail "xdotool could not click the strip"
sleep 0.5
xdotool key --window "$main_window" Delete || fail "xdotool could not press Delete"
log_shows 100 "delete object" || fail "Delete did not delete the square"
wait_until "the scene preview keeps scene 1's deleted square" square_gone
# Saved, so that the close asks nothing.
xdotool key --window "$main_window" ctrl+s || fail "xdotool could not press Ctrl+S"
log_shows 600 "save project file" || fail "Ctrl+S did not save the project"
close_editor scene-preview-edit
echo "the scene preview let the deleted square go"
