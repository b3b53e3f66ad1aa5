#!/bin/sh
# An "AVIファイル出力" of a long scene to out/e.avi killed with SIGKILL while it writes leaves
# its temporary file e.avi.<hex>.tmp in out/. Once that has lain there a while (its time is
# set back a minute, as a restart may take), the next run's output to the same name, of a
# short scene, removes it: out/ then holds e.avi alone, 30 frames long.
set -u
program=$1
xwindow=$2
. "$(dirname "$0")/fixture.sh"
. "$(dirname "$0")/output_fixture.sh"

source_avi="$QV_TEST_TMP/source.avi"
raw_movie "$source_avi" 1
movie_project "$QV_TEST_TMP/long.vnp2" "$source_avi" 5999
movie_project "$QV_TEST_TMP/short.vnp2" "$source_avi" 29
out="$QV_TEST_TMP/out"
mkdir -p "$out"

# temporaries: the names in out/ other than e.avi, one a line.
temporaries() {
  ls -A "$out" | grep -vx e.avi
}

write_window_store 2
start_editor killed "$QV_TEST_TMP/long.vnp2"
wait_main
output_to "$out/e.avi"
for _ in $(seq 1 600); do
  [ -n "$(find "$out" -name 'e.avi.*.tmp' -size +1M)" ] && break
  sleep 0.1
done
[ -n "$(find "$out" -name 'e.avi.*.tmp' -size +1M)" ] || fail "the output wrote no temporary file"
kill -9 "$editor_pid"
wait "$editor_pid"
left=$(temporaries)
echo "$left" | grep -qx 'e\.avi\.[0-9a-f]\{8\}\.tmp' || fail "the killed output left '$left'"
touch -d '1 minute ago' "$out/$left"

rm -f "$data"/Log/*.log
start_editor next "$QV_TEST_TMP/short.vnp2"
wait_main
output_to "$out/e.avi"
wait_output_complete
close_editor next
grep -q "stale temporary file removed. file=$out/$left" "$data"/Log/*.log || fail "the removal is not logged"
[ -z "$(temporaries)" ] || fail "out/ keeps $(temporaries | tr '\n' ' ')beside e.avi"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of default=nw=1:nk=1 "$out/e.avi")
[ "$frames" = 30 ] || fail "e.avi holds $frames frames, not 30"
echo "the next output removed $left; e.avi holds its 30 frames"
