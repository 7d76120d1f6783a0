#!/usr/bin/env bash
# ARM instructions of one composed play frame with twelve presents (the whole frame,
# and the game's drawing alone without SDL_UpdateRect) and of one tick of that play,
# counted under qemu by a plugin between the markers of snowtrek-one-frame: a
# figure that does not drift with the load. The handheld's build (armel) and
# today's ARM Linux builds (arm64 under qemu-aarch64, armhf under qemu-arm).
# Each is broken down by function, with the share of the division routines
# (the ARMv4T has no divide instruction). The drawing and the tick together
# must stay within the handheld's budget, and what a race's four ghosts add
# (snowtrek-one-frame ghosts) within 10 % of the whole frame: over either, the
# figure is marked ! and the status is 1. The other builds' CPUs are many times faster: their figures
# are told beside it, without a target.
#   bench/arm_count.sh ARM_BUILD [TOP]     (make bench-arm; TOP functions listed, 12)
set -eu
build=$(cd "${1:?arm build dir}" && pwd)
top=${2:-12}
nm=$(sed -n 's/^CMAKE_NM:FILEPATH=//p' "$build/CMakeCache.txt")
case ${nm##*/} in
    aarch64-*) qemu=qemu-aarch64 ;;
    *) qemu=qemu-arm ;;
esac
budget=0  # drawing + tick of that frame, on the handheld
[ "${nm##*/}" = arm-linux-gnueabi-nm ] && budget=1600000
spent=0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
plugin=$out/arm_count.so
c++ -std=c++20 -O2 -shared -fPIC -fvisibility=hidden -o "$plugin" bench/arm_count_plugin.cpp

# "@FILE+0xOFFSET" to a name: the nearest exported symbol of that library at or below
# the offset (the sysroot's libraries keep only those); the program's own unnamed
# code is its table of calls into the libraries.
name_places() {
    local line file
    while read -r count place; do
        case $place in
        @"$build"/snowtrek-one-frame+*) echo "$count (calls into shared libraries)" ;;
        @*)
            file=${place#@}
            file=${file%+*}
            "$nm" -D --defined-only -n "$file" | awk -v count="$count" -v lib="${file##*/}" \
                -v at="${place##*+}" '
                function hex(s,   i, n) {
                    s = tolower(s); sub(/^0x/, "", s); n = 0
                    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
                    return n
                }
                $2 ~ /^[TtWi]$/ && hex($1) <= hex(at) { name = $3 }
                END { sub(/@.*/, "", name); print count, name " (" lib ")" }'
            ;;
        *) echo "$count $place" ;;
        esac
    done
}

division='__aeabi_u?i?div|__aeabi_u?ldivmod|__aeabi_u?idivmod|__u?div(si|di)3|__u?divmoddi4|__gnu_u?ldivmod_helper'
for mode in frame drawing tick ghosts; do
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$qemu" -L "$build/sysroot" -plugin "$plugin" -d plugin \
        -D "$out/$mode.log" "$build/snowtrek-one-frame" "$mode" >/dev/null
    total=$(awk '$1 == "total" { print $2 }' "$out/$mode.log")
    [ -n "$total" ] || { echo "$mode: no count in qemu's log" >&2; exit 1; }
    grep -v '^total ' "$out/$mode.log" | name_places |
        awk '{ n = $1; $1 = ""; sub(/^ /, ""); sum[$0] += n } END { for (f in sum) print sum[f], f }' |
        sort -rn >"$out/$mode.named"
    divisions=$(grep -E " ($division)( |$)" "$out/$mode.named" | awk '{ s += $1 } END { print s + 0 }')
    echo "$mode: $total instructions, $divisions in division routines ($(awk -v d="$divisions" -v t="$total" \
        'BEGIN { printf "%.1f", t ? 100 * d / t : 0 }') %)"
    head -n "$top" "$out/$mode.named" | c++filt | sed "s/^/  /"
    case $mode in
    frame) whole=$total ;;
    ghosts) ghosts=$total ;;
    *) spent=$((spent + total)) ;;
    esac
done
# A race's four ghosts (their ticks and faint skiers) against the whole frame.
share=$(awk -v g="$ghosts" -v w="$whole" 'BEGIN { printf "%.1f", 100 * g / w }')
[ "$budget" -gt 0 ] || {
    echo "drawing + tick: $spent instructions; four ghosts add $ghosts, $share % of the frame"
    exit 0
}
awk -v s="$spent" -v b="$budget" -v g="$ghosts" -v share="$share" 'BEGIN {
    printf "drawing + tick: %d instructions (target <= %d)%s\n", s, b, s <= b ? "" : " !"
    printf "four ghosts add %d instructions, %s %% of the frame (target <= 10 %%)%s\n", g, share, share <= 10 ? "" : " !"
    missed = (s > b) + (share > 10)
    if (missed) print missed " target(s) missed (marked !)"
    exit missed > 0
}'
