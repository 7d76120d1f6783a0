#!/usr/bin/env bash
# The game as a player sees it: a real X window under Xvfb, driven with xdotool
# and read back with screenshots. Texts are checked by laying the game's own
# font rendering (snowtrek-text) over the screenshot: where the screen already
# shows that text, nothing changes.
set -u
build=$(cd "${1:?build dir}" && pwd)
for tool in xvfb-run xdotool import compare composite convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done
if [ -z "${SNOWTREK_IN_XVFB:-}" ]; then
    exec env SNOWTREK_IN_XVFB=1 xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$@"
fi

read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"  # the cross build runs its programs through it
tmp=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# In a sanitizer build, leaks are not checked here: the X11 driver's libraries are
# unloaded by SDL before the check runs, so what they keep cannot be told apart.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "${emulator[@]}" "$build/snowtrek" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wid=$(timeout 15 xdotool search --sync --name '^SNOWTREK$' | head -n 1)
[ -n "$wid" ] || { echo "FAIL: no window titled SNOWTREK"; exit 1; }


shot() { import -window "$wid" "$tmp/$1.png"; }
# Pixels where the screenshot differs from itself with the text laid over it.
text_misses() {
    local name=$1; shift
    SDL_VIDEODRIVER=dummy "${emulator[@]}" "$build/snowtrek-text" "$tmp/text.png" "$@" &&
        convert "$tmp/text.png" -transparent '#ff00ff' "$tmp/text-t.png" &&
        composite "$tmp/text-t.png" "$tmp/$name.png" "$tmp/merged.png" &&
        compare -fuzz 3% -metric AE "$tmp/$name.png" "$tmp/merged.png" null: 2>&1
}
# Takes screenshots until the text shows, for up to five seconds: a loaded
# machine may take a while to get there.
expect_text() {
    local name=$1; shift
    local n
    for _ in $(seq 1 20); do
        shot "$name"
        n=$(text_misses "$name" "$@")
        [ "$n" = 0 ] && return 0
        sleep 0.25
    done
    fail "$name: the text differs in $n pixels"
}
# The game reads the key states once a pass: hold a key long enough to be seen.
press() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }
# Left edge of the skier's blue coat in the lower part of the screen.
skier_x() {
    convert "$tmp/$1.png" -crop 320x100+0+140 +repage -fill '#FF00FF' -opaque '#2975EE' \
        -fill black +opaque '#FF00FF' -trim -format '%X' info: | tr -d '+'
}

expect_text story 25 100 "Santa is on his way to distribute the" 25 110 "presents but has fallen asleep during" \
    25 120 "the journey to the city. You must get" 25 130 "your skis, catch Santa and try to save" \
    25 140 "the precious falling presents." 25 160 "Only YOU can save Christmas!" 100 185 "press B to start"

sleep 0.5  # B is ignored for the first five ticks
xdotool windowfocus --sync "$wid"
press Return
expect_text credits 25 100 "design ...................... quillmor" 25 110 "programming ................. brisklet" \
    25 140 "music ......................... morvin" 25 170 "                                   oki" \
    100 185 "press B to start"

press Return
status=(10 10 "score 000000   misses .....")
expect_text play "${status[@]}"

x0=$(skier_x play)
xdotool keydown Left; sleep 1; xdotool keyup Left
shot left
x1=$(skier_x left)
xdotool keydown Right; sleep 1; xdotool keyup Right
shot right
x2=$(skier_x right)
[ -n "$x0" ] && [ -n "$x1" ] && [ "$x1" -lt $((x0 - 40)) ] || fail "Left did not move the skier left ($x0 -> $x1)"
[ -n "$x1" ] && [ -n "$x2" ] && [ "$x2" -gt $((x1 + 40)) ] || fail "Right did not move the skier right ($x1 -> $x2)"

# The first present comes half a second into play and falls for about nine
# seconds: sooner or later it is caught or missed and the status line changes.
changed=
for _ in $(seq 1 30); do
    sleep 1
    shot later
    n=$(text_misses later "${status[@]}")
    [ "$n" != 0 ] && { changed=1; break; }
done
[ -n "$changed" ] || fail "the status line never changed"

press Escape
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "Escape did not quit"
else
    wait "$pid"
    code=$?
    pid=
    [ "$code" -eq 0 ] || fail "Escape: exit status $code"
fi

names=$(sed 's/ .*//' "$tmp/out" | tr '\n' ' ')
want="data/logo.png data/santa.png data/nose.png data/deer.png data/player.png data/skis.png data/puff.png data/hand.png data/zzzzz.png data/horizon1.png data/horizon2.png data/horizon3.png data/gp2xtex.png "
[ "$names" = "$want" ] || fail "size lines: $names"

[ "$fails" -eq 0 ] || { cp "$tmp"/*.png /tmp/ 2>/dev/null; echo "screenshots left in /tmp"; exit 1; }
