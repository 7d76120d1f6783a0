#!/usr/bin/env bash
# SDL 2 and libmikmod for the Windows edition, built with mingw-w64 from Debian's
# own source packages into $1/prefix (bin/*.dll, lib/*.dll.a, include/), once per
# build folder. libmikmod keeps its DirectSound and winmm drivers (its disk
# writers too, for tools/itgen) and is built as a DLL, as SDL 2 is: a player
# may replace either.
#   scripts/windows-libs.sh BUILD_DIR/libs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:?libs folder}" && cd "$1" && pwd)
prefix=$work/prefix
stamp=$prefix/.built
[ -f "$stamp" ] && exit 0
jobs=${JOBS:-2}
toolchain=$root/cmake/mingw-w64.cmake

bash "$root/scripts/debian-source.sh" "$work" libsdl2 libmikmod
rm -rf "$prefix"

# SDL 2 as the game uses it: video, events, game controllers, the file system
# (the game's folder, the player's settings folder) and message boxes. Its own
# sound is left out: the music goes through libmikmod's drivers.
echo "windows: building SDL 2"
cmake -S "$work/libsdl2-src" -B "$work/sdl2-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
    -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF >"$work/sdl2-configure.log"
cmake --build "$work/sdl2-build" -j "$jobs" >"$work/sdl2-build.log" 2>&1
cmake --install "$work/sdl2-build" >/dev/null

# libmikmod's library alone: its documentation needs makeinfo.
echo "windows: building libmikmod"
cmake -S "$work/libmikmod-src" -B "$work/mikmod-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -Wno-dev -DENABLE_DSOUND=ON -DENABLE_MMSOUND=ON -DENABLE_XAUDIO2=OFF \
    -DENABLE_STDOUT=OFF -DENABLE_PIPE=OFF -DENABLE_STATIC=OFF -DENABLE_RPATH=OFF >"$work/mikmod-configure.log"
cmake --build "$work/mikmod-build" --target mikmod -j "$jobs" >"$work/mikmod-build.log" 2>&1
grep -q '#define DRV_DS 1' "$work/mikmod-build/config.h" && grep -q '#define DRV_WIN 1' "$work/mikmod-build/config.h"
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
cp "$work/mikmod-build/libmikmod.dll" "$prefix/bin/"
cp "$work/mikmod-build/libmikmod.dll.a" "$prefix/lib/"
cp "$(find "$work/mikmod-build" "$work/libmikmod-src/include" -name mikmod.h | head -n 1)" "$prefix/include/"

# The licences that ship with them.
cp "$work/libsdl2-src/LICENSE.txt" "$prefix/SDL2-LICENSE.txt"
cp "$work/libmikmod-src/COPYING.LIB" "$prefix/libmikmod-COPYING.LIB.txt"
x86_64-w64-mingw32-strip "$prefix/bin/"*.dll
# Which Debian versions they are, for the README that ships with them.
for dsc in "$work"/apt/source/*.dsc; do
    name=$(basename "$dsc" .dsc)
    echo "set(${name%%_*}_debian_version \"${name#*_}\")"
done >"$prefix/versions.cmake"
touch "$stamp"
echo "windows: SDL 2 and libmikmod ready in $prefix"
