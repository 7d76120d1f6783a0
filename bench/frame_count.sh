#!/usr/bin/env bash
# Instructions of one composed play frame with twelve presents, by callgrind: a
# figure that does not drift with the machine's load. The whole frame, its
# drawing alone (without SDL_UpdateRect), and one tick of that play; with TOP,
# the drawing's TOP costliest functions too, each with the code inlined into it,
# as bench/arm_count.sh lists them on ARM. Writes only below BUILD/bench.
#   bench/frame_count.sh BUILD [TOP]
set -eu
build=$(cd "${1:?build dir}" && pwd)
top=${2:-0}
mkdir -p "$build/bench"
out=$(mktemp -d "$build/bench/callgrind.XXXXXX")
trap 'rm -rf "$out"' EXIT
for mode in frame drawing tick; do
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
        --callgrind-out-file="$out/$mode" "$build/snowtrek-one-frame" "$mode" >/dev/null 2>&1
    awk -v m="$mode" '/^summary:/ { printf "%-8s %12d instructions\n", m, $2 }' "$out/$mode"
done
[ "$top" -gt 0 ] || exit 0
# callgrind_annotate gives "COUNT (SHARE)  FILE:FUNCTION [OBJECT]", one line for
# each file that lent the function code: summed by function here.
callgrind_annotate --threshold=100 --inclusive=no --auto=no "$out/drawing" |
    awk '/^-+$/ { rule++; next } rule >= 3 && $2 ~ /^\(/ && !/PROGRAM TOTALS/ {
        n = $1; gsub(/,/, "", n); $1 = $2 = ""; sub(/^ +/, ""); sub(/ \[[^]]*\]$/, ""); sub(/^[^:]*:/, "")
        sum[$0] += n } END { for (f in sum) print sum[f], f }' |
    sort -rn | head -n "$top" | sed "s/^/  /"
