#!/usr/bin/env bash
# SDL 2 and libmikmod for the Windows edition, built with mingw-w64 from Debian's
# own source packages into $1/prefix (bin/*.dll, lib/*.dll.a, include/). Each is
# built again when its options or the toolchain file change (scripts/configure.sh),
# and not at all when nothing did. libmikmod comes from scripts/mikmod.sh, which
# holds its list of drivers; it is a DLL, as SDL 2 is: a player may replace either.
#   scripts/windows-libs.sh BUILD_DIR/libs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:?libs folder}" && cd "$1" && pwd)
prefix=$work/prefix
jobs=${JOBS:-2}
packages=(libmikmod libsdl2)

bash "$root/scripts/debian-source.sh" "$work" "${packages[@]}"

# SDL 2 as the game uses it: video, events, game controllers, the file system
# (the game's folder, the player's settings folder) and message boxes. Its own
# sound is left out: the music goes through libmikmod's drivers.
bash "$root/scripts/configure.sh" "$work/libsdl2-src" "$work/sdl2-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
    -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF
made_from=$(cat "$work/sdl2-build/configure-stamp.txt" "$work/libsdl2-src.version")
stamp=$work/sdl2-stamp.txt
if [ ! -f "$prefix/bin/SDL2.dll" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$made_from" ]; then
    echo "windows: building SDL 2"
    rm -rf "$stamp" "$prefix"
    cmake --build "$work/sdl2-build" -j "$jobs" >"$work/sdl2-build.log" 2>&1
    cmake --install "$work/sdl2-build" >/dev/null
    x86_64-w64-mingw32-strip "$prefix/bin/"*.dll
    # The licence that ships with it.
    cp "$work/libsdl2-src/LICENSE.txt" "$prefix/SDL2-LICENSE.txt"
    echo "$made_from" >"$stamp"
fi

JOBS=$jobs bash "$root/scripts/mikmod.sh" windows "$work"

# Which Debian versions they are, for the README that ships with them; written
# only when they change, since the game's build reads the file.
for package in "${packages[@]}"; do
    version=$(awk -v p="$package" '$1 == p { print $2 }' "$root/scripts/source-packages.txt")
    echo "set(${package}_debian_version \"${version#*:}\")"
done >"$prefix/versions.cmake.tmp"
if cmp -s "$prefix/versions.cmake.tmp" "$prefix/versions.cmake"; then rm "$prefix/versions.cmake.tmp"
else mv "$prefix/versions.cmake.tmp" "$prefix/versions.cmake"; fi
