#!/usr/bin/env bash
# The sysroot an ARM build compiles, links and runs against: Debian's own
# packages of the libraries the game, its tools and tests need, with everything
# they depend on, fetched through an apt state of our own in the build folder
# and unpacked with dpkg-deb. The machine's apt sources are read to find its
# Debian archive (scripts/apt-sources.sh); its dpkg and its apt configuration
# are never changed.
#   scripts/arm-sysroot.sh BUILD_DIR [ARCH [RELEASE]]      (makes BUILD_DIR/sysroot)
# armel of this machine's release (the default) for the GP2X's CPU class with
# SDL 1.2; arm64 or armhf of Debian 11 (bullseye) for today's handhelds and the
# Raspberry Pi with SDL 2, so that what is built there needs no glibc newer
# than Debian 11's 2.31 (GoogleTest comes from the machine's own source there,
# cmake/googletest.cmake, and of the benchmarks only the instruction count is built).
set -euo pipefail
build=$(mkdir -p "${1:?build dir}" && cd "$1" && pwd)
arch=${2:-armel}
release=${3:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
sysroot=$build/sysroot
state=$build/apt
case $arch in
  armel) packages=(libsdl1.2-compat-dev libsdl-image1.2-dev libmikmod-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev libstdc++6) ;;
  arm64|armhf) packages=(libc6-dev libsdl2-dev libmikmod-dev libpng-dev zlib1g-dev libstdc++6) ;;
  *) echo "arm-sysroot.sh: no package list for $arch" >&2; exit 2 ;;
esac

# The cross compiler and the emulator, from the machine's own archive.
bash "$(dirname "$0")/deps.sh" "$([ "$arch" = armel ] && echo arm || echo "$arch")"

stamp=$sysroot/.packages
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$release ${packages[*]}" ] && exit 0
rm -rf "$sysroot" "$state"
mkdir -p "$state/etc/sources.list.d" "$state/etc/preferences.d" "$state/lists/partial" \
    "$state/cache/archives/partial" "$state/log"
: >"$state/status"

# The machine's Debian sources, for this architecture and release. An older
# release's security archive is for the devices themselves to follow: what is
# linked against here has the same interfaces in its point release, and
# mirrors do not always keep that archive's files for every architecture.
bash "$(dirname "$0")/apt-sources.sh" deb "$arch" "$release" |
    if [ "$release" = "$(. /etc/os-release && echo "$VERSION_CODENAME")" ]; then cat; else
        awk -v RS= -v ORS='\n\n' '!/\nSuites:[^\n]*-security/'; fi >"$state/etc/sources.list.d/$arch.sources"

# Read after the machine's own configuration (which may carry its proxy), so these
# settings win. No hook of the machine's runs, and Essential packages are not
# pulled in: the sysroot holds only what the libraries need.
cat >"$state/apt.conf" <<CONF
Dir::State "$state";
Dir::State::lists "$state/lists";
Dir::State::status "$state/status";
Dir::Cache "$state/cache";
Dir::Cache::archives "$state/cache/archives";
Dir::Log "$state/log";
Dir::Etc::SourceList "$state/etc/sources.list";
Dir::Etc::SourceParts "$state/etc/sources.list.d";
Dir::Etc::Preferences "$state/etc/preferences";
Dir::Etc::PreferencesParts "$state/etc/preferences.d";
#clear APT::Architectures;
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
pkgCacheGen::Essential "none";
APT::Install-Recommends "false";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
CONF
apt_get() { apt-get -c "$state/apt.conf" "$@"; }

# A suite without the architecture (the security archive has dropped armel) is only skipped
# with a notice; any other failure stops here.
apt_get update -q
apt_get install -q -y --download-only "${packages[@]}"

mkdir -p "$sysroot"
for deb in "$state"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
# Links that point at /usr/lib/... must stay inside the sysroot.
find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$(readlink "$link")")" "$link"
done
echo "$release ${packages[*]}" >"$stamp"
echo "$arch ($release) sysroot: $(ls "$state"/cache/archives/*.deb | wc -l) packages in $sysroot"
