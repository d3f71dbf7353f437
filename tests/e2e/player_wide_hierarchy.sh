#!/usr/bin/env bash
# tavix-player on the game's Data folder whose mainData also holds a root game object with 5,000 children: the
# teardown destroys the root with its children and must exit 0, ten runs at the frame limit and ten on SIGTERM.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
wide_main_data="$3"
runs="${RUNS:-10}"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
cp -r "$data" "$bundle/Data"
cp "$wide_main_data" "$bundle/Data/mainData"

for run in $(seq 1 "$runs"); do
    output="$(cd "$bundle" && timeout 120 ./tavix-player --frames 3 --virtual-time 2>&1)"
    status=$?
    [ "$status" -eq 0 ] || echo "$output" | tail -40
    expect_status "$status" 0 "frame-limit run $run"
    grep -qxF -- "-> applicationWillTerminate()" <<<"$output" || { echo "$output" | tail -40; fail "run $run did not terminate"; }
    ! grep -F "Required engine hook" <<<"$output" || fail "a required engine hook is not set"
done
echo "$runs frame-limit runs exited 0"

for run in $(seq 1 "$runs"); do
    # A log of its own per run: the wait below must never see an earlier run's lines.
    log="$bundle/term-$run.log"
    : >"$log"
    # Real time, no frame limit: only the signal ends the run.
    (cd "$bundle" && exec ./tavix-player >"$log" 2>&1) &
    pid=$!
    for _ in $(seq 1 1200); do
        grep -qxF -- "-> applicationDidBecomeActive()" "$log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -qxF -- "-> applicationDidBecomeActive()" "$log" || { tail -40 "$log"; kill -KILL "$pid" 2>/dev/null; fail "SIGTERM run $run never became active"; }
    sleep 0.2
    kill -TERM "$pid"
    wait_exit "$pid" 120 "$log"
    [ "$status" -eq 0 ] || tail -40 "$log"
    expect_status "$status" 0 "SIGTERM run $run"
    grep -qxF -- "-> applicationWillTerminate()" "$log" || { tail -40 "$log"; fail "SIGTERM run $run did not terminate"; }
done
echo "$runs SIGTERM runs exited 0"
echo "PASS"
