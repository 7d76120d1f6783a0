#!/usr/bin/env bash
# A slice of the long soak (make soak runs a million ticks): 50,000 ticks of random
# play, about 40 minutes of game time, with the game's rules checked after every
# tick. Under the sanitizer build any report lands on stderr, which must stay empty.
set -u
build=$(cd "${1:?build dir}" && pwd)
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"  # the cross build runs its programs through it
. "$(dirname "$0")/bounded.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bounded "${emulator[@]}" "$build/snowtrek-soak" 50000 7 >"$tmp/out" 2>"$tmp/err"
status=$?
tail -n 1 "$tmp/out"
if [ "$status" -ne 0 ] || [ -s "$tmp/err" ]; then
    echo "FAIL: status $status"
    cat "$tmp/err"
    exit 1
fi
