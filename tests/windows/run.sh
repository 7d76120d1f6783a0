#!/usr/bin/env bash
# The Windows edition under Wine, beside the Linux build (make windows-test, after
# the portable tests have run through CTest):
# - the replay tool's record of tests/golden/replay.script is the golden one and
#   the README's screenshots come out pixel for pixel;
# - snowtrek.exe imports only Windows's own DLLs and the two that ship with it;
# - snowtrek.exe --submit sends runs through Wine's WinHTTP to the Linux build's
#   leaderboard server and refuses what it should (tests/submit_test.sh);
# - the zip, unpacked and started from another folder in a window under Xvfb,
#   shows a frame the Linux replay draws, answers Return, the arrows and Escape,
#   and carries the game's icon; with a data file gone it says so in a box and
#   ends with status 1;
# - the installer and its uninstaller, silently (/S), install a game that starts
#   and leave nothing behind.
#   tests/windows/run.sh LINUX_BUILD WINDOWS_BUILD
set -u
build=$(cd "${1:?Linux build dir}" && pwd)
win=$(cd "${2:?Windows build dir}" && pwd)
root=$(pwd)
. "$root/tests/bounded.sh"
xvfb_screen=1280x1024
. "$root/tests/xvfb.sh"

game_build=$win/game
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$game_build/CMakeCache.txt")
zip=$win/snowtrek-$version-windows-x64.zip
installer=$win/snowtrek-$version-windows-x64-setup.exe
# The build's own Wine prefix (a new one takes a while to make), with no sound
# device: the game must play silently. What the game and the installer leave in
# it goes at the start and at the end.
export WINEPREFIX=$win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="
wine=(wine)
users=$WINEPREFIX/drive_c/users/$(whoami)/AppData
programs=$users/Local/Programs
start_menu="$users/Roaming/Microsoft/Windows/Start Menu/Programs"
forget_game() {
    rm -rf "$programs/SNOWTREK" "$users/Roaming/SNOWTREK" "$start_menu/SNOWTREK.lnk"
    wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\SNOWTREK' /f >/dev/null 2>&1
}
forget_game
cleanup_wine() { cleanup; forget_game; wineserver -k 2>/dev/null; }
trap cleanup_wine EXIT
# Windows programs end their lines with CR LF.
unix_lines() { tr -d '\r'; }

# ---- the replay and the screenshots ----
SDL_VIDEODRIVER=dummy bounded "${wine[@]}" "$game_build/snowtrek-replay.exe" tests/golden/replay.script |
    unix_lines | grep -v '^data/' >"$tmp/record.txt"
diff -q tests/golden/replay.txt "$tmp/record.txt" >/dev/null ||
    fail "the replay under Wine differs from tests/golden/replay.txt: $(diff tests/golden/replay.txt "$tmp/record.txt" | head -n 3)"
echo "replay: $(wc -l <"$tmp/record.txt") lines"
mkdir "$tmp/shots"
SDL_VIDEODRIVER=dummy bounded "${wine[@]}" "$game_build/snowtrek-replay.exe" tools/replay/screenshots.script "$tmp/shots" \
    >/dev/null || fail "the screenshots script failed"
for name in story credits play; do
    n=$(compare -metric AE "docs/$name.png" "$tmp/shots/$name.png" null: 2>&1)
    [ "$n" = 0 ] || fail "docs/$name.png: $n pixels differ"
done

# ---- what the .exe needs ----
imports=$(x86_64-w64-mingw32-objdump -p "$game_build/snowtrek.exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
for dll in $imports; do
    case "${dll,,}" in
        sdl2.dll | libmikmod.dll | kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | winhttp.dll | \
            shlwapi.dll) ;;
        *) fail "snowtrek.exe imports $dll" ;;
    esac
done
echo "imports: $imports"
# Explorer's properties show the version (UTF-16 strings in the resources).
strings -n 3 -e l "$game_build/snowtrek.exe" | grep -qx "$version" || fail "snowtrek.exe carries no version $version"

