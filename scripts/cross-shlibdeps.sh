#!/usr/bin/env bash
# The Depends line of a cross-built package, as dpkg-shlibdeps would write it
# from shlibs files: each library the programs load (their NEEDED entries) is
# looked up in the Debian packages the sysroot was made from, and that
# package's shlibs file says which package and version provide it. Only
# packages of the target architecture are read; the machine's dpkg is not
# asked.
#   scripts/cross-shlibdeps.sh ARCH_BUILD PROGRAM...   (prints "libc6 (>= 2.31), ...")
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
archives=$build/apt/cache/archives
objdump=$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$build/CMakeCache.txt")
index=$build/apt/shlibs-index
# Once per sysroot: every library file's name beside its package's shlibs lines.
if [ ! -f "$index" ] || [ "$index" -ot "$build/sysroot/.packages" ]; then
    for deb in "$archives"/*.deb; do
        shlibs=$(dpkg-deb -I "$deb" shlibs 2>/dev/null) || continue
        while read -r name version dependency; do
            # "udeb:" lines are for the installer's packages.
            if [ -n "$dependency" ] && [ "${name%%:*}" = "$name" ]; then echo "$name.so.$version $dependency"; fi
        done <<<"$shlibs"
    done | sort -u >"$index.new"
    mv "$index.new" "$index"
fi
for program in "$@"; do
    "$objdump" -p "$program" | awk '$1 == "NEEDED" { print $2 }'
done | sort -u | while read -r soname; do
    line=$(awk -v s="$soname" '$1 == s { $1 = ""; sub(/^ /, ""); print; exit }' "$index")
    [ -n "$line" ] || { echo "no package in the sysroot provides $soname" >&2; exit 1; }
    echo "$line"
done | sort -u | paste -sd, | sed 's/,/, /g'
