#!/usr/bin/env bash
# A long pause through the real game code: paused for 200 slots (ten seconds of
# game clock) on the story screen and in play, the game stands still, and when
# it ends play goes on one tick per slot, with no burst of the ticks that fell
# due meanwhile.
set -u
build=$(cd "${1:?build dir}" && pwd)
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"
. "$(dirname "$0")/bounded.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat >"$out/pause.script" <<'SCRIPT'
30 press p
230 press p
240 hold b
241 release b
260 hold b
261 release b
300 press p
500 press p
560 end
SCRIPT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bounded "${emulator[@]}" "$build/snowtrek-replay" "$out/pause.script" |
    tr -d '\r' | grep -v '^data/' >"$out/record.txt" || { echo "the replay failed"; exit 1; }
# Slot, tick and paused flag of each line. The slot whose pass pauses still
# runs its tick; every slot after it that is paused runs none, and every slot
# that plays, the one the pause ends in included, runs exactly one.
awk '
    { slot = $1; tick = $4; paused = $8 }
    NR > 1 && paused == 1 && lastPaused == 1 && tick != last { print "slot " slot ": a tick ran while paused"; bad = 1 }
    NR > 1 && paused == 0 && lastPaused == 0 && tick != last + 1 { print "slot " slot ": " tick - last " ticks in one slot"; bad = 1 }
    NR > 1 && paused == 0 && lastPaused == 1 && tick != last { print "slot " slot ": the pause ended with " tick - last " ticks"; bad = 1 }
    { last = tick; lastPaused = paused }
    /^(30|229|300|499) / && paused != 1 { print "slot " slot ": not paused"; bad = 1 }
    /^(299|559) / && ($6 != 0) { print "slot " slot ": not in play (screen " $6 ")"; bad = 1 }
    END { exit bad }
' "$out/record.txt" || exit 1
# Two hundred slots paused twice: 400 slots that ran no tick.
slots=$(wc -l <"$out/record.txt")
ticks=$(awk 'END { print $4 }' "$out/record.txt")
[ "$slots" -eq 560 ] && [ "$ticks" -eq $((560 - 400)) ] || { echo "$slots slots, $ticks ticks"; exit 1; }
echo "ok - paused for 200 slots twice, then one tick per slot"
