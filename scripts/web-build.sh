#!/usr/bin/env bash
# make web: the browser edition, one line per step. What the steps print (the
# source package's signature warnings, the compilers' and make's lines) goes to
# WORK/build.log, and its last lines are shown only when a step fails.
#   scripts/web-build.sh SITE WORK JOBS
# SITE receives exactly the site; WORK holds everything it is built from.
set -euo pipefail
site=$(mkdir -p "$1" && cd "$1" && pwd)
work=$(mkdir -p "$2" && cd "$2" && pwd)
jobs=${3:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
log=$work/build.log
: >"$log"
export NODE_PATH=/usr/share/nodejs

step() {
    local what=$1
    shift
    echo "web: $what"
    echo "=== $what: $*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        echo "web: $what failed; the end of $log:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
}

# Earlier builds kept their build tree inside the site.
[ -d "$site/work" ] && rm -rf "$site/work"
step "libmikmod from Debian's source" env JOBS="$jobs" bash "$here/scripts/mikmod.sh" web "$work"
step "zlib from Debian's source" bash "$here/scripts/web-zlib.sh" "$work"
step "configuring" bash "$here/scripts/configure.sh" --emscripten "$here" "$work/cmake" -DCMAKE_BUILD_TYPE=Release \
    -DSNOWTREK_MIKMOD_WEB="$work/mikmod" -DSNOWTREK_ZLIB_WEB="$work/zlib" -DSNOWTREK_WEB_SITE="$site"
step "compiling the game and putting the site together" cmake --build "$work/cmake" -j "$jobs"
echo "web: the site is in $site/ ($(du -sk "$site" | cut -f1) KB); make web-serve serves it"
