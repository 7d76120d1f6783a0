#!/usr/bin/env bash
# The snowtrek command, headless: its options, the data check, what it hands
# the game (working directory, environment, no arguments) and what it hands
# back (the game's exit status), in a copy of the installed layout with a stand-in
# game; then the real game from the build tree on a machine without sound.
set -u
build=$(cd "${1:?build dir}" && pwd)
launcher="$build/run/games/snowtrek"
root=$(pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
usage="usage: snowtrek [--scale N] [--watch FILE|best|last] [--help] [--version]
       snowtrek [--scale N] --daily | --race best|last|daily|FILE...
       snowtrek --verify FILE|best|last...
       snowtrek --submit best|last|FILE NAME [URL]"
# The cross build runs the launcher through its emulator.
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"
. "$(dirname "$0")/bounded.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# Runs the launcher given first with the rest as arguments, from /; sets
# $status, $out and $err.
run() {
    local program=$1; shift
    (cd / && bounded "$program" "$@" >"$tmp/out" 2>"$tmp/err")
    status=$?
    out=$(cat "$tmp/out")
    err=$(cat "$tmp/err")
}

run "${emulator[@]}" "$launcher" --version
[ "$status" -eq 0 ] && [ "$out" = "snowtrek $version" ] && [ -z "$err" ] || fail "--version: $status '$out' '$err'"

run "${emulator[@]}" "$launcher" --help
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "--help: status $status, stderr '$err'"
[ "$(head -n 4 "$tmp/out")" = "$usage" ] || fail "--help does not start with the usage lines"
grep -q "^  --watch FILE " "$tmp/out" && grep -q "^  --verify FILE" "$tmp/out" && grep -q "last.snowtrek-replay" "$tmp/out" ||
    fail "--help does not tell of the replays"
grep -q "^  --submit RUN NAME \[URL\]" "$tmp/out" && grep -q 'SNOWTREK_SERVER' "$tmp/out" && grep -q "HTTPS" "$tmp/out" ||
    fail "--help does not tell of sending runs"
grep -q '^  Escape ' "$tmp/out" || fail "--help names no keys"
grep -q "^  Back " "$tmp/out" || fail "--help names no gamepad buttons"
grep -q "^  P  .*pause" "$tmp/out" && grep -q "pauses by itself when its window loses" "$tmp/out" ||
    fail "--help does not tell of the pause"
grep -q "snowtrek/best-score" "$tmp/out" || fail "--help does not tell where the best score is kept"
grep -qx "Data: $build/run/share/games/snowtrek/data" "$tmp/out" || fail "--help: $(grep Data: "$tmp/out")"

# Every refused command line: a line naming the fault, the usage line, status 2.
refused=(
    "--bogus|unknown option '--bogus'"
    "-x|unknown option '-x'"
    "play|unexpected argument 'play'"
    "--scale|--scale wants a whole number from 1 to 6"
    "--scale 0|--scale wants a whole number from 1 to 6, not '0'"
    "--scale 7|--scale wants a whole number from 1 to 6, not '7'"
    "--scale 2x|--scale wants a whole number from 1 to 6, not '2x'"
    "--scale=|--scale wants a whole number from 1 to 6, not ''"
    "--scale=-3|--scale wants a whole number from 1 to 6, not '-3'"
    "--watch|--watch wants a replay file, best or last"
    "--verify|--verify wants replay files"
    "--watch best --watch last|--watch, --verify, --submit, --daily and --race go alone"
    "--watch best --submit best Holly|--watch, --verify, --submit, --daily and --race go alone"
    "--daily --race best|--watch, --verify, --submit, --daily and --race go alone"
    "--race|--race wants replay files, best, last or daily"
    "--race a b c d e|--race races at most four runs"
)
for case in "${refused[@]}"; do
    args=${case%%|*}
    # shellcheck disable=SC2086
    run "${emulator[@]}" "$launcher" $args
    want="snowtrek: ${case#*|}"$'\n'"$usage"
    [ "$status" -eq 2 ] && [ "$err" = "$want" ] && [ -z "$out" ] || fail "'$args': status $status, stderr '$err'"
done

# A copy of the installed layout, moved somewhere else, with a stand-in game that
# reports what it was given and ends with status 7.
tree="$tmp/tree"
mkdir -p "$tree/games" "$tree/lib/games/snowtrek" "$tree/share/games/snowtrek" "$tmp/bin"
cp "$launcher" "$tree/games/snowtrek"
cp -r "$root/data" "$tree/share/games/snowtrek/data"
cat >"$tree/lib/games/snowtrek/snowtrek" <<'EOF'
#!/bin/sh
echo "cwd=$(pwd) args=$#"
[ $# -gt 0 ] && echo "$*"
echo "scale=${SDL12COMPAT_WINDOW_SCALING-} method=${SDL12COMPAT_SCALE_METHOD-} pads=${SDL12COMPAT_USE_GAME_CONTROLLERS-}"
echo "audio=${SDL_AUDIODRIVER-}"
exit 7
EOF
chmod +x "$tree/lib/games/snowtrek/snowtrek"
ln -s "$tree/games/snowtrek" "$tmp/bin/snowtrek"  # started through a link, as from a PATH folder
share="$tree/share/games/snowtrek"

# Scale and pads: the defaults, the player's environment, and --scale over both.
# The sound driver is the player's too (SDL's dummy: no device to probe).
# scale|method|pads (the player's environment)|arguments|what the game gets
cases=(
    "||||scale=3 method=nearest pads=1"
    "2|linear|0||scale=2 method=linear pads=0"
    "2|||--scale 5|scale=5 method=nearest pads=1"
    "|||--scale=1|scale=1 method=nearest pads=1"
)
for case in "${cases[@]}"; do
    IFS='|' read -r scale method pads args want <<<"$case"
    env_args=(SDL_AUDIODRIVER=dummy)
    [ -n "$scale" ] && env_args+=(SDL12COMPAT_WINDOW_SCALING="$scale")
    [ -n "$method" ] && env_args+=(SDL12COMPAT_SCALE_METHOD="$method")
    [ -n "$pads" ] && env_args+=(SDL12COMPAT_USE_GAME_CONTROLLERS="$pads")
    # shellcheck disable=SC2086
    run env -u SDL12COMPAT_WINDOW_SCALING -u SDL12COMPAT_SCALE_METHOD -u SDL12COMPAT_USE_GAME_CONTROLLERS \
        "${env_args[@]}" "${emulator[@]}" "$tmp/bin/snowtrek" $args
    [ "$status" -eq 7 ] || fail "'$case': the game's status 7 came back as $status ($err)"
    [ "$out" = "cwd=$share args=0"$'\n'"$want"$'\n'"audio=dummy" ] || fail "'$case': the game got '$out'"
    [ -z "$err" ] || fail "'$case': stderr '$err'"
done

# The replay options reach the game with whole paths (it starts elsewhere); the
# kept runs go by name. Verifying wants no sound device, so none is probed.
# (run starts it from /.)
run env -u SDL_AUDIODRIVER PULSE_SERVER=unix:/nonexistent "${emulator[@]}" "$tmp/bin/snowtrek" \
    --verify run.snowtrek-replay best tmp/../x.snowtrek-replay
[ "$status" -eq 7 ] && [ -z "$err" ] || fail "--verify: status $status, stderr '$err'"
[ "$(sed -n 2p <<<"$out")" = "--verify /run.snowtrek-replay best /x.snowtrek-replay" ] ||
    fail "--verify: the game got '$out'"
run env SDL_AUDIODRIVER=dummy "${emulator[@]}" "$tmp/bin/snowtrek" --scale 2 --watch last
[ "$(sed -n 2p <<<"$out")" = "--watch last" ] || fail "--watch: the game got '$out'"

# No sound device to be reached: no sound server, an ALSA without devices, no
# OSS device. The game is started on SDL's dummy device after one line.
nosound=(-u SDL_AUDIODRIVER PULSE_SERVER=unix:/nonexistent PIPEWIRE_REMOTE=/nonexistent
    ALSA_CONFIG_PATH="$tmp/alsa.conf" AUDIODEV=/nonexistent)
: >"$tmp/alsa.conf"
run env "${nosound[@]}" "${emulator[@]}" "$tree/games/snowtrek"
[ "$status" -eq 7 ] && [ "$(sed -n 3p "$tmp/out")" = "audio=dummy" ] || fail "no sound: status $status, '$out'"
[ "$err" = "snowtrek: no usable sound device, playing without sound" ] || fail "no sound: stderr '$err'"

# A device SDL can open (its disk writer): the player's driver is left alone.
run env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sound.raw" "${emulator[@]}" "$tree/games/snowtrek"
[ "$status" -eq 7 ] && [ "$(sed -n 3p "$tmp/out")" = "audio=disk" ] && [ -z "$err" ] ||
    fail "disk sound: status $status, '$out', '$err'"

# A missing data file: one line naming it and the folder, status 1, no game.
mv "$share/data/santa.png" "$tmp/"
run env SDL_AUDIODRIVER=dummy "${emulator[@]}" "$tree/games/snowtrek"
[ "$status" -eq 1 ] && [ -z "$out" ] || fail "missing data: status $status, stdout '$out'"
[ "$err" = "snowtrek: missing data file santa.png (looked in $share/data)" ] || fail "missing data: '$err'"
mv "$tmp/santa.png" "$share/data/"
rm "$tree/lib/games/snowtrek/snowtrek"
run env SDL_AUDIODRIVER=dummy "${emulator[@]}" "$tree/games/snowtrek"
[ "$status" -eq 1 ] && [ "$err" = "snowtrek: missing the game program (looked for $tree/lib/games/snowtrek/snowtrek)" ] ||
    fail "missing game: status $status, '$err'"

# The real game from the build tree, from another folder, on the machine without
# sound: one line, the game's thirteen size lines, status 0 back after SIGTERM.
# Under user-mode emulation the launcher cannot become another ARM program (the
# host would have to know ARM programs), so the cross build stops here.
if [ ${#emulator[@]} -gt 0 ]; then
    echo "the launcher's start of the real game is not run under ${emulator[0]}"
    [ "$fails" -eq 0 ]
    exit
fi
env -C / "${nosound[@]}" SDL_VIDEODRIVER=dummy "$launcher" >"$tmp/out" 2>"$tmp/err" &
pid=$!
# SIGTERM is a quit once the launcher has become the game and SDL catches the
# signal (before that, the shell's child or the launcher would just die of it).
wait_for_quit_handler "$pid" "$build/snowtrek"
kill -TERM "$pid"
wait_bounded "$pid"
[ "$status" -eq 0 ] || fail "real game: status $status, stderr $(cat "$tmp/err")"
[ "$(cat "$tmp/err")" = "snowtrek: no usable sound device, playing without sound" ] ||
    fail "real game: stderr '$(cat "$tmp/err")'"
[ "$(wc -l <"$tmp/out")" -eq 13 ] && [ "$(head -n 1 "$tmp/out")" = "data/logo.png $(stat -c %s "$root/data/logo.png")" ] ||
    fail "real game: stdout '$(cat "$tmp/out")'"

[ "$fails" -eq 0 ]
