#!/usr/bin/env bash
# libmikmod for the builds that cannot use Debian's binary package, built from
# Debian's own source at the version pinned in scripts/source-packages.txt
# (scripts/debian-source.sh, which leaves the machine's apt configuration alone),
# with the target's compiler and the target's own list of drivers:
#   scripts/mikmod.sh web WORK
#     the browser (emscripten): its SDL driver alone, which emscripten's SDL
#     carries to Web Audio; static, no threads, no dynamic loading.
#     Makes WORK/mikmod/include/mikmod.h and WORK/mikmod/lib/libmikmod.a.
#   scripts/mikmod.sh windows WORK
#     64-bit Windows (mingw-w64): its DirectSound and winmm drivers, its disk
#     writers too (for tools/itgen); a DLL, which a player may replace.
#     Makes WORK/prefix/bin/libmikmod.dll (stripped), lib/libmikmod.dll.a,
#     include/mikmod.h and libmikmod-COPYING.LIB.txt.
#   scripts/mikmod.sh arm64|armhf WORK SYSROOT
#     the handheld port, against the Debian 11 sysroot: ALSA and OSS and no
#     other. Debian's own libmikmod3 also loads OpenAL and PulseAudio, which
#     handheld firmwares may not have; every one has ALSA (a PulseAudio or
#     PipeWire server is reached through ALSA's plugin).
#     Makes WORK/libmikmod.so.3, stripped, and WORK/COPYING.LIB.
# The source is unpacked in WORK/libmikmod-src and built in WORK/mikmod-build,
# configured again when the target's options or toolchain change
# (scripts/configure.sh); when nothing changed it returns at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?web, windows, arm64 or armhf}
work=$(mkdir -p "${2:?work folder}" && cd "$2" && pwd)
src=$work/libmikmod-src
build=$work/mikmod-build

# Each target's cmake options: its toolchain, the drivers it builds and those it
# leaves out (a driver named in neither is left to libmikmod's own detection),
# and the drivers config.h must then define.
emscripten=()
case $target in
  web)
    emscripten=(--emscripten)
    options=(-DENABLE_THREADS=OFF -DENABLE_DL=OFF -DSDL_INCLUDE_DIR="$(em-config CACHE)/sysroot/include/SDL" -DSDL_LIBRARY=SDL)
    drivers_on=(SDL)
    drivers_off=(ALSA OSS PULSE ESD NAS AF SNDIO SUNAUDIO AIX HPUX OPENAL STDOUT PIPE AIFF WAV RAW)
    defined=(SDL) ;;
  windows)
    options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake")
    drivers_on=(DSOUND MMSOUND)
    drivers_off=(XAUDIO2 STDOUT PIPE)
    defined=(DS WIN) ;;
  arm64|armhf)
    sysroot=$(cd "${3:?sysroot}" && pwd)
    options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-sdl2.cmake" -DSNOWTREK_ARCH="$target"
             -DSNOWTREK_SYSROOT="$sysroot" -DENABLE_DL=OFF)
    drivers_on=(ALSA OSS)
    drivers_off=(PULSE OPENAL SDL ESD STDOUT PIPE AIFF RAW)
    defined=(ALSA) ;;
  *) echo "mikmod.sh: no driver list for $target" >&2; exit 2 ;;
esac
for d in "${drivers_on[@]}"; do options+=("-DENABLE_$d=ON"); done
for d in "${drivers_off[@]}"; do options+=("-DENABLE_$d=OFF"); done
options+=(-DCMAKE_BUILD_TYPE=Release -Wno-dev -DENABLE_STATIC=OFF -DENABLE_RPATH=OFF)

# Where the result goes, as each build reads it.
case $target in
  web) results=("$work/mikmod/lib/libmikmod.a" "$work/mikmod/include/mikmod.h") ;;
  windows) results=("$work/prefix/bin/libmikmod.dll" "$work/prefix/lib/libmikmod.dll.a"
                    "$work/prefix/include/mikmod.h" "$work/prefix/libmikmod-COPYING.LIB.txt") ;;
  *) results=("$work/libmikmod.so.3" "$work/COPYING.LIB") ;;
esac

bash "$root/scripts/debian-source.sh" "$work" libmikmod
# When ALSA cannot open its default device, this version closes the device it
# never opened, which alsa-lib answers with an assertion: the game would abort
# instead of saying that its music cannot start.
alsa=$src/drivers/drv_alsa.c
grep -q 'if (pcm_h) alsa_pcm_close' "$alsa" ||
    perl -0pi -e 's/END:\n\talsa_pcm_close\(pcm_h\);/END:\n\tif (pcm_h) alsa_pcm_close(pcm_h);/' "$alsa"
grep -q 'if (pcm_h) alsa_pcm_close' "$alsa"

bash "$root/scripts/configure.sh" "${emscripten[@]}" "$src" "$build" "${options[@]}"
# What the results were made from: the configuration and the source's version.
made_from=$(cat "$build/configure-stamp.txt" "$src.version")
stamp=$work/mikmod-stamp.txt
up_to_date=1
for f in "${results[@]}"; do [ -f "$f" ] || up_to_date=0; done
[ $up_to_date = 1 ] && [ "$(cat "$stamp" 2>/dev/null)" = "$made_from" ] && exit 0

echo "$target: building libmikmod"
rm -f "$stamp"
# Only the library: its documentation needs tools we do not have.
log=$work/mikmod-build.log
if ! cmake --build "$build" --target mikmod -j "${JOBS:-2}" >"$log" 2>&1; then
    echo "$target: libmikmod failed to build; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
fi
for d in "${defined[@]}"; do
    grep -q "#define DRV_$d 1" "$build/config.h" || { echo "$target: libmikmod was built without DRV_$d" >&2; exit 1; }
done

header=$(find "$build" "$src/include" -name mikmod.h | head -n 1)
# A shared library is stripped by the target's own strip, on its way in.
install_stripped() {
    cp -L "$1" "$2.tmp"
    "$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")" "$2.tmp"
    mv "$2.tmp" "$2"
}
case $target in
  web)
    mkdir -p "$work/mikmod/lib" "$work/mikmod/include"
    cp "$build/libmikmod.a" "$work/mikmod/lib/"
    cp "$header" "$work/mikmod/include/" ;;
  windows)
    mkdir -p "$work/prefix/bin" "$work/prefix/lib" "$work/prefix/include"
    install_stripped "$build/libmikmod.dll" "$work/prefix/bin/libmikmod.dll"
    cp "$build/libmikmod.dll.a" "$work/prefix/lib/"
    cp "$header" "$work/prefix/include/"
    cp "$src/COPYING.LIB" "$work/prefix/libmikmod-COPYING.LIB.txt" ;;
  *)
    cp "$src/COPYING.LIB" "$work/COPYING.LIB"
    install_stripped "$build/libmikmod.so.3" "$work/libmikmod.so.3" ;;
esac
echo "$made_from" >"$stamp"
echo "$target: libmikmod ready"