# ---- sending a run: snowtrek.exe --submit through Wine's WinHTTP to the Linux build's server ----
# One Wine server kept for the test's twenty short programs (a minute; each
# starting its own took four), ended before anything here waits for Wine to end.
wineserver -k 2>/dev/null
wineserver -p
SNOWTREK_EMULATOR=wine SNOWTREK_KEPT="$users/Roaming/SNOWTREK" LC_ALL=C.UTF-8 \
    bash tests/submit_test.sh "$game_build" "$build" || fail "snowtrek.exe --submit"
wineserver -k
forget_game

# ---- the zip, as a player unpacks it ----
unzip -q "$zip" -d "$tmp/unzipped"
folder=$tmp/unzipped/snowtrek-$version
want="LICENSE.txt README.txt SDL2-LICENSE.txt SDL2.dll data libmikmod-COPYING.LIB.txt libmikmod.dll snowtrek.exe "
[ "$(ls "$folder" | tr '\n' ' ')" = "$want" ] || fail "the zip holds $(ls "$folder" | tr '\n' ' ')"
[ "$(ls "$folder/data" | tr '\n' ' ')" = "$(ls data | tr '\n' ' ')" ] || fail "the zip's data\\ is not data/"
grep -q $'^SNOWTREK is free software under the MIT licence' "$folder/README.txt" ||
    grep -q 'MIT licence' "$folder/README.txt" || fail "README.txt names no licence"
grep -q $'\r$' "$folder/README.txt" || fail "README.txt has no CR LF line ends"

story_hashes "$build"
# Keys go to the window itself: Xvfb has no window manager to give it the focus.
# (xdotool's complaint that Xvfb has no focused window is no news.)
press() { hold "$1" 0.3; }
hold() { xdotool keydown --window "$wid" "$1" 2>/dev/null; sleep "$2"; xdotool keyup --window "$wid" "$1" 2>/dev/null; }

# Started from another folder, as a shortcut or a command prompt would, with a
# best score kept by an earlier game.
mkdir -p "$tmp/elsewhere" "$users/Roaming/SNOWTREK"
echo 1600 >"$users/Roaming/SNOWTREK/best-score"
(cd "$tmp/elsewhere" && exec "${wine[@]}" "$folder/snowtrek.exe") >"$tmp/out" 2>"$tmp/err" &
pid=$!
window_of
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 960x720 ] || fail "the window is $geometry, not 3 x 320x240"
xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window shows no icon"
expect_text story "${story_texts[@]}"
is_story_frame story || fail "the story screen is no frame of the Linux replay"
expect_title "SNOWTREK (best 001600)"
press p
expect_title "SNOWTREK (best 001600, paused)"
press p
expect_title "SNOWTREK (best 001600)"
# Resized, the window snaps to a whole multiple; F11 fills the screen and back.
xdotool windowsize "$wid" 700 500 2>/dev/null
sleep 1
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 640x480 ] || fail "resized to 700x500, the window is $geometry, not 640x480"
press F11
# Wine on a loaded machine may take a few seconds to fill the screen.
for _ in $(seq 1 20); do
    sleep 0.5
    geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
    [ "$geometry" = "$xvfb_screen" ] && break
done
[ "$geometry" = "$xvfb_screen" ] || fail "F11: the window is $geometry, not the screen's $xvfb_screen"
press F11
# ... and as long to leave it: a key pressed meanwhile may be lost.
for _ in $(seq 1 20); do
    sleep 0.5
    geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
    [ "$geometry" = 640x480 ] && break
