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
