#!/usr/bin/env bash
# Configures a CMake build folder when it has not been configured yet or when
# what it was configured with has changed: its options, the compilers named by
# CC and CXX, or the content of its toolchain file (and of the files that file
# includes from its own folder). A changed option or toolchain is configured
# afresh (cmake --fresh), so that an option left out is forgotten rather than
# kept from the cache. When nothing changed it returns at once: cmake --build
# configures again by itself when a CMakeLists.txt changes.
#   scripts/configure.sh [--emscripten] SOURCE BUILD [CMAKE_OPTION...]
# (a relative toolchain file is read from SOURCE). --emscripten configures for
# the browser: through emcmake, with emscripten's own toolchain file.
# What it was configured with is kept in BUILD/configure-stamp.txt, beside
# CMakeCache.txt.
set -euo pipefail
launcher=()
emscripten=()
if [ "${1:-}" = --emscripten ]; then
    launcher=(emcmake)
    emscripten=("-DCMAKE_TOOLCHAIN_FILE=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake")
    shift
fi
source=$(cd "${1:?source folder}" && pwd)
build=$(mkdir -p "${2:?build folder}" && cd "$2" && pwd)
shift 2
set -- "${emscripten[@]}" "$@"
stamp=$build/configure-stamp.txt

# The toolchain file, and what it includes from ${CMAKE_CURRENT_LIST_DIR}.
toolchain_files() {
    local file=$1
    echo "$file"
    sed -n 's/^ *include( *${CMAKE_CURRENT_LIST_DIR}\/\([^ )]*\).*/\1/p' "$file" | while read -r included; do
        toolchain_files "$(dirname "$file")/$included"
    done
}

want=$(
    echo "source $source"
    echo "launcher ${launcher[*]}"
    echo "CC=${CC:-} CXX=${CXX:-}"
    for option in "$@"; do
        echo "option $option"
        case $option in
          -DCMAKE_TOOLCHAIN_FILE=*|-DCMAKE_TOOLCHAIN_FILE:FILEPATH=*)
            file=${option#*=}
            [[ $file = /* ]] || file=$source/$file
            toolchain_files "$file" | while read -r file; do sha256sum "$file"; done ;;
        esac
    done
)
[ -f "$build/CMakeCache.txt" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && exit 0

fresh=()
[ -f "$build/CMakeCache.txt" ] && fresh=(--fresh) && echo "configure: $build configured afresh (its options or toolchain changed)"
rm -f "$stamp"
"${launcher[@]}" cmake "${fresh[@]}" -S "$source" -B "$build" "$@" >/dev/null
echo "$want" >"$stamp"
