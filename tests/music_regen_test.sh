#!/bin/bash
# data/snowtrek.it must be exactly what tools/itgen writes: regenerate it into
# a temporary file and compare byte for byte.
set -euo pipefail
build=${1:?usage: music_regen_test.sh BUILD_DIR}
tmp=$(mktemp --suffix=.it)
trap 'rm -f "$tmp"' EXIT
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"  # the cross build runs its programs through it
. "$(dirname "$0")/bounded.sh"
bounded "${emulator[@]}" "$build/itgen" "$tmp" >/dev/null
if ! cmp "$tmp" data/snowtrek.it; then
    echo "data/snowtrek.it differs from what itgen writes: run '$build/itgen data/snowtrek.it'" >&2
    exit 1
fi
