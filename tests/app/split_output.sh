#!/bin/sh
# A movie object split with S in a real run, then written by "AVIファイル出力": a 90-frame,
# 320 x 240, 30 fps testsrc clip with a noise sound on a scene of its own size, the cursor at
# frame 40, where a split makes the right piece's play position a time that is not a whole
# millisecond. ffmpeg decodes the written file: every frame is the clip's own frame of that
# number, and the sound of each piece is the clip's sound from that piece's frames on, the right
# piece's starting inside the clip's frame 40.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

source_avi="$QV_TEST_TMP/source.avi"
raw_movie "$source_avi" 3 "anoisesrc=color=white:sample_rate=48000:amplitude=0.3:seed=7"

cut=40
project="$QV_TEST_TMP/split.vnp2"
{
  scene_header -a 48000 -c "$cut" 320 240
  printf '[0]\nlayer=0\nframe=0,89\n[0.0]\n%s\n[0.1]\n%s\n' \
    "$(effect 動画ファイル "ファイル=$source_avi" 音声付き=1)" "$(effect 映像再生 音量=100.00 左右=0.00)"
} | crlf >"$project"

write_window_store 2
start_editor split "$project"
wait_main
wait_watched
# Tab focuses the one object; S splits it at the cursor.
xdotool windowfocus --sync "$main_window" key --delay 100 Tab s || fail "xdotool could not press Tab and S"
log_shows 600 "split object num=1 frame=$cut" || fail "S did not split the object at frame $cut"
# Saved, the run closes without asking.
xdotool windowfocus --sync "$main_window" key ctrl+s || fail "xdotool could not press Ctrl+S"
for _ in $(seq 1 600); do
  grep -q "^frame=$cut,89" "$project" && break
  sleep 0.1
done
grep -q "^frame=$cut,89" "$project" || fail "the saved project holds no piece from frame $cut"

written="$QV_TEST_TMP/written.avi"
output_to "$written"
wait_output_complete
close_editor

frame_md5s "$source_avi" >"$QV_TEST_TMP/source.md5"
frame_md5s "$written" >"$QV_TEST_TMP/written.md5"
[ "$(wc -l <"$QV_TEST_TMP/source.md5")" -eq 90 ] || fail "the clip does not decode to 90 frames"
[ "$(sort -u "$QV_TEST_TMP/source.md5" | wc -l)" -eq 90 ] || fail "the clip's frames are not all different"
[ "$(wc -l <"$QV_TEST_TMP/written.md5")" -eq 90 ] || fail "the written file does not hold 90 frames"
# Each written frame as the number of the clip's frame it equals (-1 for none), one a line.
shown=$(awk 'NR == FNR { number[$0] = FNR - 1; next } { print ($0 in number) ? number[$0] : -1 }' \
  "$QV_TEST_TMP/source.md5" "$QV_TEST_TMP/written.md5")
expected=$(seq 0 89)
[ "$shown" = "$expected" ] || fail "written frames show the clip's frames $(echo "$shown" | tr '\n' ' ')"

ffmpeg -loglevel error -i "$source_avi" -vn -c:a pcm_s16le "$QV_TEST_TMP/source.wav" || fail "no source sound"
ffmpeg -loglevel error -i "$written" -vn -c:a pcm_s16le "$QV_TEST_TMP/written.wav" || fail "no sound written"
python3 - "$QV_TEST_TMP/source.wav" "$QV_TEST_TMP/written.wav" "$cut" <<'PY' || fail "the sound does not follow the pictures"
import sys
import wave

import numpy as np


def samples(path):
    with wave.open(path) as file:
        data = np.frombuffer(file.readframes(file.getnframes()), dtype="<i2")
        return data.reshape(-1, file.getnchannels())[:, 0].astype(np.float64)


source, written, cut = samples(sys.argv[1]), samples(sys.argv[2]), int(sys.argv[3])
frame = 48000 // 30
window = 480


def offset(at):
    """How many samples later in the clip the written sound at sample `at` lies, within a frame
    either way, by the best normalised correlation of a window; the correlation must be close."""
    piece = written[at:at + window]
    best = (-2.0, 0)
    for shift in range(-frame, frame):
        if at + shift < 0 or at + shift + window > len(source):
            continue
        match = source[at + shift:at + shift + window]
        scale = np.linalg.norm(piece) * np.linalg.norm(match)
        if scale > 0:
            best = max(best, (float(np.dot(piece, match) / scale), shift))
    if best[0] < 0.99:
        sys.exit("sample %d matches no sound of the clip (best correlation %.3f)" % (at, best[0]))
    return best[1]


left = [offset(at) for at in (5 * frame, (cut - 1) * frame)]
right = [offset(at) for at in (cut * frame, (cut + 1) * frame, 80 * frame)]
print("left piece offsets", left, "right piece offsets", right)
if left != [0, 0]:
    sys.exit("the left piece's sound is not the clip's own")
if len(set(right)) != 1 or not 0 <= right[0] < frame:
    sys.exit("the right piece's sound does not start in the clip's frame %d" % cut)
PY
echo "the split clip's 90 frames are the clip's own; its sound follows them"
