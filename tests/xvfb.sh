# Shared by the tests that play the real game in an X window under Xvfb, drive it
# with xdotool and read it back with screenshots (tests/window_test.sh,
# tests/package_check.sh). Source it with $build (the build folder) and
# $xvfb_screen (WIDTHxHEIGHT) set: it runs the calling script again under its own
# X server, then gives it a scratch folder $tmp, removed at the end with the game
# process $pid if that still runs, and fail, which counts in $fails. After the
# game has started, window_of sets $wid. Under the cross build's emulator
# ($SNOWTREK_EMULATOR) the game's programs run through $emulator.
# Texts are checked by laying the game's own font rendering (snowtrek-text) over
# the screenshot: where the screen already shows that text, nothing changes.

for tool in xvfb-run xdotool import compare composite convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done
if [ -z "${SNOWTREK_IN_XVFB:-}" ]; then
    exec env SNOWTREK_IN_XVFB=1 xvfb-run -a -s "-screen 0 ${xvfb_screen}x24" bash "$0" "$@"
fi

read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"  # the cross build runs its programs through it
# Waits are six times as long under the emulator: an emulated game takes longer
# to start, to answer and to close its music and window.
patience=1
[ ${#emulator[@]} -eq 0 ] || patience=6
# Under qemu, the ARM builds' libX11 (Debian 11's, from their sysroot) hands the
# keys to its built-in input method, which never gives them back: the emulated
# game saw no key at all. Without an input method, SDL reads them as it does on
# a device whose X has none.
[ ${#emulator[@]} -eq 0 ] || export XMODIFIERS=@im=none
tmp=$(mktemp -d)
# The best score the game keeps goes to the scratch folder, never the home's.
export XDG_DATA_HOME=$tmp/data
pid=
# A game that a failed test left running gets a second to end, then is killed:
# an emulated one far behind its clock may not get to its quit event at all.
cleanup() {
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        for _ in $(seq 1 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# Ends a test that failed with status 1, its screenshots kept in /tmp to look at.
end_if_failed() { [ "$fails" -eq 0 ] || { cp "$tmp"/*.png /tmp/ 2>/dev/null; echo "screenshots left in /tmp"; exit 1; }; }

# The game's window, once it shows: sets $wid, or fails the test at once. Its
# title may carry the best score and the pause sign in brackets.
# SDL 2 may make its window again once it picks a renderer (a new X window for
# OpenGL), so the one found must still be there a moment later.
window_of() {
    for _ in $(seq 1 15); do
        wid=$(timeout 15 xdotool search --sync --name '^SNOWTREK( \(.*\))?$' | tail -n 1)
        sleep 0.5
        [ -n "$wid" ] && xdotool getwindowname "$wid" >/dev/null 2>&1 && return 0
    done
    echo "FAIL: no window titled SNOWTREK"
    exit 1
}

# Waits up to five seconds (thirty under the emulator) for the window's title to read $1.
expect_title() {
    local title
    for _ in $(seq 1 $((20 * patience))); do
        title=$(xdotool getwindowname "$wid")
        [ "$title" = "$1" ] && return 0
        sleep 0.25
    done
    fail "the window's title is '$title', not '$1'"
}

# A screenshot in the game's own 320 x 240 pixels: a window scaled with crisp
# pixels is sampled back down, one pixel of each block.
shot() { import -window "$wid" png:- | convert png:- -sample 320x240 "$tmp/$1.png"; }

# Pixels where the screenshot differs from itself with the text laid over it.
text_misses() {
    local name=$1; shift
    SDL_VIDEODRIVER=dummy "${emulator[@]}" "$build/snowtrek-text" "$tmp/text.png" "$@" &&
        convert "$tmp/text.png" -transparent '#ff00ff' "$tmp/text-t.png" &&
        composite "$tmp/text-t.png" "$tmp/$name.png" "$tmp/merged.png" &&
        compare -fuzz 3% -metric AE "$tmp/$name.png" "$tmp/merged.png" null: 2>&1
}

# Takes screenshots until the text shows, for up to five seconds (thirty under
# the emulator): a loaded machine may take a while to get there.
expect_text() {
    local name=$1; shift
    local n
    for _ in $(seq 1 $((20 * patience))); do
        shot "$name"
        n=$(text_misses "$name" "$@")
        [ "$n" = 0 ] && return 0
        sleep 0.25
    done
    fail "$name: the text differs in $n pixels"
}

# The game reads the key states once a pass: hold a key long enough to be seen.
press() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }

# The story screen's texts, as x y text triples for expect_text.
story_texts=(25 100 "Santa is on his way to distribute the" 25 110 "presents but has fallen asleep during"
    25 120 "the journey to the city. You must get" 25 130 "your skis, catch Santa and try to save"
    25 140 "the precious falling presents." 25 160 "Only YOU can save Christmas!" 100 185 "press B to start")
# Some of the credits screen's, enough to tell it from the story.
credits_texts=(25 100 "design ...................... quillmor" 25 110 "programming ................. brisklet"
    25 140 "music ......................... morvin" 25 170 "                                   oki" 100 185 "press B to start")

# Escape (START) quits: held until process $pid ends, for up to five seconds
# (thirty under the emulator, whose passes on a busy machine can outlast a short
# tap), and fails unless it ends with status 0. Clears $pid once it has ended.
quit_with_escape() {
    xdotool keydown Escape
    for _ in $(seq 1 $((50 * patience))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    xdotool keyup Escape
    if kill -0 "$pid" 2>/dev/null; then
        fail "Escape did not quit"
    else
        wait "$pid"
        local code=$?
        pid=
        [ "$code" -eq 0 ] || fail "Escape: exit status $code"
    fi
}

# story_hashes BUILD: every frame that build's replay tool draws on the story
# screen in its first minute, the replay's hash of each (FNV-1a over the RGB565
# pixels). On the cross builds the replay is the desktop's, frame for frame
# (replay_golden_test).
story_hashes() {
    printf '1200 end\n' >"$tmp/story.script"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${emulator[@]}" "$1/snowtrek-replay" "$tmp/story.script" |
        awk '!/^data\// { print $2 }' >"$tmp/story-hashes"
}

# The replay's hash of a screenshot in the game's own 320 x 240 pixels.
frame_hash() {
    convert "$tmp/$1.png" rgb:- | python3 -c '
import sys
data, h = sys.stdin.buffer.read(), 1469598103934665603
for i in range(0, len(data), 3):
    p = (data[i] >> 3) << 11 | (data[i + 1] >> 2) << 5 | data[i + 2] >> 3
    for byte in (p & 0xFF, p >> 8):
        h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("%016x" % h)'
}

# Whether screenshot $1 is one of the frames story_hashes found.
is_story_frame() { grep -qx "$(frame_hash "$1")" "$tmp/story-hashes"; }
