#!/usr/bin/env bash
# Plays a scripted whole game through the real game code and compares its record,
# a hash of the frame and a line of state for every slot, with the checked-in one,
# so any change to what the game draws or simulates shows up at the slot where it
# starts. Under an emulator (SNOWTREK_EMULATOR, set by the cross build's tests) the
# other machine's game must match the same record line for line (a Windows
# program's line ends aside).
# UPDATE_GOLDEN=1 rewrites the record and keeps the named frames in $KEEP_FRAMES
# (look at them first).
set -u
build=$(cd "${1:?build dir}" && pwd)
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"
. "$(dirname "$0")/bounded.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shots=()
[ "${UPDATE_GOLDEN:-}" = 1 ] && shots=("$out")
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bounded "${emulator[@]}" "$build/snowtrek-replay" tests/golden/replay.script \
    "${shots[@]}" | tr -d '\r' | grep -v '^data/' >"$out/record.txt" || exit 1
if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$out/record.txt" tests/golden/replay.txt
    keep=${KEEP_FRAMES:-/tmp/snowtrek-golden}
    mkdir -p "$keep" && cp "$out"/*.png "$keep"/
    echo "rewrote tests/golden/replay.txt; frames in $keep"
    exit 0
fi
diff -u tests/golden/replay.txt "$out/record.txt"
