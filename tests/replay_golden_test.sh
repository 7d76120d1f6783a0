#!/usr/bin/env bash
# Plays a scripted game through the real game code and compares the hashes of
# chosen frames and the state at chosen ticks with the checked-in record, so any
# change to what the game draws or simulates shows up here.
# UPDATE_GOLDEN=1 rewrites the record (look at the frames in $keep first).
set -u
build=$(cd "${1:?build dir}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/snowtrek-replay" tests/golden/replay.script "$out" \
    | grep -v '^data/' >"$out/record.txt" || exit 1
if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$out/record.txt" tests/golden/replay.txt
    keep=${KEEP_FRAMES:-/tmp/snowtrek-golden}
    mkdir -p "$keep" && cp "$out"/*.png "$keep"/
    echo "rewrote tests/golden/replay.txt; frames in $keep"
    exit 0
fi
diff -u tests/golden/replay.txt "$out/record.txt"
