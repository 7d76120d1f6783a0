#!/usr/bin/env bash
# The Wine prefix the Windows edition's tests run in, made once (it takes a while):
# a 64-bit Windows of its own inside the build folder, never the home's ~/.wine.
# Wine's offers to fetch Mono and Gecko are declined: nothing here needs them.
#   scripts/windows-wine.sh PREFIX
set -euo pipefail
prefix=$(mkdir -p "$(dirname "${1:?prefix}")" && cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$prefix/system.reg" ] && exit 0
echo "windows: making the Wine prefix $prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
wineserver --wait
[ -f "$prefix/system.reg" ]
