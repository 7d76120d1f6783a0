#!/usr/bin/env bash
# Today's run and a race as a player plays them, in a real window under Xvfb:
#  - snowtrek --daily with two days' dates: the title names the day, the runs
#    are kept with their day (the day's best as daily), verify, and the two
#    days' runs start apart;
#  - snowtrek --race with four runs: the title shows each ghost's score and the
#    gap, and the short one's end; the player's run is kept and verifies (the
#    frames of a race are checked pixel for pixel by race_test and
#    replay_runs_test).
# The screenshots stay in $RACE_SHOTS when it is set (docs/race.png was one).
set -u
build=$(cd "${1:?build dir}" && pwd)
xvfb_screen=1280x1024
. "$(dirname "$0")/xvfb.sh"

unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
kept=$XDG_DATA_HOME/snowtrek

# Waits for a window whose title matches the pattern $1; sets $wid.
window_titled() {
    wid=
    for _ in $(seq 1 $((60 * patience))); do
        wid=$(xdotool search --name "$1" 2>/dev/null | tail -n 1)
        [ -n "$wid" ] && xdotool getwindowname "$wid" >/dev/null 2>&1 && return 0
        sleep 0.25
    done
    fail "no window titled like '$1'"
    end_if_failed
}

# Leaves the title screens: B is ignored for the first ticks, then steps a screen.
start_play() {
    sleep 0.5
    xdotool windowfocus --sync "$wid"
    press Return
    sleep 0.6
    press Return
}

verify() { SDL_VIDEODRIVER=dummy "${emulator[@]}" "$build/snowtrek" --verify "$@"; }

for day in 2026-12-17 2026-12-18; do
    "${emulator[@]}" "$build/snowtrek" --daily "$day" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    window_titled "^SNOWTREK: Today's run, $day"
    start_play
    sleep 3
    quit_with_escape
    [ ! -s "$tmp/err" ] || fail "--daily $day said: $(cat "$tmp/err")"
    said=$(verify "$kept/daily.snowtrek-replay") || fail "the day's run does not verify: $said"
    [[ $said == *", today's run of $day: score "*", OK" ]] || fail "the kept daily run: $said"
    cp "$kept/daily.snowtrek-replay" "$tmp/$day.snowtrek-replay"
done
cmp -s "$tmp/2026-12-17.snowtrek-replay" "$tmp/2026-12-18.snowtrek-replay" && fail "two days kept the same run"
frames() { SDL_VIDEODRIVER=dummy "${emulator[@]}" "$build/snowtrek-replay" --frames "$1" | awk '$1 == "tick" { print $2; exit }'; }
[ "$(frames "$tmp/2026-12-17.snowtrek-replay")" != "$(frames "$tmp/2026-12-18.snowtrek-replay")" ] ||
    fail "two days' runs start at the same tick"

runs=(tests/replays/golden.1.snowtrek-replay tests/replays/golden.2.snowtrek-replay
    tests/replays/busy.1.snowtrek-replay tests/replays/busy.2.snowtrek-replay)
"${emulator[@]}" "$build/snowtrek" --race "${runs[@]}" >"$tmp/out" 2>"$tmp/err" &
pid=$!
window_titled '^SNOWTREK'
start_play
# The player steers left while the ghosts ski their runs.
window_titled '^SNOWTREK race: 000000 \| golden\.1 000000, level with the ghost \| golden\.2 000000, level with the ghost \| busy\.1 '
xdotool keydown Left
sleep 1.5
shot race
xdotool keyup Left
window_titled '\| golden\.2 000000, level with the ghost, ended \|'
quit_with_escape
[ ! -s "$tmp/err" ] || fail "--race said: $(cat "$tmp/err")"
said=$(verify "$kept/last.snowtrek-replay") || fail "the race's run does not verify: $said"
[ -n "${RACE_SHOTS:-}" ] && mkdir -p "$RACE_SHOTS" && cp "$tmp"/*.png "$RACE_SHOTS"/
end_if_failed
echo "today's run on two days and a race against four ghosts played in the window"
