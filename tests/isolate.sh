#!/bin/sh
# Runs one test with a home and data folder of its own, removed afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/qvtest.XXXXXX") || exit 1
mkdir -p "$dir/home/.local/share" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir/home"
export XDG_DATA_HOME="$dir/home/.local/share"
export XDG_CONFIG_HOME="$dir/home/.config"
export XDG_RUNTIME_DIR="$dir/runtime"
export SDL_DISKAUDIOFILE="$dir/sdlaudio.raw"
export QV_TEST_TMP="$dir"
"$@"
rc=$?
rm -rf "$dir"
exit $rc