done
sleep 1
press Return
expect_text credits "${credits_texts[@]}"
press Return
status_line=(10 10 "score 000000   misses .....")
expect_text play "${status_line[@]}"
# The skier's blue coat, left edge, in the lower part of the screen.
skier_x() {
    convert "$tmp/$1.png" -crop 320x100+0+140 +repage -fill '#FF00FF' -opaque '#2975EE' \
        -fill black +opaque '#FF00FF' -trim -format '%X' info: | tr -d '+'
}
x0=$(skier_x play)
hold Left 1
shot left
x1=$(skier_x left)
hold Right 1
shot right
x2=$(skier_x right)
[ -n "$x0" ] && [ -n "$x1" ] && [ "$x1" -lt $((x0 - 40)) ] || fail "Left did not move the skier left ($x0 -> $x1)"
[ -n "$x1" ] && [ -n "$x2" ] && [ "$x2" -gt $((x1 + 40)) ] || fail "Right did not move the skier right ($x1 -> $x2)"
quit_with_escape
[ -z "$pid" ] || { shot escape; echo "title: $(xdotool getwindowname "$wid")"; kill "$pid"; wait "$pid"; pid=; }
[ "$(cat "$users/Roaming/SNOWTREK/best-score")" = 1600 ] || fail "a lower score replaced the best"
[[ "$(unix_lines <"$tmp/err")" == "snowtrek: no usable sound device, playing without sound ("*")" ]] ||
    fail "stderr: $(cat "$tmp/err")"
[ "$(wc -l <"$tmp/out")" -eq 13 ] || fail "the game's size lines: $(cat "$tmp/out")"

# A data file gone: the box says which, stderr too, and the status is 1.
rm "$folder/data/gp2x.ase"
"${wine[@]}" "$folder/snowtrek.exe" >"$tmp/out" 2>"$tmp/err" &
pid=$!
window_of
shot box
xdotool key --window "$wid" Return 2>/dev/null
wait_bounded "$pid"
pid=
message="snowtrek: missing data file gp2x.ase (looked in Z:${folder//\//\\}\\data)"
[ "$status" -eq 1 ] && [ "$(unix_lines <"$tmp/err")" = "$message" ] ||
    fail "a missing data file: status $status, '$(cat "$tmp/err")', not '$message'"

# ---- the installer ----
bounded "${wine[@]}" "$installer" /S || fail "the installer: status $?"
wineserver --wait
installed=$programs/SNOWTREK
[ "$(ls "$installed" | tr '\n' ' ')" = "${want}uninstall.exe " ] || fail "installed: $(ls "$installed" | tr '\n' ' ')"
cmp -s "$installed/snowtrek.exe" "$folder/snowtrek.exe" || fail "the installed game is not the zip's"
[ -f "$start_menu/SNOWTREK.lnk" ] || fail "no Start-menu shortcut"
"${wine[@]}" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\SNOWTREK' >/dev/null 2>&1 ||
    fail "no entry among the installed programs"
"${wine[@]}" "$installed/snowtrek.exe" >"$tmp/out" 2>"$tmp/err" &
pid=$!
window_of
expect_text installed "${story_texts[@]}"
quit_with_escape
bounded "${wine[@]}" "$installed/uninstall.exe" /S || fail "the uninstaller: status $?"
wineserver --wait
# The uninstaller runs on from a copy of itself in the temporary folder.
for _ in $(seq 1 50); do [ -e "$installed" ] || break; sleep 0.2; done
[ ! -e "$installed" ] || fail "left behind: $(find "$installed")"
[ ! -e "$start_menu/SNOWTREK.lnk" ] || fail "the shortcut is left behind"
"${wine[@]}" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\SNOWTREK' >/dev/null 2>&1 &&
    fail "the entry among the installed programs is left behind"

# The Wine window's screenshots stay in the build folder, to be looked at.
rm -rf "$win/shots" && mkdir -p "$win/shots" && cp "$tmp"/*.png "$win/shots/" 2>/dev/null
echo "screenshots of the Wine window: $win/shots"
[ "$fails" -eq 0 ] || exit 1
echo "the Windows edition under Wine: all checks passed"
