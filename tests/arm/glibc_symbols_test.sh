#!/usr/bin/env bash
# What a program built for today's ARM Linux asks of the device's C library:
# no symbol version newer than Debian 11's glibc 2.31, the oldest that current
# handheld firmwares ship, and nothing of the C++ runtime, which is linked in.
# (libgcc_s.so.1 is loaded from the device, as everywhere.) Prints the highest
# GLIBC_ version each program needs.
#   tests/arm/glibc_symbols_test.sh OBJDUMP PROGRAM...
set -u
objdump=${1:?objdump}
shift
limit=2.31
fails=0
for program in "$@"; do
    needs=$("$objdump" -T "$program" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV)
    highest=$(tail -n 1 <<<"$needs")
    echo "$(basename "$program"): GLIBC_$highest"
    [ -n "$highest" ] || { echo "FAIL: $program names no GLIBC_ version"; fails=$((fails + 1)); }
    if [ "$(printf '%s\n%s\n' "$highest" "$limit" | sort -V | tail -n 1)" != "$limit" ]; then
        echo "FAIL: $program needs GLIBC_$highest, newer than $limit:"
        "$objdump" -T "$program" | grep -E "GLIBC_($(sed "1,/^$limit\$/d" <<<"$needs" | paste -sd'|' | sed 's/\./\\./g'))[^.0-9]"
        fails=$((fails + 1))
    fi
    if "$objdump" -p "$program" | grep -E 'NEEDED +libstdc\+\+'; then
        echo "FAIL: $program loads the C++ runtime from the device"
        fails=$((fails + 1))
    fi
done
[ "$fails" -eq 0 ]
