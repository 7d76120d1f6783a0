#!/usr/bin/env bash
# scripts/configure.sh, which configures every build folder of the Makefile and
# of the scripts: a build folder is configured again, afresh, when an option,
# the compiler or the toolchain file (or a file it includes) changes, again
# after a failed configuration, and never when nothing changed. Run on a tiny
# project without compilers, so it needs no cross toolchain.
#   tests/configure_test.sh [BUILD]   (from the repository root; BUILD unused)
set -euo pipefail
root=$(pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
cat >CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
if(FAIL)
  message(FATAL_ERROR "asked to fail")
endif()
file(APPEND ${CMAKE_SOURCE_DIR}/configured.log "${MARK}${INNER} ${OPT} ${OTHER}\n")
CMAKE
cat >toolchain.cmake <<'CMAKE'
set(MARK a)
include(${CMAKE_CURRENT_LIST_DIR}/inner.cmake)
CMAKE
echo 'set(INNER 1)' >inner.cmake
: >configured.log

failures=0
# check WHAT EXPECTED ARGS...: configure with ARGS; EXPECTED is the line the
# project logs when it is configured, or "-" when it must not be configured.
check() {
    local what=$1 expected=$2 before got
    shift 2
    before=$(wc -l <configured.log)
    if ! bash "$root/scripts/configure.sh" . build "$@" >/dev/null 2>&1; then
        echo "FAIL: $what: configure.sh failed" >&2; failures=$((failures + 1)); return
    fi
    got=$(tail -n +"$((before + 1))" configured.log)
    if [ "$got" != "$([ "$expected" = - ] || echo "$expected")" ]; then
        echo "FAIL: $what: configured as '${got:-nothing}', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

tc=-DCMAKE_TOOLCHAIN_FILE=toolchain.cmake
check "first time" "a1 x " $tc -DOPT=x
check "nothing changed" - $tc -DOPT=x
check "an option changed" "a1 y " $tc -DOPT=y
check "an option added" "a1 y z" $tc -DOPT=y -DOTHER=z
check "an option left out is forgotten" "a1 y " $tc -DOPT=y
echo 'set(MARK b)' >>toolchain.cmake
check "the toolchain file changed" "b1 y " $tc -DOPT=y
check "nothing changed after it" - $tc -DOPT=y
echo 'set(INNER 2)' >inner.cmake
check "a file the toolchain includes changed" "b2 y " $tc -DOPT=y
CXX=some-other-c++ check "another compiler" "b2 y " $tc -DOPT=y
check "the compiler back" "b2 y " $tc -DOPT=y
rm build/CMakeCache.txt
check "the cache removed" "b2 y " $tc -DOPT=y

# A failed configuration is tried again, not taken as done.
for attempt in 1 2; do
    if bash "$root/scripts/configure.sh" . build $tc -DOPT=y -DFAIL=ON >/dev/null 2>&1; then
        echo "FAIL: a failing configuration succeeded (attempt $attempt)" >&2; failures=$((failures + 1))
    fi
done
check "after a failure" "b2 y " $tc -DOPT=y

# No build folder is configured past configure.sh: no cmake -S or -B in the
# Makefile's recipes (as make -n expands them) or in the scripts.
targets=$(sed -n 's/^\.PHONY: *//p' "$root/Makefile" | tr ' ' '\n' | grep -vx clean)
# shellcheck disable=SC2086
direct=$( { make -n -s -k -C "$root" $targets 2>/dev/null
            grep -h 'cmake' "$root"/scripts/*.sh | grep -v '^ *#'
          } | grep -E 'cmake( --fresh)? +(-S|-B)' | grep -v 'scripts/configure.sh' || true)
if [ -n "$direct" ]; then
    echo "FAIL: configured past scripts/configure.sh:" >&2
    echo "$direct" >&2
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "configure_test: every case passed"
