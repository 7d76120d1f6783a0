#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, when missing:
#   scripts/deps.sh           building, playing and `make test`
#   scripts/deps.sh package   also the Debian package and its checks (make deb, make package-test)
#   scripts/deps.sh bench     also valgrind, for the benchmarks' heap and instruction counts
#   scripts/deps.sh web       also emscripten and what builds libmikmod from source (make web)
#   scripts/deps.sh browser   also Chromium, ImageMagick and a colour emoji font (the page's 🏆) for the page's test (make web-test)
#   scripts/deps.sh npm       also Debian's npm, where Node.js came without one
#   scripts/deps.sh arm       also the ARM cross compiler and qemu-arm (make arm)
#   scripts/deps.sh arm64     also the 64-bit ARM cross compiler, qemu-aarch64, stb_image and GoogleTest's source (make arm64)
#   scripts/deps.sh armhf     also the hard-float ARM cross compiler, qemu-arm, stb_image and GoogleTest's source (make armhf)
#   scripts/deps.sh windows   also mingw-w64, Wine, NSIS and what builds SDL 2 and libmikmod (make windows)
#   scripts/deps.sh server    also a PostgreSQL server for the leaderboard's tests (make server-test)
# The SDL 1.2 compatibility layer goes in before SDL_image, so that apt does not pull
# in the old SDL 1.2 library for it.
set -euo pipefail

groups=(
  "libsdl1.2-compat-dev"
  "libsdl-image1.2-dev libmikmod-dev libpng-dev pkg-config cmake make g++"
  "libgtest-dev libbenchmark-dev"
  "libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev libicu-dev"
  # The snowtrek command sends runs to a leaderboard through libcurl.
  "libcurl4-openssl-dev"
  "clang libclang-rt-14-dev"
  "xvfb xauth xdotool imagemagick"
  # The music tests play the module in other players, independent of libmikmod.
  "openmpt123 xmp"
)
case "${1:-}" in
  "") ;;
  package) groups+=("dpkg-dev file lintian desktop-file-utils appstream") ;;
  bench) groups+=("valgrind") ;;
  web) groups+=("emscripten dpkg-dev python3") ;;
  browser) groups+=("chromium imagemagick python3 fonts-noto-color-emoji") ;;
  npm) groups+=("npm") ;;
  arm) groups+=("g++-arm-linux-gnueabi qemu-user binutils-arm-linux-gnueabi") ;;
  server) groups+=("postgresql curl") ;;
  arm64|armhf) groups+=("crossbuild-essential-$1 qemu-user libstb-dev googletest") ;;
  windows) groups+=("g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 nsis libstb-dev zip unzip dpkg-dev googletest x11-utils") ;;
  -h|--help) echo "usage: scripts/deps.sh [package|bench|web|browser|npm|arm|arm64|armhf|windows|server]"; exit 0 ;;
  *) echo "usage: scripts/deps.sh [package|bench|web|browser|npm|arm|arm64|armhf|windows|server]" >&2; exit 2 ;;
esac

missing_in() {
  local out=()
  for p in $1; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  echo "${out[@]:-}"
}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

updated=0
for g in "${groups[@]}"; do
  want=$(missing_in "$g")
  [ -n "$want" ] || continue
  if [ $updated -eq 0 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=1
  fi
  echo "installing: $want"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends $want
done
