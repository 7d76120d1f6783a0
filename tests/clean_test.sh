#!/usr/bin/env bash
# make clean removes every folder the Makefile's targets make, and nothing else.
# The folders are read from what the targets would run (make -n, which runs
# nothing): each first path component named build... or fuzz-out. They are made
# in an empty folder, where make clean must leave none of them.
#   tests/clean_test.sh [BUILD]   (from the repository root; BUILD unused)
set -euo pipefail
root=$(pwd)
# A make that runs this test (make test-sanitize sets BUILD=build-sanitize) hands
# its variables down: the makes here read the Makefile's own defaults.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

targets=$(sed -n 's/^\.PHONY: *//p' Makefile | tr ' ' '\n' | grep -vx clean)
# shellcheck disable=SC2086
folders=$(make -n -s -k $targets 2>/dev/null | sed "s#$root/##g" |
    grep -oE '(^|[ =;(]|\./)(build|fuzz-out)[A-Za-z0-9_.-]*' | sed -E 's#^([ =;(]|\./)##' | grep -v -- '-$' | sort -u)
for expected in build build-sanitize build-fuzz fuzz-out build-web-work build-arm64 build-windows build-port; do
    grep -qx "$expected" <<<"$folders" || { echo "FAIL: make -n names no $expected; the folders read: $folders" >&2; exit 1; }
done

for f in $folders; do mkdir -p "$tmp/$f/inside"; done
mkdir "$tmp/kept"
make -s -C "$tmp" -f "$root/Makefile" clean >/dev/null
left=$(cd "$tmp" && ls -d $folders 2>/dev/null || true)
if [ -n "$left" ] || [ ! -d "$tmp/kept" ]; then
    echo "FAIL: make clean left: ${left:-} $( [ -d "$tmp/kept" ] || echo '(and removed kept/)')" >&2
    exit 1
fi
echo "clean_test: make clean removes" $folders
