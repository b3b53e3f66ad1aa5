#!/bin/sh
# The published headers in strict C11 and C++20: a script module that includes its header
# below the size declaration is refused by the compiler, the other order and a plug-in
# without that header compile without a warning.
# $1 C compiler, $2 C++ compiler, $3 the sdk folder.
set -u
cc=$1 cxx=$2 sdk=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

sizes_first='#include "quelmo2_plugin.h"
QUELMO2_DECLARE_RECORD_SIZES
#include "quelmo2_script_module.h"'
module_first='#include "quelmo2_script_module.h"
QUELMO2_DECLARE_RECORD_SIZES'
plugin_only='#include "quelmo2_plugin.h"
QUELMO2_DECLARE_RECORD_SIZES'

# name, expected (pass or refused), source
check() {
    for language in c c++; do
        printf '%s\n' "$3" >"$work/case.src"
        if [ $language = c ]; then
            set -- "$1" "$2" "$3" "$cc" -std=c11
        else
            set -- "$1" "$2" "$3" "$cxx" -std=c++20
        fi
        if "$4" "$5" -x $language -Wall -Wextra -Wpedantic -Werror -I"$sdk" -c "$work/case.src" \
            -o "$work/case.o" 2>"$work/errors"; then
            outcome=pass
        elif grep -q quelmo2_script_module_h_must_come_before_QUELMO2_DECLARE_RECORD_SIZES "$work/errors"; then
            outcome=refused
        else
            outcome=other
        fi
        if [ $outcome != "$2" ]; then
            echo "FAIL $1 ($language): $outcome, expected $2"
            cat "$work/errors"
            failures=$((failures + 1))
        fi
    done
}

check "sizes before the script module header" refused "$sizes_first"
check "script module header first" pass "$module_first"
check "plug-in header alone" pass "$plugin_only"

[ $failures -eq 0 ] && echo "all header orders as expected"
exit $failures
