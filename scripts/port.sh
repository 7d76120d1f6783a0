#!/usr/bin/env bash
# snowtrek-port.zip for the port managers of ARM Linux handhelds (make port):
#   SNOWTREK.sh                      the launcher (packaging/port/SNOWTREK.sh)
#   snowtrek/snowtrek.aarch64        the game for each CPU, stripped
#   snowtrek/snowtrek.armhf
#   snowtrek/libs.aarch64/, libs.armhf/   libmikmod (scripts/mikmod.sh)
#   snowtrek/data/                   the game's data
#   snowtrek/port.json, README.md, gameinfo.xml, screenshot.png (640 x 480), licenses/
#   scripts/port.sh OUT_DIR ARM64_BUILD ARMHF_BUILD    (makes OUT_DIR/snowtrek-port.zip, OUT_DIR/port/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:?out dir}" && cd "$1" && pwd)
declare -A builds=([aarch64]=$(cd "${2:?arm64 build}" && pwd) [armhf]=$(cd "${3:?armhf build}" && pwd))
declare -A arches=([aarch64]=arm64 [armhf]=armhf)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${builds[aarch64]}/CMakeCache.txt")

stage=$out/port
rm -rf "$stage"
mkdir -p "$stage/snowtrek/licenses"
cp "$root/packaging/port/SNOWTREK.sh" "$stage/"
game=$stage/snowtrek
for cpu in aarch64 armhf; do
    build=${builds[$cpu]}
    JOBS=${JOBS:-2} bash "$root/scripts/mikmod.sh" "${arches[$cpu]}" "$build/port-mikmod" "$build/sysroot"
    strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
    "$strip" -o "$game/snowtrek.$cpu" "$build/snowtrek"
    mkdir -p "$game/libs.$cpu"
    cp "$build/port-mikmod/libmikmod.so.3" "$game/libs.$cpu/"
done
cp -r "$root/data" "$game/data"
for file in port.json README.md gameinfo.xml; do
    sed "s/@VERSION@/$version/g" "$root/packaging/port/$file.in" >"$game/$file"
done
# A frame of play, drawn by the game itself, at 2x as on a 640 x 480 handheld.
convert "$root/docs/play.png" -sample 200% "$game/screenshot.png"
cp "$root/LICENSE" "$game/licenses/SNOWTREK-LICENSE.txt"
cp "${builds[aarch64]}/port-mikmod/COPYING.LIB" "$game/licenses/libmikmod-COPYING.LIB.txt"
chmod 755 "$stage/SNOWTREK.sh" "$game"/snowtrek.*

rm -f "$out/snowtrek-port.zip"
(cd "$stage" && python3 -c 'import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=9)
for top, dirs, files in os.walk("."):
    dirs.sort()
    for f in sorted(files): z.write(os.path.join(top, f)[2:])
z.close()' "$out/snowtrek-port.zip")
echo "port: $out/snowtrek-port.zip ($(stat -c %s "$out/snowtrek-port.zip") bytes)"
