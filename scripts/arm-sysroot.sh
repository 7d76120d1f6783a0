#!/usr/bin/env bash
# The armel sysroot the handheld build compiles, links and runs against: Debian's
# own armel packages of SDL 1.2 (sdl12-compat over SDL 2), SDL_image, libmikmod,
# libpng, GoogleTest and Google Benchmark with everything they depend on, fetched
# through an apt state of our own in the build folder and unpacked with dpkg-deb.
# The machine's apt sources are read to find its Debian archive; its dpkg and its
# apt configuration are never changed.
#   scripts/arm-sysroot.sh BUILD_DIR      (makes BUILD_DIR/sysroot)
set -euo pipefail
build=$(mkdir -p "${1:?build dir}" && cd "$1" && pwd)
sysroot=$build/sysroot
state=$build/apt
packages=(libsdl1.2-compat-dev libsdl-image1.2-dev libmikmod-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev libstdc++6)

# The cross compiler and the emulator, from the machine's own archive.
bash "$(dirname "$0")/deps.sh" arm

stamp=$sysroot/.packages
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "${packages[*]}" ] && exit 0
rm -rf "$sysroot" "$state"
mkdir -p "$state/etc/sources.list.d" "$state/etc/preferences.d" "$state/lists/partial" \
    "$state/cache/archives/partial" "$state/log"
: >"$state/status"

# The machine's Debian sources, as deb822 stanzas for armel: the entries whose
# suite is this release or one of its updates (bookworm, bookworm-updates,
# bookworm-security); anything else (third-party repositories) has no armel.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
{
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # Fields may continue on lines that start with a blank; names are case-blind.
        awk -v code="$codename" '
            function flush(   i, s, n, keep) {
                if (count > 0 && types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
                    n = split(suites, s, /[ \t]+/)
                    for (i = 1; i <= n; i++)
                        if (s[i] ~ "^" code "([-/][a-z]+)?$") keep = keep " " s[i]
                    if (keep != "") {
                        print "Types: deb"
                        print "Suites:" keep
                        print "Architectures: armel"
                        for (i = 1; i <= count; i++)
                            if (name[i] !~ /^(types|suites|architectures|enabled)$/) print text[i]
                        print ""
                    }
                }
                count = 0; types = suites = enabled = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { text[count] = text[count] "\n" $0; next }
            {
                count++
                name[count] = tolower(substr($0, 1, index($0, ":") - 1))
                text[count] = $0
                value = substr($0, index($0, ":") + 1)
                if (name[count] == "types") types = value
                if (name[count] == "suites") suites = value
                if (name[count] == "enabled") enabled = tolower(value)
                gsub(/^[ \t]+|[ \t]+$/, "", enabled)
            }
            END { flush() }' "$f"
    done
    # One-line entries: deb [options] URI SUITE COMPONENT...
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v code="$codename" '
            $1 != "deb" { next }
            {
                line = $0; opts = ""
                if (match(line, /\[[^]]*\]/)) {
                    opts = substr(line, RSTART + 1, RLENGTH - 2)
                    line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH)
                }
                n = split(line, w, /[ \t]+/)
                if (n < 3 || w[3] !~ "^" code "([-/][a-z]+)?$") next
                print "Types: deb"
                print "URIs: " w[2]
                print "Suites: " w[3]
                comps = ""
                for (i = 4; i <= n; i++) comps = comps " " w[i]
                if (comps != "") print "Components:" comps
                print "Architectures: armel"
                m = split(opts, o, /[ \t]+/)
                for (i = 1; i <= m; i++) {
                    if (o[i] ~ /^signed-by=/) print "Signed-By: " substr(o[i], 11)
                    if (o[i] == "trusted=yes") print "Trusted: yes"
                }
                print ""
            }' "$f"
    done
} >"$state/etc/sources.list.d/armel.sources"
grep -q '^URIs:' "$state/etc/sources.list.d/armel.sources" ||
    { echo "no Debian $codename entry in /etc/apt/sources.list{,.d}" >&2; exit 1; }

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
APT::Architecture "armel";
APT::Architectures { "armel"; };
pkgCacheGen::Essential "none";
APT::Install-Recommends "false";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
CONF
apt_get() { apt-get -c "$state/apt.conf" "$@"; }

# A suite without armel (the security archive has dropped it) is only skipped
# with a notice; any other failure stops here.
apt_get update -q
apt_get install -q -y --download-only "${packages[@]}"

mkdir -p "$sysroot"
for deb in "$state"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
# Links that point at /usr/lib/... must stay inside the sysroot.
find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$(readlink "$link")")" "$link"
done
echo "${packages[*]}" >"$stamp"
echo "armel sysroot: $(ls "$state"/cache/archives/*.deb | wc -l) packages in $sysroot"
