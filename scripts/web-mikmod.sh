#!/usr/bin/env bash
# Builds libmikmod for the browser from Debian's own source package, into
# $1 (the web build's work folder): $1/mikmod/include/mikmod.h and
# $1/mikmod/lib/libmikmod.a. Its SDL driver is the only one (emscripten's SDL
# carries the sound to Web Audio); threads and dynamic loading are off.
#
# apt-get source needs a deb-src entry. The machine's apt configuration is left
# alone: a private apt state under $1/apt gets source entries derived, at run
# time, from the machine's own package sources.
set -euo pipefail
work=$(mkdir -p "$1" && cd "$1" && pwd)
out=$work/mikmod
[ -f "$out/lib/libmikmod.a" ] && [ -f "$out/include/mikmod.h" ] && exit 0

apt=$work/apt
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/source"
# Every deb entry of the machine's sources becomes a deb-src entry here.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list.d/machine.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list.d/machine.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
echo "web: fetching Debian's libmikmod source"
apt-get -qq "${aptopts[@]}" update
(cd "$apt/source" && apt-get -qq "${aptopts[@]}" source --download-only libmikmod)
src=$work/mikmod-src
rm -rf "$src"
dpkg-source -x "$apt/source"/libmikmod_*.dsc "$src" >/dev/null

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
