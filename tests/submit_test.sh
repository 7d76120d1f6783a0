#!/usr/bin/env bash
# snowtrek --submit against the real leaderboard server (snowtrek-server, started
# here on 127.0.0.1 with its runs in a temporary SQLite file, then stopped):
# the kept best and last runs and a file get their receipts, with the server's
# URL from the command, SNOWTREK_SERVER and the settings file; the server's
# refusals (a file that is no replay or too large, a bad name, too many runs
# with the wait) are printed as it gives them; plain HTTP to another computer,
# a URL that is none, no URL at all, a bad command line and a missing run are
# refused before any request; a server that is not there is said to be so.
#   tests/submit_test.sh BUILD [SERVER_BUILD]
# BUILD holds the snowtrek command (run/games/snowtrek) or, for Windows,
# snowtrek.exe, which SNOWTREK_EMULATOR runs; SERVER_BUILD (BUILD unless given)
# holds snowtrek-server. SNOWTREK_KEPT names the folder where the program keeps
# its best score and runs (Windows: %APPDATA%\SNOWTREK in Wine's prefix); the
# Linux command's is made here.
set -u
build=$(cd "${1:?build dir}" && pwd)
server_build=$(cd "${2:-$1}" && pwd)
root=$(pwd)
tmp=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"
. "$(dirname "$0")/bounded.sh"

program=$build/run/games/snowtrek
[ -x "$program" ] || program=$build/snowtrek.exe
kept=${SNOWTREK_KEPT:-$tmp/data/snowtrek}
mkdir -p "$kept"
rm -f "$kept/best.snowtrek-replay" "$kept/last.snowtrek-replay" "$kept/settings"
usage='usage: snowtrek --submit best\|last\|FILE NAME \[URL\]'  # as a pattern

# Runs snowtrek with these arguments from $tmp, no proxy and no server in its
# environment unless given; sets $status, $out and $err (CR LF as LF).
submit() {
    (cd "$tmp" && bounded env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u ALL_PROXY -u all_proxy \
        -u SNOWTREK_SERVER XDG_DATA_HOME="$tmp/data" "${env_args[@]}" "${emulator[@]}" "$program" --submit "$@" \
        >"$tmp/out" 2>"$tmp/err")
    status=$?
    out=$(tr -d '\r' <"$tmp/out")
    err=$(tr -d '\r' <"$tmp/err")
}
env_args=()
# expect STATUS STDOUT STDERR WHAT: the last submit's outcome, each a whole-line pattern.
expect() {
    [ "$status" -eq "$1" ] && [[ "$out" =~ ^$2$ ]] && [[ "$err" =~ ^$3$ ]] ||
        fail "$4: status $status, stdout '$out', stderr '$err'"
}

# ---- refused before any request ----
# arguments|status|stderr
refused=(
    "best|2|snowtrek: --submit wants a run \(best, last, daily or a file\), a name and at most a server's URL
$usage"
    "best Holly http://127.0.0.1:9 extra|2|snowtrek: --submit wants a run .*"
    "best Holly|2|snowtrek: no server to send to: give its URL, set SNOWTREK_SERVER, or put \`server = URL\` in .*settings
$usage"
    "best Holly http://example.org|1|snowtrek: http://example.org is plain HTTP: runs go over HTTPS to any server but this computer's \(127.0.0.1, localhost, ::1\)"
    "best Holly http://192.0.2.1:8080/board|1|snowtrek: http://192.0.2.1:8080/board is plain HTTP: .*"
    "best Holly example.org|1|snowtrek: 'example.org' is no server's URL: .*"
    "best Holly ftp://example.org/|1|snowtrek: 'ftp://example.org/' is no server's URL: .*"
    "last Holly http://127.0.0.1:9|1|snowtrek: .*last.snowtrek-replay: no last run kept yet"
    "nothing.snowtrek-replay Holly http://localhost:9|1|snowtrek: nothing.snowtrek-replay: no such file"
)
for case in "${refused[@]}"; do
    IFS='|' read -r args want_status want_err <<<"$case"
    want_err=${case#*|*|}
    # shellcheck disable=SC2086
    submit $args
    expect "$want_status" "" "$want_err" "'$args'"
done
# From the environment, the URL's source is named with its fault.
env_args=(SNOWTREK_SERVER=http://example.org/)
submit best Holly
expect 1 "" "snowtrek: http://example.org/ is plain HTTP: .* \(from SNOWTREK_SERVER\)" "SNOWTREK_SERVER over plain HTTP"
env_args=()
printf 'server http://127.0.0.1:9\n' >"$kept/settings"
submit best Holly
expect 1 "" "snowtrek: settings .*settings line 1: not \`server = URL\`" "a settings line without ="
rm "$kept/settings"

# ---- the real server ----
cp tests/replays/golden.1.snowtrek-replay "$kept/best.snowtrek-replay"
cp tests/replays/busy.1.snowtrek-replay "$kept/last.snowtrek-replay"
cp tests/replays/paused-start.1.snowtrek-replay "$tmp/run.snowtrek-replay"
# Six runs at once, then one a minute: the seventh waits.
"$server_build/snowtrek-server" listen=127.0.0.1 port=0 database="sqlite:$tmp/runs.db" workers=1 burst=6 \
    rate_per_minute=1 >"$tmp/server.out" 2>"$tmp/server.err" &
server_pid=$!
url=
for _ in $(seq 1 100); do
    url=$(sed -n 's|^snowtrek-server: listening on \(http://[0-9.:]*\)/.*|\1|p' "$tmp/server.out")
    [ -n "$url" ] || ! kill -0 "$server_pid" 2>/dev/null && break
    sleep 0.1
done
[ -n "$url" ] || { fail "the server did not start: $(cat "$tmp/server.err")"; exit 1; }

submit best Holly "$url"
expect 0 "run 1: Holly, score 600, rank 1" "" "the best run"
submit best Holly "$url/"
expect 0 "run 1: Holly, score 600, rank 1 \(sent before: already on the table\)" "" "the best run again"
env_args=(SNOWTREK_SERVER="$url")
submit last "Ivy & co"
expect 0 "run [0-9]+: Ivy & co, score 200, rank 2" "" "the last run, URL from SNOWTREK_SERVER"
env_args=()
printf '# the leaderboard\nserver = %s/  # this computer\n\n' "$url" >"$kept/settings"
submit run.snowtrek-replay "Wolfgang Ünter"
expect 0 "run [0-9]+: Wolfgang Ünter, score 0, rank 3" "" "a file, URL from the settings file"
rm "$kept/settings"

printf 'no replay at all\n' >"$tmp/junk.snowtrek-replay"
submit junk.snowtrek-replay Holly "$url"
expect 1 "" "snowtrek: the server refused the run \(422\): not a SNOWTREK replay" "a file that is no replay"
head -c 70000 /dev/zero >"$tmp/big.snowtrek-replay"
submit big.snowtrek-replay Holly "$url"
expect 1 "" "snowtrek: the server refused the run \(413\): the body is larger than [0-9]+ bytes" "a file too large"
submit best "a name far too long for the table" "$url"
expect 1 "" "snowtrek: the server refused the run \(400\): the name is longer than 16 characters" "a name too long"
# The bucket empties: the refusal says how long to wait.
for _ in 1 2 3 4; do
    submit best Holly "$url"
    [ "$status" -eq 0 ] || break
done
expect 1 "" "snowtrek: the server refused the run \(429\): .*; try again in [0-9]+ s" "too many runs"

kill "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=
submit best Holly "$url"
expect 1 "" "snowtrek: no answer from $url: .*" "no server"

[ "$fails" -eq 0 ]
