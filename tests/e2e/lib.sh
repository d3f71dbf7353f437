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
