#!/bin/bash
# itgen answers --help, refuses options it does not know (rather than take
# them for an output file), and turns bad input into one clear line on
# standard error and a failing exit status, never a crash or a half-written
# table.
set -uo pipefail
build=${1:?usage: music_itgen_test.sh BUILD_DIR}
read -ra emulator <<<"${SNOWTREK_EMULATOR:-}"  # the cross build runs its programs through it
. "$(dirname "$0")/bounded.sh"
itgen=("${emulator[@]}" "$build/itgen")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'not a module\n' > "$dir/junk.it"
head -c 3000 data/snowtrek.it > "$dir/truncated.it"

fail=0
expect() {   # expect STATUS MESSAGE-PATTERN ARGS...
    local want=$1 pattern=$2
    shift 2
    bounded "${itgen[@]}" "$@" >"$dir/out" 2>"$dir/err"
    local got=$?
    if [ "$got" -ne "$want" ] || ! grep -q "$pattern" "$dir/err" || [ -s "$dir/out" ]; then
        echo "itgen $*: status $got (want $want), stderr: $(cat "$dir/err"), stdout: $(cat "$dir/out")" >&2
        fail=1
    fi
}
expect 2 '^usage: itgen'
expect 2 '^usage: itgen' --analyse
expect 2 '^usage: itgen' --render data/snowtrek.it 0 5
expect 2 '^itgen: unknown option --output' --output "$dir/x.it"
expect 2 '^usage: itgen' -x
expect 2 'song position 0-255 and 0-600 seconds' --render data/snowtrek.it ten 5 "$dir/x.wav"
expect 2 'song position 0-255 and 0-600 seconds' --render data/snowtrek.it 0 -1 "$dir/x.wav"
[ ! -e "$dir/--output" ] && [ ! -e "$dir/x.it" ] || { echo "itgen wrote a file for an unknown option" >&2; fail=1; }
expect 1 '^itgen: cannot write' "$dir/no/such/dir/x.it"
expect 1 '^itgen: .*missing.it: Player_Load' --analyse "$dir/missing.it"
expect 1 '^itgen: .*junk.it: Player_Load' --analyse "$dir/junk.it"
expect 1 '^itgen: .*truncated.it: Player_Load' --analyse "$dir/truncated.it"
# --help: the usage on standard output, status 0, nothing else.
"${itgen[@]}" --help >"$dir/out" 2>"$dir/err"
status=$?
if [ $status -ne 0 ] || ! grep -q '^usage: itgen' "$dir/out" || ! grep -q -- '--analyse' "$dir/out" || [ -s "$dir/err" ]; then
    echo "itgen --help: status $status, stdout: $(cat "$dir/out"), stderr: $(cat "$dir/err")" >&2
    fail=1
fi
exit $fail
