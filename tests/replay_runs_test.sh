#!/usr/bin/env bash
# The runs in tests/replays/, recorded by the real game code from the scripts
# beside them (and from the golden script) on a clock that stalls, with pauses,
# focus losses, GAME OVER, restarts and quits:
#  - each plays back to every one of its recorded state hashes, with the line
#    tests/replays/expected.txt expects;
#  - playing the scripts again records the very same files;
#  - the golden game's run, drawn as it plays back, shows every frame of
#    tests/golden/replay.txt from the run's start on;
#  - a damaged copy is refused with its reason, and --verify says so in its status.
# Under an emulator (SNOWTREK_EMULATOR) the other machine must agree on all of it.
# UPDATE_REPLAYS=1 records the runs and the expected lines again (a change that
# alters the game's ticks or its data files needs that, in a commit of its own).
set -u
build=$(cd "${1:?build dir}" && pwd)
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"
. "$(dirname "$0")/bounded.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
replay() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bounded "${emulator[@]}" "$build/snowtrek-replay" "$@" |
        tr -d '\r' | grep -v '^data/'
    return "${PIPESTATUS[0]}"
}
status=0
fail() { echo "FAIL: $*"; status=1; }

scripts=(tests/golden/replay.script tests/replays/*.script)
nameOf() { case $1 in tests/golden/replay.script) echo golden ;; *) basename "$1" .script ;; esac; }

# Recorded again from the scripts.
for script in "${scripts[@]}"; do
    name=$(nameOf "$script")
    mkdir -p "$out/$name"
    replay --runs "$out/$name" "$script" >/dev/null || fail "$script: recording failed"
    for run in "$out/$name"/run*.snowtrek-replay; do
        n=${run##*/run}
        kept=tests/replays/$name.${n%%.*}.snowtrek-replay
        if [ "${UPDATE_REPLAYS:-}" = 1 ]; then cp "$run" "$kept"; continue; fi
        cmp -s "$run" "$kept" || fail "$script recorded $kept otherwise"
    done
    recorded=$(ls "$out/$name"/run*.snowtrek-replay | wc -l)
    checked=$(ls tests/replays/"$name".*.snowtrek-replay | wc -l)
    [ "$recorded" = "$checked" ] || fail "$script recorded $recorded runs, $checked are checked in"
done

# Played back.
replay --verify tests/replays/*.snowtrek-replay >"$out/verify.txt" || fail "--verify refused a run"
if [ "${UPDATE_REPLAYS:-}" = 1 ]; then
    cp "$out/verify.txt" tests/replays/expected.txt
    cat tests/replays/expected.txt
    echo "recorded tests/replays/ again"
    exit $status
fi
diff -u tests/replays/expected.txt "$out/verify.txt" || fail "the runs do not play back as expected"

# Runs kept by earlier builds (tests/replays/old-<commit>/, as that commit had
# them: other data files, an older file format) play under the same rules, each
# with the line its folder expects.
for old in tests/replays/old-*/; do
    replay --verify "$old"*.snowtrek-replay >"$out/old.txt" || fail "$old: --verify refused a run"
    diff -u "$old/expected.txt" "$out/old.txt" || fail "$old: the runs do not play back as expected"
done

# Frame for frame against the golden record: the first line of each tick there
# (a paused slot repeats its tick) against the frame the replay draws after it;
# the golden game's run from an earlier build too.
for run in tests/replays/golden.1.snowtrek-replay tests/replays/old-*/golden.1.snowtrek-replay; do
    replay --frames "$run" >"$out/frames.txt" || fail "$run does not play"
    read -r compared differ < <(awk 'NR == FNR { if ($1 == "tick") frame[$2] = $3; next }
        ($4 in frame) && !seen[$4]++ { n++; if (frame[$4] != $2) bad++ } END { print n + 0, bad + 0 }' \
        "$out/frames.txt" tests/golden/replay.txt)
    ticks=$(grep -c '^tick ' "$out/frames.txt")
    [ "$compared" = "$ticks" ] && [ "$differ" = 0 ] && [ "$ticks" -gt 1000 ] ||
        fail "$run: $compared of $ticks frames compared, $differ differ"
done

# Races. Against its own ghost (the same inputs from the same start) the golden
# run keeps every state hash of its plain playing, the ghost's world is the
# player's tick for tick, and every frame is the plain frame with the player's
# own skier drawn faint over it; against four ghosts of other runs, the
# player's states are still the plain run's, the ghosts go their own way, and
# one whose run has ended (60 ticks) is gone.
golden1=tests/replays/golden.1.snowtrek-replay golden2=tests/replays/golden.2.snowtrek-replay
busy1=tests/replays/busy.1.snowtrek-replay busy2=tests/replays/busy.2.snowtrek-replay
replay --frames "$golden1" >"$out/plain.txt" && replay --frames "$golden1" "$golden1" >"$out/race.txt" ||
    fail "the golden run does not play in a race against itself"
read -r lines states ghosts frames shown < <(paste -d' ' "$out/plain.txt" "$out/race.txt" | awk '$1 == "tick" {
    n++; if ($4 == $8) states++; if ($10 == $8) ghosts++; if ($7 == $9) frames++; if ($7 != $3) shown++ }
    END { print n + 0, states + 0, ghosts + 0, frames + 0, shown + 0 }')
[ "$lines" -gt 1000 ] && [ "$states" = "$lines" ] && [ "$ghosts" = "$lines" ] && [ "$frames" = "$lines" ] &&
    [ "$shown" -gt 0 ] || fail "a race against the run's own ghost: of $lines ticks, $states states as plain," \
    "$ghosts ghosts in step, $frames frames the plain frame with the ghost drawn in, $shown showing the ghost"
replay --frames "$busy1" >"$out/plain.txt" &&
    replay --frames "$busy1" "$golden1" "$golden1" "$golden2" "$busy2" >"$out/race.txt" ||
    fail "a run does not play in a race against four ghosts"
read -r lines states apart gone < <(paste -d' ' "$out/plain.txt" "$out/race.txt" | awk '$1 == "tick" {
    n++; if ($4 == $8) states++; if ($10 != $8 && $11 == $10) apart++; if ($12 == "gone") gone++ }
    END { print n + 0, states + 0, apart + 0, gone + 0 }')
[ "$lines" -gt 800 ] && [ "$states" = "$lines" ] && [ "$apart" -gt 0 ] && [ "$gone" = $((lines - 60)) ] ||
    fail "a race against four ghosts: of $lines ticks, $states states as plain, $apart with the ghosts apart," \
    "$gone with the ended one gone"

# A damaged copy: one byte of the compressed body changed.
cp tests/replays/golden.1.snowtrek-replay "$out/damaged.snowtrek-replay"
printf '\x55' | dd of="$out/damaged.snowtrek-replay" bs=1 seek=70 conv=notrunc status=none
said=$(replay --verify tests/replays/golden.1.snowtrek-replay "$out/damaged.snowtrek-replay") &&
    fail "--verify passed a damaged run"
grep -qx "$out/damaged.snowtrek-replay: damaged: its checksum does not match" <<<"$said" ||
    fail "the damaged run was not refused for its checksum: $said"
grep -q '^tests/replays/golden.1.snowtrek-replay: .*, OK$' <<<"$said" || fail "the whole run beside it was not passed"
exit $status
