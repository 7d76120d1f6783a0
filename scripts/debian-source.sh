#!/usr/bin/env bash
# Fetches and unpacks Debian's own source packages, for the builds that compile
# a library themselves (the browser's libmikmod, the Windows edition's SDL 2 and
# libmikmod). apt-get source needs deb-src entries; the machine's apt
# configuration is left alone: a private apt state under WORK/apt gets source
# entries derived, at run time, from the machine's own package sources.
#   scripts/debian-source.sh WORK PACKAGE[=VERSION]...   (unpacks each into WORK/PACKAGE-src)
set -euo pipefail
work=$(mkdir -p "${1:?work folder}" && cd "$1" && pwd)
shift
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
apt-get -qq "${aptopts[@]}" update
for package in "$@"; do
    # PACKAGE=VERSION pins a version; the folder takes the name alone.
    name=${package%%=*}
    echo "fetching Debian's $package source"
    (cd "$apt/source" && apt-get -qq "${aptopts[@]}" source --download-only "$package")
    rm -rf "$work/$name-src"
    dpkg-source -x "$apt/source/${name}"_*.dsc "$work/$name-src" >/dev/null
done
