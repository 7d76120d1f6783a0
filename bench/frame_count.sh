#!/usr/bin/env bash
# Instructions of one composed play frame with twelve presents, by callgrind: a
# figure that does not drift with the machine's load. The whole frame, its
# drawing alone (without SDL_UpdateRect), and one tick of that play. Writes only
# below BUILD/bench.
#   bench/frame_count.sh BUILD
set -eu
build=$(cd "${1:?build dir}" && pwd)
mkdir -p "$build/bench"
out=$(mktemp -d "$build/bench/callgrind.XXXXXX")
trap 'rm -rf "$out"' EXIT
for mode in frame drawing tick; do
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
        --callgrind-out-file="$out/$mode" "$build/snowtrek-one-frame" "$mode" >/dev/null 2>&1
    awk -v m="$mode" '/^summary:/ { printf "%-8s %12d instructions\n", m, $2 }' "$out/$mode"
done
