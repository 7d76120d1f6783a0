#!/usr/bin/env bash
# The snowtrek-server package: lintian finds nothing, it holds the program, its
# unit, configuration and documentation, and the program it ships starts with
# the configuration it ships and answers.
#   tests/server/package_check.sh BUILD
set -euo pipefail
build=$1
deb=$(ls "$build"/snowtrek-server_*.deb)
lintian --fail-on error,warning "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "lintian found problems"; exit 1; }

tmp=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -e "$deb" "$tmp/control"
for f in usr/bin/snowtrek-server lib/systemd/system/snowtrek-server.service etc/snowtrek-server.conf \
         usr/share/man/man1/snowtrek-server.1.gz usr/share/doc/snowtrek-server/leaderboard.md; do
    [ -e "$tmp/root/$f" ] || { echo "missing: /$f"; exit 1; }
done
grep -qx /etc/snowtrek-server.conf "$tmp/control/conffiles" || { echo "the configuration is no conffile"; exit 1; }
grep -q '^User=snowtrek-server$' "$tmp/root/lib/systemd/system/snowtrek-server.service"
grep -q 'adduser --system' "$tmp/control/postinst"

# The packaged program with the packaged settings, its database moved into the
# temporary folder and any free port.
"$tmp/root/usr/bin/snowtrek-server" --config "$tmp/root/etc/snowtrek-server.conf" \
    "database=sqlite:$tmp/leaderboard.db" port=0 >"$tmp/out" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q listening "$tmp/out" && break; sleep 0.1; done
port=$(grep -o '127.0.0.1:[0-9]*' "$tmp/out" | cut -d: -f2)
[ -n "$port" ] || { cat "$tmp/out"; exit 1; }
curl -sf "http://127.0.0.1:$port/api/health" | grep -q '"ok":true'
echo "package_check: $deb passes"
