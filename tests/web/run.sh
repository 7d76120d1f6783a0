#!/usr/bin/env bash
# The browser edition end to end: the site's server (server_test.js), the game
# in the page (page_test.js) against references made by the desktop build, the
# page as an app (app_test.js), its replays against the desktop's (runs_test.js)
# its leaderboard against the real server (board_test.js) and as each kind of
# player meets it (players_test.js: phones, the keyboard alone, fullscreen,
# links, the accessibility tree), today's run and races (daily_test.js), then
# the replay of a whole game under node, whose every frame must hash as the desktop's
# record says.
#   tests/web/run.sh DESKTOP_BUILD SITE WEB_WORK
set -euo pipefail
build=$(cd "${1:?desktop build dir}" && pwd)
site=$(cd "${2:?web site dir}" && pwd)
webwork=$(cd "${3:?web build work dir}" && pwd)
work=$webwork/test
ref=$work/ref
mkdir -p "$ref"

bash scripts/web-npm.sh "$work"

# What the desktop draws: the story screen at slot 20 and the texts of each screen.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
printf '20 shot story\n21 end\n' >"$ref/story.script"
"$build/snowtrek-replay" "$ref/story.script" "$ref" >/dev/null
"$build/snowtrek-text" "$ref/story-text.png" 25 100 "Santa is on his way to distribute the" \
    25 160 "Only YOU can save Christmas!" 100 185 "press B to start"
"$build/snowtrek-text" "$ref/credits-text.png" 25 100 "design ...................... quillmor" \
    25 170 "                                   oki" 100 185 "press B to start"
"$build/snowtrek-text" "$ref/status-text.png" 10 10 "score 000000   misses ....."

status=0
# The site's own server and its packed files (no browser).
node tests/web/server_test.js "$site" || status=1

shots=$work/shots
mkdir -p "$shots"
for test in page_test app_test runs_test board_test players_test daily_test; do
    NODE_PATH=$work/node_modules timeout 600 node "tests/web/$test.js" "$site" "$ref" "$shots" "$build" || status=1
done
echo "screenshots of the page: $shots"

# The whole scripted game under node: every line the same as the desktop's
# record, and the named frames, written as PNG files, the desktop's pixels.
replay=$work/replay
rm -rf "$replay" && mkdir -p "$replay/web" "$replay/desktop"
if timeout 600 node --no-experimental-fetch "$webwork/cmake/snowtrek-replay.js" tests/golden/replay.script "$replay/web" |
       grep -v '^data/' >"$replay/record.txt" && diff -u tests/golden/replay.txt "$replay/record.txt"; then
    echo "ok - the web build's replay equals the desktop record, $(wc -l <tests/golden/replay.txt) lines"
else
    echo "not ok - the web build's replay differs from the desktop record"
    status=1
fi
"$build/snowtrek-replay" tests/golden/replay.script "$replay/desktop" >/dev/null
for shot in "$replay"/desktop/*.png; do
    differ=$(compare -metric AE "$shot" "$replay/web/$(basename "$shot")" null: 2>&1) || true
    if [ "$differ" != 0 ]; then
        echo "not ok - $(basename "$shot") from the web replay differs in $differ pixels"
        status=1
    fi
done

# The recorded runs in tests/replays/ under node, as on every other machine: the
# same test with node as its emulator and the web build's replay tool.
mkdir -p "$work/replaytool"
ln -sf "$webwork/cmake/snowtrek-replay.js" "$work/replaytool/snowtrek-replay"
if SNOWTREK_EMULATOR="node --no-experimental-fetch" bash tests/replay_runs_test.sh "$work/replaytool"; then
    echo "ok - the recorded runs play back in WebAssembly as recorded"
else
    echo "not ok - the recorded runs do not play back in WebAssembly"
    status=1
fi
exit $status
