#!/bin/sh
# The audio spectrum in a real run: a "スクリプト制御" line prints obj.getaudio's 64-band
# spectrum of a 1 kHz sine that sox made, at frame 3 of a 30 fps, 48 kHz scene; the SCRIPT
# line of the log file equals tests/tools/spectrum_reference.py over the same 1,600 samples.
# A log line is cut at 1,023 bytes together with its line break, and 64 printed numbers
# run past that: the values before the cut are compared, the cut one is dropped.
set -u
program=$1
xwindow=$2
. "$QV_SOURCE_DIR/tests/app/fixture.sh"

sine="$QV_TEST_TMP/sine.wav"
sox -n -r 48000 -c 1 -b 16 "$sine" synth 1 sine 1000 vol 0.5 || fail "sox could not make the sine"
samples="$QV_TEST_TMP/frame3.f32"
sox "$sine" -t f32 -c 1 "$samples" trim 4800s 1600s || fail "sox could not cut frame 3's samples"

picture="$QV_TEST_TMP/picture.png"
test_picture "$picture"
{
  scene_header -b 3366cc -a 48000 -c 3 320 240
  image_object -f 0,29 0 "$picture" \
    "$(script_filter "print(table.concat(select(3, obj.getaudio(nil, \"$sine\", \"spectrum\", 64)), \",\"))")"
} | crlf >"$QV_TEST_TMP/spectrum.vnp2"

write_window_store 2
rm -f "$data"/Log/*.log
start_editor spectrum "$QV_TEST_TMP/spectrum.vnp2"
wait_main
reference="$QV_TEST_TMP/reference.txt"
/usr/bin/python3 "$QV_SOURCE_DIR/tests/tools/spectrum_reference.py" spectrum "$samples" 1 64 >"$reference" \
  || fail "the reference failed"
# compare: the SCRIPT lines of the log against the reference. A frame drawn before the
# project's cursor was set prints its own spectrum too, so the cursor frame's line is the one
# that matches; without one, the verdict names the first line's first difference.
compare() {
  grep -h "\[SCRIPT\]" "$data"/Log/*.log 2>/dev/null | sed -e 's/^\[[^]]*\] \[SCRIPT\] \[[^]]*\] //' -e 's/\[.*//' |
    tr -d '\r' | /usr/bin/python3 -c '
import sys
want = [float(v) for v in open(sys.argv[1]).read().split()]
first = None
for line in sys.stdin.read().split("\n"):
    if not line.strip():
        continue
    got = line.strip().split(",")
    if len(got) < len(want):
        got = got[:-1]
    got = [float(v) for v in got]
    if len(got) < 56 or len(got) > len(want):
        verdict = "%d values of %d" % (len(got), len(want))
    else:
        bad = [(i, g, w) for i, (g, w) in enumerate(zip(got, want)) if abs(g - w) > max(1e-3, abs(w) * 1e-4)]
        if not bad:
            print("%d values compared, peak %.1f at band %d" % (len(got), max(want), want.index(max(want))))
            sys.exit(0)
        verdict = "band %d is %r, the reference %r" % bad[0]
    first = first or verdict
print(first or "no SCRIPT line")
sys.exit(1)
' "$reference"
}
# A hang guard, not a time limit: a loaded machine can take long to draw the cursor frame.
for _ in $(seq 1 600); do
  verdict=$(compare) && break
  sleep 0.1
done
close_editor
verdict=$(compare) || fail "the printed spectrum differs: $verdict ($(grep -h "script" "$data"/Log/*.log | head -n3))"
echo "the script's 64 bands match the reference ($verdict)"
