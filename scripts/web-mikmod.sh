#!/usr/bin/env bash
# Builds libmikmod for the browser from Debian's own source package, into
# $1 (the web build's work folder): $1/mikmod/include/mikmod.h and
# $1/mikmod/lib/libmikmod.a. Its SDL driver is the only one (emscripten's SDL
# carries the sound to Web Audio); threads and dynamic loading are off.
#
# The source comes through scripts/debian-source.sh, which leaves the
# machine's apt configuration alone.
set -euo pipefail
work=$(mkdir -p "$1" && cd "$1" && pwd)
out=$work/mikmod
[ -f "$out/lib/libmikmod.a" ] && [ -f "$out/include/mikmod.h" ] && exit 0

bash "$(dirname "$0")/debian-source.sh" "$work" libmikmod
src=$work/libmikmod-src

drivers_off=()
for d in ALSA OSS PULSE ESD NAS AF SNDIO SUNAUDIO AIX HPUX OPENAL STDOUT PIPE AIFF WAV RAW; do
    drivers_off+=("-DENABLE_$d=OFF")
done
sysroot=$(em-config CACHE)/sysroot
echo "web: building libmikmod with emcmake"
emcmake cmake -S "$src" -B "$work/mikmod-build" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
    -DENABLE_SDL=ON "${drivers_off[@]}" -DENABLE_THREADS=OFF -DENABLE_DL=OFF -DENABLE_STATIC=OFF \
    -DENABLE_RPATH=OFF -DSDL_INCLUDE_DIR="$sysroot/include/SDL" -DSDL_LIBRARY=SDL >/dev/null
# Only the library: its documentation needs tools we do not have.
cmake --build "$work/mikmod-build" --target mikmod -j "$(nproc)" >/dev/null
mkdir -p "$out/include" "$out/lib"
cp "$work/mikmod-build/libmikmod.a" "$out/lib/"
cp "$(find "$work/mikmod-build" "$src/include" -name mikmod.h | head -n 1)" "$out/include/"
grep -q '#define DRV_SDL 1' "$work/mikmod-build/config.h"
echo "web: libmikmod ready in $out"
