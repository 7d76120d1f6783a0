#!/usr/bin/env bash
# The whole game as a player would run it, on the story screen under Xvfb, beside
# snowtrek-sdl-peer (a bare SDL program with the same window): CPU over SECONDS,
# resident memory, start-up from exec to the first composed frame, and with
# valgrind present the heap's peak by massif. Run from the repository root; writes
# only below BUILD/bench. A figure over its target is marked with ! and makes the
# exit status 1.
#   bench/process.sh BUILD [SECONDS]
set -eu
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:-10}
command -v Xvfb >/dev/null || { echo "process figures need Xvfb"; exit 0; }

display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
mkdir -p "$build/bench"
out=$(mktemp -d "$build/bench/process.XXXXXX")
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$out"' EXIT
sleep 1
export DISPLAY=$display
# This machine has no sound card: the music is still mixed, into SDL's dummy device.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tick=$(getconf CLK_TCK)

cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
kib() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status"; }

# name program: 2 s to settle, then CPU over the window and memory at its end.
measure() {
    "$2" >/dev/null 2>&1 &
    local pid=$!
    sleep 2
    local before; before=$(cpuTicks "$pid")
    sleep "$seconds"
    local after; after=$(cpuTicks "$pid")
    local rss; rss=$(kib "$pid" VmRSS)
    local hwm; hwm=$(kib "$pid" VmHWM)
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v n="$1" -v t=$((after - before)) -v hz="$tick" -v s="$seconds" -v r="$rss" -v h="$hwm" \
        'BEGIN { printf "%-10s CPU %5.2f %% of one core   resident %6d KiB   peak resident %6d KiB\n", n, 100 * t / hz / s, r, h }'
    echo "$rss" >"$out/$1.rss"
}

measure game "$build/snowtrek"
measure sdl-peer "$build/snowtrek-sdl-peer"
missed=0
# Prints the awk program's line; its exit status 1 means a target was missed.
target() { awk "$@" || missed=$((missed + 1)); }
target -v g="$(cat "$out/game.rss")" -v p="$(cat "$out/sdl-peer.rss")" \
    'BEGIN { r = g / p; printf "resident: game / bare SDL = %.3f (target <= 1.10)%s\n", r, r <= 1.10 ? "" : " !"; exit r > 1.10 }'

# Start-up: the game's first composed frame is its second update (the loading
# screen is the first); the bare SDL program's first update is its first frame.
"$build/snowtrek-startup" "$build/bench/libsnowtrek-first-frame.so" "$build/snowtrek" 9 2
"$build/snowtrek-startup" "$build/bench/libsnowtrek-first-frame.so" "$build/snowtrek-sdl-peer" 9 1

if command -v valgrind >/dev/null; then
    massif=${MASSIF_OUT:-$build/bench/massif.out}
    valgrind --tool=massif --threshold=0 --massif-out-file="$massif" "$build/snowtrek" >/dev/null 2>&1 &
    pid=$!
    sleep "$((seconds + 5))"  # valgrind starts slowly
    kill -TERM "$pid"
    wait "$pid" || true
    # The whole process's heap at its peak, and the part of it the game asked for
    # itself: the allocations made straight from our sources (file.cpp:line), not
    # from SDL, X11, the GL driver or libmikmod.
    awk -F= '/^mem_heap_B/ { h = $2 } /^mem_heap_extra_B/ { if (h + $2 > peak) { peak = h + $2; useful = h } }
             END { printf "heap peak (massif), whole process: %d KiB (%d KiB asked for)\n", peak / 1024, useful / 1024 }' \
        "$massif"
    target '/^heap_tree=peak/ { p = 1; next } /^snapshot=/ { p = 0 }
         p && /^ n[0-9]+:/ && /\.(cpp|h):[0-9]+\)/ { sub(/^ n[0-9]+: /, ""); own += $1 }
         p && /^ n[0-9]+:/ && /libmikmod/ { sub(/^ n[0-9]+: /, ""); music += $1 }
         END { k = own / 1024; printf "heap peak (massif), the game'"'"'s own allocations: %d KiB (target <= 2048)%s; libmikmod'"'"'s for the music: %d KiB\n", k, k <= 2048 ? "" : " !", music / 1024; exit k > 2048 }' "$massif"
    echo "massif record: $massif (ms_print shows who allocated what)"
fi
[ "$missed" -eq 0 ] || { echo "$missed target(s) missed (marked !)"; exit 1; }
