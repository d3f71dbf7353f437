#!/usr/bin/env bash
# The SDK's connectivity probe as the game's scripts call it: the test script component E2E.ConnectivityProbe calls
# the exported function _CheckInternetConnection in its 5th and 15th frame and logs each answer. Against tavix-backend
# (given to the player with --backend) it answers true twice and the stand-in saw two HEAD requests of the probe's
# path and nothing else; with the stand-in answering 204, answering 301 (to the same path, again and again), stopped,
# or holding the request past the probe's time-out, it answers false twice, and the run goes on to its last frame.
# No run logs a line of the SDK's debug level, and two runs give the same output.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
mkdir -p "$HOME"
frames=20

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"

# play NAME [BACKEND ARGS...]: a run against a fresh stand-in in a folder of its own; $url is its address.
play() {
    local name="$1"
    shift
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$seed" "$@"
    url="$BACKEND_URL"
    run_bundle "$bundle" 120 ${clock_args:---virtual-time --frame-clock 0.05} --frames "$frames" --backend "$url" \
        >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    expect_all_frames "$name"
    expect_clean_log
    grep -q 'PELK DEBUG' <<<"$output" && fail "$name: the SDK logged at debug level, which is off before its start"
    return 0
}

# expect_all_frames WHAT: the run went on to its last frame.
expect_all_frames() {
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$1: the run did not reach its frame $frames"
}

# expect_answers ANSWER WHAT: the probe answered ANSWER in frames 5 and 15, and nothing else.
expect_answers() {
    local got
    got="$(grep '^Connectivity: ' <<<"$output")"
    [ "$got" = "Connectivity: frame 5 $1"$'\n'"Connectivity: frame 15 $1" ] || fail "$2: the probe answered: $got"
}

# requests_seen: the stand-in's log as "METHOD PATH STATUS FAULT BODY-FIELDS" lines.
requests_seen() {
    python3 - "$BACKEND_LOG" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    if line.startswith("{"):
        entry = json.loads(line)
        print(entry["method"], entry["path"], entry["status"], entry["fault"], len(entry.get("fields") or []))
PY
}

# The output of a run with its stand-in's address, which changes from run to run, named as such.
same_output() {
    sed "s|$url|BACKEND|g" <<<"$output"
}

play up
expect_answers True "with the stand-in up"
first="$(same_output)"
[ "$(requests_seen)" = "HEAD / 200 None 0"$'\n'"HEAD / 200 None 0" ] ||
    fail "the stand-in saw other requests than two HEAD requests of the probe's path: $(requests_seen)"
stop_backend
play again
[ "$(same_output)" = "$first" ] || fail "two runs gave different output: $(diff <(echo "$first") <(same_output))"
stop_backend

printf '/ all status 204\n' >"$work/204.txt"
play no_content --faults "$work/204.txt"
expect_answers False "with the stand-in answering 204"
stop_backend

printf '/ all status 301\n' >"$work/301.txt"
play moved --faults "$work/301.txt"
expect_answers False "with the stand-in answering 301"
requests_seen | grep -qv '^HEAD / 301 ' && fail "a request of the 301 run was answered otherwise: $(requests_seen)"
stop_backend

# Stopped: nothing listens at its address.
play stopped
stop_backend
run_bundle "$bundle" 120 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$url" >/dev/null
expect_status "$status" 0 "tavix-player (stopped stand-in)"
expect_all_frames stopped
expect_answers False "with the stand-in stopped"

# Held: each call gives up once the probe's time-out (2 s) has passed, and the frames go on. On real time: virtual
# time gives every transfer the long limit, so that a busy machine never changes what a run sees.
printf '/ all hold\n' >"$work/hold.txt"
clock_args="--frame-clock 0.05"
play held --faults "$work/hold.txt"
unset clock_args
expect_answers False "with the stand-in holding the request"
[ "$(requests_seen | grep -c '^HEAD / None ')" = 2 ] || fail "the held run's requests: $(requests_seen)"
stop_backend
echo "PASS"
