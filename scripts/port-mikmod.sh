#!/usr/bin/env bash
# libmikmod for the handheld port (make port), built from Debian's source at
# the pinned version with the ARM cross compiler against the Debian 11 sysroot:
# its ALSA and OSS drivers and nothing else. Debian's own libmikmod3 also loads
# OpenAL and PulseAudio, which handheld firmwares may not have; every one has
# ALSA (a PulseAudio or PipeWire server is reached through ALSA's plugin).
#   scripts/port-mikmod.sh ARCH_BUILD ARCH    (arm64 or armhf; makes ARCH_BUILD/port-mikmod/libmikmod.so.3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
arch=${2:?arm64 or armhf}
work=$build/port-mikmod
[ -f "$work/libmikmod.so.3" ] && exit 0
bash "$root/scripts/debian-source.sh" "$work" libmikmod
# When ALSA cannot open its default device, this version closes the device it
# never opened, which alsa-lib answers with an assertion: the game would abort
# instead of saying that its music cannot start.
perl -0pi -e 's/END:\n\talsa_pcm_close\(pcm_h\);/END:\n\tif (pcm_h) alsa_pcm_close(pcm_h);/' \
    "$work/libmikmod-src/drivers/drv_alsa.c"
grep -q 'if (pcm_h) alsa_pcm_close' "$work/libmikmod-src/drivers/drv_alsa.c"
echo "port: building libmikmod for $arch"
cmake -S "$work/libmikmod-src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-sdl2.cmake" \
    -DSNOWTREK_ARCH="$arch" -DSNOWTREK_SYSROOT="$build/sysroot" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
    -DENABLE_ALSA=ON -DENABLE_OSS=ON -DENABLE_PULSE=OFF -DENABLE_OPENAL=OFF -DENABLE_SDL=OFF -DENABLE_DL=OFF \
    -DENABLE_ESD=OFF -DENABLE_STDOUT=OFF -DENABLE_PIPE=OFF -DENABLE_AIFF=OFF -DENABLE_RAW=OFF \
    -DENABLE_STATIC=OFF -DENABLE_RPATH=OFF >"$work/configure.log"
cmake --build "$work/build" --target mikmod -j "${JOBS:-2}" >"$work/build.log" 2>&1
grep -q '#define DRV_ALSA 1' "$work/build/config.h"
cp -L "$work/build/libmikmod.so.3" "$work/libmikmod.so.3.tmp"
"$(grep -o '^CMAKE_STRIP:FILEPATH=.*' "$work/build/CMakeCache.txt" | cut -d= -f2)" "$work/libmikmod.so.3.tmp"
cp "$work/libmikmod-src/COPYING.LIB" "$work/COPYING.LIB"
mv "$work/libmikmod.so.3.tmp" "$work/libmikmod.so.3"
