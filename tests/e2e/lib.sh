# Shared checks of the e2e scripts; sourced, not run.

fail() { echo "FAIL: $*"; exit 1; }

# expect_status STATUS WANTED WHAT: a signal (128+N) or a timeout (124) always fails, naming it.
expect_status() {
    local status="$1" wanted="$2" what="$3"
    [ "$status" -eq 124 ] && fail "$what timed out"
    if [ "$status" -gt 128 ]; then
        fail "$what died on signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo '?'))"
    fi
    [ "$status" -eq "$wanted" ] || fail "$what exited with status $status, expected $wanted"
}

# wait_exit PID SECONDS LOG: waits at most SECONDS for the background player PID to end and sets $status to its
# exit status. A player still running then is a hang: its log's last lines and (where gdb exists) every thread's
# stack are printed, it is killed and $status is 124, so the test fails naming it instead of running into the
# test's own time limit with nothing said.
wait_exit() {
    local pid="$1" seconds="$2" log="$3" tenths=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$tenths" -ge $((seconds * 10)) ]; then
            echo "-- the player (pid $pid) is still running after ${seconds}s; its last lines:"
            tail -40 "$log"
            if command -v gdb >/dev/null; then
                gdb -batch -p "$pid" -ex "thread apply all bt" 2>&1 | grep -v "^\[New LWP" | tail -200
            fi
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            status=124
            return
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    wait "$pid"
    status=$?
}

# make_bundle PLAYER DATA: a fresh bundle folder holding a copy of the player and of the Data folder (the player
# finds its Data beside itself); prints the folder's path. The caller removes it.
make_bundle() {
    local player="$1" data="$2" bundle
    bundle="$(mktemp -d)" || fail "no temporary folder"
    cp "$player" "$bundle/tavix-player" || fail "cannot copy $player"
    cp -R "$data" "$bundle/Data" || fail "cannot copy $data"
    echo "$bundle"
}

# run_bundle BUNDLE SECONDS ARGS...: runs the bundle's player headless from its folder, at most SECONDS; sets
# $output (stdout and stderr, which carry the log) and $status, and prints the output for the test's record.
run_bundle() {
    local bundle="$1" seconds="$2"
    shift 2
    output="$(cd "$bundle" && timeout "$seconds" ./tavix-player --headless "$@" 2>&1)"
    status=$?
    echo "$output"
}

# expect_line TEXT WHAT: the output holds TEXT as a whole line.
expect_line() {
    grep -qxF -- "$1" <<<"$output" || fail "$2: no line '$1'"
}

# expect_clean_log: no script exception, no unset required hook and no engine error line in the output.
expect_clean_log() {
    grep -q "Exception:\|NullReferenceException\|NotSupportedException" <<<"$output" && fail "a script raised an exception"
    grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"
    return 0
}

# level_bundle PLAYER TOOL DESCRIPTION: a fresh bundle folder holding a copy of the player, the script metadata it
# writes and a "mainData" that tavix-data builds from the description; prints the folder's path. The caller
# removes it. On failure it says why (on stderr, as its output is the path) and returns 1.
level_bundle() {
    local player="$1" tool="$2" description="$3" bundle why=""
    bundle="$(mktemp -d)" || { echo "FAIL: no temporary folder" >&2; return 1; }
    if ! cp "$player" "$bundle/tavix-player" || ! mkdir -p "$bundle/Data"; then
        why="cannot copy $player"
    elif ! "$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >&2; then
        why="metadata not written"
    elif ! "$tool" build "$description" "$bundle/Data/mainData" >&2; then
        why="tavix-data could not build the level"
    fi
    if [ -n "$why" ]; then
        rm -rf "$bundle"
        echo "FAIL: $why" >&2
        return 1
    fi
    echo "$bundle"
}
