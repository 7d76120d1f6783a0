#!/usr/bin/env bash
# The game as a player sees it: a real X window under Xvfb, driven with xdotool
# and read back with screenshots (helpers in tests/xvfb.sh).
set -u
build=$(cd "${1:?build dir}" && pwd)
# Room for the 3x window: an SDL 2 game fills a smaller screen, and a full
# screen without a window manager loses the keyboard as it is made.
xvfb_screen=1280x1024
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/datafiles.sh"

unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# A best score kept by an earlier run.
mkdir -p "$XDG_DATA_HOME/snowtrek" && echo 1600 >"$XDG_DATA_HOME/snowtrek/best-score"
# In a sanitizer build, leaks are not checked here: the X11 driver's libraries are
# unloaded by SDL before the check runs, so what they keep cannot be told apart.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "${emulator[@]}" "$build/snowtrek" >"$tmp/out" 2>"$tmp/err" &
pid=$!
window_of

# Left edge of the skier's blue coat in the lower part of the screen.
skier_x() {
    convert "$tmp/$1.png" -crop 320x100+0+140 +repage -fill '#FF00FF' -opaque '#2975EE' \
        -fill black +opaque '#FF00FF' -trim -format '%X' info: | tr -d '+'
}

expect_text story "${story_texts[@]}"
story_hashes "$build"
is_story_frame story || fail "the story screen is no frame the replay draws"
expect_title "SNOWTREK (best 001600)"

# What the window shows of the player's size lines, once the game has ended.
check_size_lines() {
    local names want
    names=$(sed 's/ .*//' "$tmp/out" | tr '\n' ' ')
    want="$(checked_pictures . | tr '\n' ' ')"
    [ "$names" = "$want" ] || fail "size lines: $names"
}

# Under the emulator the window's first frames and quitting are checked: play,
# with keys held for fractions of a second at twenty ticks a second, depends on
# an emulator that keeps pace on a loaded machine, and the replays check it
# under the emulator tick by tick.
if [ ${#emulator[@]} -ne 0 ]; then
    xdotool windowfocus --sync "$wid"
    quit_with_escape
    check_size_lines
    end_if_failed
    exit 0
fi

sleep 0.5  # B is ignored for the first five ticks
xdotool windowfocus --sync "$wid"
press Return
expect_text credits "${credits_texts[@]}"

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

# The pause shows in the title; so does the pause that comes when the keyboard
# goes to another window, which stays when it comes back: the player resumes.
press p
expect_title "SNOWTREK (best 001600, paused)"
press p
expect_title "SNOWTREK (best 001600)"
display -title elsewhere -geometry 100x100+0+0 xc:gray &
other_pid=$!
other=$(timeout 15 xdotool search --sync --name '^elsewhere$' | head -n 1)
xdotool windowfocus --sync "$other"
expect_title "SNOWTREK (best 001600, paused)"
xdotool windowfocus --sync "$wid"
sleep 1
expect_title "SNOWTREK (best 001600, paused)"
press p
expect_title "SNOWTREK (best 001600)"
kill "$other_pid"

quit_with_escape
[ "$(cat "$XDG_DATA_HOME/snowtrek/best-score")" = 1600 ] || fail "a lower score replaced the best"

check_size_lines

end_if_failed
