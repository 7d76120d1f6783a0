#!/usr/bin/env bash
# The real binary, headless: start-up output, an orderly quit, a silent start
# without a sound device, and the start-up failures (SDL, missing data, missing
# music) with their status and messages.
set -u
build=$(cd "${1:?build dir}" && pwd)
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"  # the cross build runs its programs through it
. "$(dirname "$0")/bounded.sh"
. "$(dirname "$0")/datafiles.sh"
game=("${emulator[@]}" "$build/snowtrek")
root=$(pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Starts, shows its checked files in loading order, quits with status 0 on SIGTERM
# (SDL turns it into a quit event).
"${game[@]}" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for_quit_handler "$pid"
kill -TERM "$pid"
wait_bounded "$pid"
[ "$status" -eq 0 ] || fail "quit: status $status, stderr: $(cat "$tmp/err")"
mapfile -t expected < <(checked_pictures "$root")
mapfile -t lines <"$tmp/out"
[ "${#lines[@]}" -eq "${#expected[@]}" ] || fail "expected ${#expected[@]} size lines, got ${#lines[@]}"
for i in "${!expected[@]}"; do
    f="${expected[$i]}"
    want="$f $(stat -c %s "$root/$f")"
    [ "${lines[$i]:-}" = "$want" ] || fail "line $((i + 1)): '${lines[$i]:-}' != '$want'"
done
[ ! -s "$tmp/err" ] || fail "stderr not empty: $(cat "$tmp/err")"

# No sound device to be reached (no sound server, an ALSA without devices, no
# SDL driver that opens one): the game starts all the same, silently, with its
# one line and libmikmod's reason (ALSA's own complaints aside), and quits as
# before.
: >"$tmp/alsa.conf"
env -u SDL_AUDIODRIVER PULSE_SERVER=unix:/nonexistent PIPEWIRE_REMOTE=/nonexistent ALSA_CONFIG_PATH="$tmp/alsa.conf" \
    AUDIODEV=/nonexistent "${game[@]}" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for_quit_handler "$pid"
kill -TERM "$pid"
wait_bounded "$pid"
[ "$status" -eq 0 ] && [ "$(wc -l <"$tmp/out")" -eq 13 ] || fail "no sound: status $status, stdout $(cat "$tmp/out")"
said=$(grep -v '^ALSA lib ' "$tmp/err")
[[ "$said" =~ ^"snowtrek: no usable sound device, playing without sound ("[^$'\n']+")"$ ]] ||
    fail "no sound: stderr $(cat "$tmp/err")"

# SDL cannot start: one line, status 1.
SDL_VIDEODRIVER=no-such-driver bounded "${game[@]}" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "SDL failure: status $status"
[ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q '^Unable to init SDL: ' "$tmp/err" || fail "SDL failure stderr: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || fail "SDL failure wrote to stdout"

# Started where there is no data/: status 1 and no output at all.
(cd "$tmp" && bounded "${game[@]}" >"$tmp/out" 2>"$tmp/err")
status=$?
[ "$status" -eq 1 ] || fail "no data: status $status"
[ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] || fail "no data: output '$(cat "$tmp/out" "$tmp/err")'"

# The music module missing: after the thirteen size lines, libmikmod's reason.
mkdir -p "$tmp/nomusic" && cp -r "$root/data" "$tmp/nomusic/" && rm "$tmp/nomusic/data/snowtrek.it"
(cd "$tmp/nomusic" && bounded "${game[@]}" >"$tmp/out" 2>"$tmp/err")
status=$?
[ "$status" -eq 1 ] || fail "no music: status $status"
[ "$(wc -l <"$tmp/out")" -eq 13 ] || fail "no music: $(wc -l <"$tmp/out") size lines"
[ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q '^Could not load module, reason: .' "$tmp/err" ||
    fail "no music stderr: $(cat "$tmp/err")"

[ "$fails" -eq 0 ]
