#!/usr/bin/env bash
# A run kept by an earlier build (another file format, other data files), watched
# as a player would: snowtrek --watch in a real window under Xvfb plays it to its
# end, the title says so, and Escape leaves with status 0 and nothing said.
set -u
build=$(cd "${1:?build dir}" && pwd)
xvfb_screen=1280x1024
. "$(dirname "$0")/xvfb.sh"

unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
run=tests/replays/old-d6719db060/golden.2.snowtrek-replay  # three seconds of play
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "${emulator[@]}" "$build/snowtrek" --watch "$run" \
    >"$tmp/out" 2>"$tmp/err" &
pid=$!
# The run is three seconds long; SDL 2 may make its window again as it starts,
# so the window is looked for by its title each time.
wid=
for _ in $(seq 1 $((60 * patience))); do
    wid=$(xdotool search --name '^SNOWTREK replay, ended$' 2>/dev/null | tail -n 1)
    [ -n "$wid" ] && break
    sleep 0.25
done
[ -n "$wid" ] || { echo "FAIL: no window titled 'SNOWTREK replay, ended'"; cat "$tmp/err"; exit 1; }
xdotool windowfocus --sync "$wid"
quit_with_escape
[ ! -s "$tmp/err" ] || fail "the viewer said: $(cat "$tmp/err")"
end_if_failed
echo "watched $run to its end"
