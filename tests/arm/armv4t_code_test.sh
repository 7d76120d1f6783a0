#!/usr/bin/env bash
# The game's own code runs on the handheld's ARM920T, an ARMv4T: no instruction of
# a later architecture (clz, blx, ldrd, strd, pld, the v5TE saturating and 16-bit
# multiplies) may appear in our static libraries. Debian's armel C library is
# ARMv5TE and is not ours to check.
#   tests/arm/armv4t_code_test.sh OBJDUMP LIBRARY...
set -u
objdump=${1:?objdump}
shift
later='^(clz|blx|ldrd|strd|pld|qd?add|qd?sub|smul[bt][bt]|smulw[bt]|smla[bt][bt]|smlaw[bt]|smlal[bt][bt])'
cond='(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?$'
fails=0
for lib in "$@"; do
    listing=$("$objdump" -d "$lib") || { echo "FAIL: $objdump -d $lib"; fails=$((fails + 1)); continue; }
    found=$(awk -F'\t' -v re="$later$cond" '$3 ~ re { print }' <<<"$listing")
    if [ -n "$found" ]; then
        echo "FAIL: $(basename "$lib") has instructions newer than ARMv4T:"
        head -n 20 <<<"$found"
        fails=$((fails + 1))
    fi
    # A listing without a single instruction would pass anything.
    grep -q $'\t''bx'$'\t''lr' <<<"$listing" || { echo "FAIL: $(basename "$lib"): no ARM code found"; fails=$((fails + 1)); }
done
[ "$fails" -eq 0 ] && echo "ARMv4T only: $*"
[ "$fails" -eq 0 ]
