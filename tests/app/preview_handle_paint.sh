#!/bin/sh
# The handles of a focused clip in the main preview: on the panel fixture with the clips played
# through "映像再生" and the preview at 100 %, nothing shows in "Anchor" (ff4040) before a
# click focuses the clip on layer 0; after it, the frame's outline lies round the picture
# and the position cross and the 16-pixel rotation circle in "Anchor" at the frame's centre.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

panel_fixture
python3 - "$panel_project" <<'PY' || fail "could not switch the clips to video playback"
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8", newline="").read()
text = text.replace("effect.name=標準描画", "effect.name=映像再生")
open(path, "w", encoding="utf-8", newline="").write(text)
PY
preview_property_store
printf '[Window.preview]\nDisplayZoom=100\n' | crlf >>"$store"
export SDL_AUDIODRIVER=dummy
start_editor handles "$panel_project"
wait_main

# anchor_box: "LEFT TOP RIGHT BOTTOM" of the "Anchor" pixels in the preview's area of the last
# screenshot; nothing when there is none.
anchor_box() {
  picture_search "$QV_TEST_TMP/main_shot.png" '
xs, ys = [], []
for y in range(22, 400):
    for x in range(215, 830):
        if rgb(x, y) == "ff4040":
            xs.append(x)
            ys.append(y)
if xs:
    print(min(xs), min(ys), max(xs), max(ys))'
}

# The picture is on the screen (not the outside colour at the area's middle) without handles.
frame_shown() {
  missed="the preview's middle shows $(shot_pixel 547 212)"
  [ "$(shot_pixel 547 212)" != 101010 ]
}
shot_until "the preview shows no frame" frame_shown
[ -z "$(anchor_box)" ] || fail "handles shown before any focus: $(anchor_box)"

# handles_shown: the outline's box is the 320 x 240 picture, and at its middle the cross's arm
# 7 pixels right shows "Anchor", and the rotation circle 16 pixels above its hue.
handles_shown() {
  set -- $(anchor_box)
  missed="anchor pixels in box: $*"
  [ $# -eq 4 ] || return 1
  [ $(($3 - $1)) -ge 318 ] && [ $(($3 - $1)) -le 322 ] && [ $(($4 - $2)) -ge 238 ] && [ $(($4 - $2)) -le 242 ] ||
    return 1
  cx=$((($1 + $3) / 2))
  cy=$((($2 + $4) / 2))
  set -- $(shot_pixels $((cx + 7)) "$cy" $((cx + 7)) $((cy + 1)) "$cx" $((cy - 16)) "$cx" $((cy - 15)) "$cx" $((cy - 17)))
  missed="$missed; at the centre ($cx, $cy): $*"
  { [ "$1" = ff4040 ] || [ "$2" = ff4040 ]; } && { reddish "$3" || reddish "$4" || reddish "$5"; }
}
# reddish RRGGBB: the thin circle's pixels blend "Anchor" with its black edge, keeping its hue.
reddish() {
  _r=$((0x$(echo "$1" | cut -c1-2)))
  _g=$((0x$(echo "$1" | cut -c3-4)))
  _b=$((0x$(echo "$1" | cut -c5-6)))
  [ "$_r" -ge 120 ] && [ "$_r" -ge $((_g * 2)) ] && [ "$_r" -ge $((_b * 2)) ]
}
xdotool mousemove --window "$main_window" 380 486 click 1 || fail "xdotool could not click the clip"
shot_until "the focused clip shows no handles" handles_shown
echo "handles at the centre ($cx, $cy)"
close_editor
