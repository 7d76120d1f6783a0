#!/usr/bin/env bash
# The Debian package as a user gets it (make package-test, after make deb; not
# part of make test): lintian finds no error, the menu entry and the AppStream
# file validate, and the package unpacked into a scratch folder plays through
# its own snowtrek command, from another folder, in a 3x window under Xvfb, on a
# machine without sound; its command's data check and options answer as promised.
# The ARM packages (make deb-arm64, deb-armhf) likewise, through qemu.
set -u
build=$(cd "${1:?build dir}" && pwd)
xvfb_screen=1024x768
. "$(dirname "$0")/xvfb.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# A cross build's package names its architecture; its programs run through the
# emulator ($SNOWTREK_EMULATOR), unpacked, since installing a foreign
# architecture would change the machine's dpkg configuration.
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/snowtrek_${version}_${arch:-$(dpkg --print-architecture)}.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb (make deb makes it)"; exit 1; }

lintian --fail-on error "$deb" || fail "lintian reports errors"
[ -z "$arch" ] || [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "the package is not for $arch"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

root="$tmp/root"
dpkg -x "$deb" "$root"
desktop="$root/usr/share/applications/snowtrek.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "the menu entry is not in Game;ArcadeGame;"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"

for size in 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/snowtrek.png"
    [ "$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)" = "${size}x${size} srgba" ] ||
        fail "icon $icon: $(identify "$icon" 2>&1)"
done
[ "$(zcat "$root/usr/share/man/man6/snowtrek.6.gz" | head -n 1 | cut -d' ' -f1-3)" = ".TH SNOWTREK 6" ] ||
    fail "no manual page snowtrek(6)"

launcher="$root/usr/games/snowtrek"
data="$root/usr/share/games/snowtrek/data"
[ "$("${emulator[@]}" "$launcher" --version)" = "snowtrek $version" ] || fail "--version: $("${emulator[@]}" "$launcher" --version)"
"${emulator[@]}" "$launcher" --help >"$tmp/help" && grep -qx "Data: $data" "$tmp/help" || fail "--help: $(cat "$tmp/help")"
"${emulator[@]}" "$launcher" --no-such-option 2>"$tmp/err"
status=$?
# The command's own usage lines (the start of --help) follow the one line of error.
[ "$status" -eq 2 ] && [ "$(head -n 1 "$tmp/err")" = "snowtrek: unknown option '--no-such-option'" ] &&
    [ "$(tail -n +2 "$tmp/err")" = "$(sed -n '/^usage: /,/^$/p' "$tmp/help" | sed '$d')" ] ||
    fail "a bad option: status $status, $(cat "$tmp/err")"

# Played from another folder on a machine where no sound device can be reached:
# no sound server, an ALSA without devices, no OSS device.
mkdir "$tmp/elsewhere"
: >"$tmp/alsa.conf"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER SDL12COMPAT_WINDOW_SCALING SDL12COMPAT_SCALE_METHOD
if [ -z "$arch" ]; then
    env -C "$tmp/elsewhere" PULSE_SERVER=unix:/nonexistent PIPEWIRE_REMOTE=/nonexistent \
        ALSA_CONFIG_PATH="$tmp/alsa.conf" AUDIODEV=/nonexistent "$launcher" >"$tmp/out" 2>"$tmp/err" &
else
    # The launcher becomes the game by exec, which the emulator cannot follow
    # without a binfmt handler: the game is started as the launcher would.
    env -C "$root/usr/share/games/snowtrek" SDL_AUDIODRIVER=dummy "${emulator[@]}" \
        "$root/usr/lib/games/snowtrek/snowtrek" >"$tmp/out" 2>"$tmp/err" &
fi
pid=$!
window_of
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 960x720 ] || fail "the window is $geometry, not 3 x 320x240"
expect_text story "${story_texts[@]}"
xdotool windowfocus --sync "$wid"
quit_with_escape
[ -n "$arch" ] || [ "$(cat "$tmp/err")" = "snowtrek: no usable sound device, playing without sound" ] ||
    fail "without sound: stderr '$(cat "$tmp/err")'"
[ "$(wc -l <"$tmp/out")" -eq 13 ] || fail "the game's size lines: $(cat "$tmp/out")"

# A data file gone from the unpacked tree: one line, status 1.
rm "$data/gp2x.ase"
"${emulator[@]}" "$launcher" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] && [ ! -s "$tmp/out" ] &&
    [ "$(cat "$tmp/err")" = "snowtrek: missing data file gp2x.ase (looked in $data)" ] ||
    fail "a missing data file: status $status, $(cat "$tmp/err")"

end_if_failed
echo "package $deb: all checks passed"
