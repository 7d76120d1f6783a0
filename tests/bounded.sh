# Sourced by the tests that start programs: every start is bounded in time, so
# a program that hangs, or a game that starts where it should have refused,
# fails its test instead of holding it for ever. $limit is the seconds one
# program may take, longer under the cross build's emulator.
limit=60
[ -n "${SNOWTREK_EMULATOR:-}" ] && limit=600

# bounded COMMAND...: runs it, killed after $limit seconds (status 124 then).
bounded() { timeout -k 5 "$limit" "$@"; }

# wait_bounded PID: waits for a program started in the background to end and
# sets $status to its exit status; one that runs on past $limit seconds is
# killed and gets 124.
wait_bounded() {
    local pid=$1 waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt $((limit * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "still running after ${limit}s: killed"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=124
        return
    fi
    wait "$pid"
    status=$?
}

# wait_for_quit_handler PID [EXE]: waits (within $limit) until the program PID
# runs (EXE, when given) has a handler of its own for SIGTERM, as SDL installs
# when it starts: from then on SIGTERM is a quit event, not death. A user-mode
# emulator catches every signal itself and keeps the program's handlers out of
# sight, so under one the wait is a fixed few seconds instead.
wait_for_quit_handler() {
    local pid=$1 exe=${2:-} mask tries
    if [ -n "${SNOWTREK_EMULATOR:-}" ]; then
        sleep 5
        return
    fi
    for ((tries = 0; tries < limit * 10; tries++)); do
        if [ -z "$exe" ] || [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$exe" ]; then
            mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
            [ -n "$mask" ] && (((16#$mask >> 14) & 1)) && return
        fi
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.05
    done
}
