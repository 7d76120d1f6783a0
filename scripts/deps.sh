#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, when missing.
# The SDL 1.2 compatibility layer goes in before SDL_image, so that apt does not pull
# in the old SDL 1.2 library for it.
#   scripts/deps.sh ["PACKAGE..." ...]   (other groups than the game's, in order)
set -euo pipefail

groups=(
  "libsdl1.2-compat-dev"
  "libsdl-image1.2-dev libmikmod-dev libpng-dev pkg-config cmake make g++"
  "libgtest-dev libbenchmark-dev"
  "clang libclang-rt-14-dev"
  "xvfb xauth xdotool imagemagick"
)
[ $# -eq 0 ] || groups=("$@")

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
