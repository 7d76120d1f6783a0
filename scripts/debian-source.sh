#!/usr/bin/env bash
# Fetches and unpacks Debian's own source packages, for the builds that compile
# a library themselves (the browser's libmikmod, the Windows edition's SDL 2 and
# libmikmod, the handheld port's libmikmod), each at the version pinned in
# scripts/source-packages.txt. apt-get source needs deb-src entries; the
# machine's apt configuration is left alone: a private apt state under WORK/apt
# gets source entries derived from the machine's own Debian sources
# (scripts/apt-sources.sh).
#   scripts/debian-source.sh WORK PACKAGE...   (unpacks each into WORK/PACKAGE-src)
# A package already unpacked there at its pinned version (WORK/PACKAGE-src.version)
# is not fetched again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mkdir -p "${1:?work folder}" && cd "$1" && pwd)
shift
pins=$here/source-packages.txt
pinned() { awk -v p="$1" '$1 == p { print $2 }' "$pins"; }
wanted=()
for package in "$@"; do
    [ -d "$work/$package-src" ] && [ "$(cat "$work/$package-src.version" 2>/dev/null)" = "$(pinned "$package")" ] ||
        wanted+=("$package")
done
[ ${#wanted[@]} -gt 0 ] || exit 0
apt=$work/apt
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/source"
bash "$here/apt-sources.sh" deb-src - >"$apt/sources.list.d/debian.sources"
aptopts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
apt-get -qq "${aptopts[@]}" update
for package in "${wanted[@]}"; do
    version=$(pinned "$package")
    [ -n "$version" ] || { echo "$package has no pinned version in $pins" >&2; exit 1; }
    echo "fetching Debian's $package $version source"
    if ! (cd "$apt/source" && apt-get -qq "${aptopts[@]}" source --download-only "$package=$version"); then
        echo "Debian's archive no longer has $package $version (pinned in $pins):" \
             "it offers $(apt-cache "${aptopts[@]}" showsrc "$package" 2>/dev/null | awk '/^Version:/ { printf "%s ", $2 }')" >&2
        exit 1
    fi
    rm -rf "$work/$package-src" "$work/$package-src.version"
    dpkg-source -x "$apt/source/${package}_${version#*:}.dsc" "$work/$package-src" >/dev/null
    echo "$version" >"$work/$package-src.version"
done
