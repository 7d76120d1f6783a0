#!/usr/bin/env bash
# Builds zlib for the browser from Debian's own source package, into $1 (the web
# build's work folder): $1/zlib/include/zlib.h and $1/zlib/lib/libz.a. Only what
# compressing and uncompressing in memory needs: no gz* file functions.
set -euo pipefail
work=$(mkdir -p "$1" && cd "$1" && pwd)
out=$work/zlib
[ -f "$out/lib/libz.a" ] && [ -f "$out/include/zlib.h" ] && exit 0

bash "$(dirname "$0")/debian-source.sh" "$work" zlib
src=$work/zlib-src
echo "web: building zlib with emcc"
rm -rf "$work/zlib-build" && mkdir -p "$work/zlib-build" "$out/include" "$out/lib"
objects=()
for f in adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$src/$f.c" -o "$work/zlib-build/$f.o"
    objects+=("$work/zlib-build/$f.o")
done
emar rcs "$out/lib/libz.a" "${objects[@]}"
cp "$src/zlib.h" "$src/zconf.h" "$out/include/"
echo "web: zlib ready in $out"
