#!/bin/sh
# A script with an embedded pixel shader, end to end: "pix.anm2", accepted at the
# trust question, inverts an image object with its "invert" block and paints a
# 3 x 3 red square with obj.putpixel; the preview equals ImageMagick's negation.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"

mkdir -p "$data/Script"
crlf >"$data/Script/pix.anm2" <<'SCRIPT'
--[[pixelshader@invert:
Texture2D src : register(t0);
float4 invert(float4 pos : SV_Position) : SV_Target
{
    float4 c = src.Load(int3(pos.xy, 0));
    return float4(c.a - c.rgb, c.a);
}
]]
obj.pixelshader("invert", "object", "object")
for y = 0, 2 do
  for x = 0, 2 do
    obj.putpixel(x, y, 0xff0000, 1)
  end
end
SCRIPT

{
  small_scene_header
  image_object 0 "$picture" "effect.name=pix"
} | crlf >"$QV_TEST_TMP/pix.vnp2"

write_window_store 2

# The picture centred in the scene, negated, with the square at its top left.
expected="$QV_TEST_TMP/expected.png"
convert -size 320x240 xc:'#3366cc' \( "$picture" -negate -fill '#ff0000' -draw 'rectangle 0,0 2,2' \) \
  -geometry +128+96 -composite -alpha off "$expected" || fail "convert could not make the composite"

# The trust question of the new script file; its confirm button is the wide left one of the bottom row.
title='^スクリプト・プラグインの追加$'
start_editor pix "$QV_TEST_TMP/pix.vnp2"
question=""
for _ in $(seq 1 300); do
  question=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1)
  [ -n "$question" ] && break
  kill -0 "$editor_pid" 2>/dev/null || fail "editor ended before asking for pix.anm2"
  sleep 0.2
done
[ -n "$question" ] || fail "no trust question for pix.anm2"
eval "$(xdotool getwindowgeometry --shell "$question")"
xdotool mousemove --window "$question" $((WIDTH * 35 / 100)) $((HEIGHT - 24)) click 1 ||
  fail "xdotool could not confirm pix.anm2"
wait_main
got="$QV_TEST_TMP/pix.png"
copy_preview_frame "$got"
difference=$(compare -metric AE -fuzz 1% "$got" "$expected" null: 2>&1)
[ "$difference" = "0" ] || fail "the frame differs from ImageMagick's negation in $difference pixels ($(identify "$got"))"
if grep -q "script exception\|script shader load faild" "$data"/Log/*.log; then
  fail "the script failed: $(grep -A1 "script exception\|script shader load faild" "$data"/Log/*.log | head -n2)"
fi
grep -q "trust=1" "$data/module.ini" || fail "module.ini does not keep pix.anm2"
close_editor
echo "pix inverts the picture with its own shader and paints the square"
