#!/usr/bin/env bash
# The machine's Debian archive entries, as deb822 stanzas for a private apt
# state (scripts/arm-sysroot.sh, scripts/debian-source.sh): the entries of
# /etc/apt/sources.list and /etc/apt/sources.list.d (deb822 or one-line) whose
# suite is this release or one of its updates (bookworm, bookworm-updates,
# bookworm-security); anything else (third-party repositories) is left out.
# The machine's files are only read.
#   scripts/apt-sources.sh TYPE ARCH [CODENAME]
# TYPE is deb or deb-src; ARCH the one architecture to fetch (- for the
# machine's own); CODENAME another Debian release on the same archive, which
# replaces this one in each suite (bullseye: bullseye, bullseye-updates,
# bullseye-security).
set -euo pipefail
type=${1:?deb or deb-src}
arch=${2:?architecture or -}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
release=${3:-$codename}

out=$(
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # Fields may continue on lines that start with a blank; names are case-blind.
        awk -v code="$codename" -v release="$release" -v type="$type" -v arch="$arch" '
            function flush(   i, s, n, keep) {
                if (count > 0 && types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
                    n = split(suites, s, /[ \t]+/)
                    for (i = 1; i <= n; i++)
                        if (s[i] ~ "^" code "([-/][a-z]+)?$") keep = keep " " release substr(s[i], length(code) + 1)
                    if (keep != "") {
                        print "Types: " type
                        print "Suites:" keep
                        if (arch != "-") print "Architectures: " arch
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
        awk -v code="$codename" -v release="$release" -v type="$type" -v arch="$arch" '
            $1 != "deb" { next }
            {
                line = $0; opts = ""
                if (match(line, /\[[^]]*\]/)) {
                    opts = substr(line, RSTART + 1, RLENGTH - 2)
                    line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH)
                }
                n = split(line, w, /[ \t]+/)
                if (n < 3 || w[3] !~ "^" code "([-/][a-z]+)?$") next
                print "Types: " type
                print "URIs: " w[2]
                print "Suites: " release substr(w[3], length(code) + 1)
                comps = ""
                for (i = 4; i <= n; i++) comps = comps " " w[i]
                if (comps != "") print "Components:" comps
                if (arch != "-") print "Architectures: " arch
                m = split(opts, o, /[ \t]+/)
                for (i = 1; i <= m; i++) {
                    if (o[i] ~ /^signed-by=/) print "Signed-By: " substr(o[i], 11)
                    if (o[i] == "trusted=yes") print "Trusted: yes"
                }
                print ""
            }' "$f"
    done
)
grep -q '^URIs:' <<<"$out" || { echo "no Debian $codename entry in /etc/apt/sources.list{,.d}" >&2; exit 1; }
printf '%s\n' "$out"
