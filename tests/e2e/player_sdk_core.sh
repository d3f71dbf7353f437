#!/usr/bin/env bash
# The SDK's start from the game's scripts, in tavix-player on virtual time: the test script component
# E2E.SdkCoreProbe fills the settings record (the domain the host and port of the SDK service address --backend
# sets, marketing options and attribution tokens each with one entry the SDK takes and one it skips), sets itself as
# the wrapper's listener, calls _Initialize with game id 4242 and the key "MiXeDKey" in its Start, logs _IsApiReady
# every frame and each event its method receives. The publisher's application delegate launches the game; the
# ready event reaches the probe once, in the frame from which _IsApiReady answers true; the application events of
# --app-events and a remote notification while active give the SDK's lines in their order; the start-up makes its
# request queue suspended and starts it once ready, and the SDK sends the stand-in its session checks through it
# and no other request; two more runs, with every core kept busy, give the same probe lines and the same SDK lines
# byte for byte, in the same order (the SDK's queues write theirs when the virtual clock settles). A probe that sets
# its listener 30 frames after _Initialize receives no ready event while _IsApiReady answers true; one naming no
# scene object makes the message queue say so once for each of the three events forwarded.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
work="$(mktemp -d)"
bundle=""
late_bundle=""
nobody_bundle=""
load_pids=()
trap 'stop_load; rm -rf "$work" "$bundle" "$late_bundle" "$nobody_bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
mkdir -p "$HOME"
frames=120

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sed 's/"m_ListenerDelay": 0/"m_ListenerDelay": 30/' "$description" >"$work/late.json"
grep -q '"m_ListenerDelay": 30' "$work/late.json" || fail "the late probe's description has no delay"
late_bundle="$(level_bundle "$player" "$tool" "$work/late.json")" || fail "no late bundle"
sed 's/"m_ListenerDelay": 0/"m_ListenerDelay": 0, "m_ListenerObject": "Nobody"/' "$description" >"$work/nobody.json"
grep -q '"m_ListenerObject": "Nobody"' "$work/nobody.json" || fail "the listener naming no object has no name"
nobody_bundle="$(level_bundle "$player" "$tool" "$work/nobody.json")" || fail "no bundle naming no object"

# Background at 2 s, foreground at 3 s, a memory warning at 4 s on the host clock; a notification at 1 s.
printf '# the application events\n2 background\n3 foreground\n4 memory-warning\n' >"$work/events.txt"
printf '{"aps": {"alert": "hello"}}\n' >"$work/alert.json"

# start_load: one busy loop per core this script may use, so the SDK's threads and the main thread are scheduled
# apart from run to run; stop_load ends them by their process ids.
start_load() {
    local i
    for ((i = 0; i < $(nproc); i++)); do
        (while :; do :; done) &
        load_pids+=("$!")
    done
}
stop_load() {
    local pid
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    load_pids=()
}

# play NAME BUNDLE: a run against a fresh stand-in in a folder of its own, on a fresh data home (the analytics keep
# the first launch's bookkeeping there, so each run is a first launch); $url is its address, $hostport its host and
# port.
play() {
    local name="$1" which="$2"
    mkdir -p "$work/$name"
    export XDG_DATA_HOME="$work/$name/data"
    start_backend "$work/$name" --seed "$seed"
    url="$BACKEND_URL"
    hostport="${url#http://}"
    run_bundle "$which" 120 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$url" \
        --app-events "$work/events.txt" --remote-notification "1.0:$work/alert.json" >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    # The SDK sends its session checks and nothing else: the stand-in's log holds only requests of the game resource.
    if grep '^{' "$BACKEND_LOG" | grep -vq '"method":"GET","path":"/games_redirect/4242"'; then
        fail "$name: the SDK sent other requests: $(cat "$BACKEND_LOG")"
    fi
    grep -q '"path":"/games_redirect/4242"' "$BACKEND_LOG" || fail "$name: the SDK sent no session check"

    stop_backend
}

# The SDK's and the wrapper's whole lines, the stand-in's address (the one input that differs between runs) named.
sdk_lines() {
    grep '^PELK ' <<<"$output" | sed "s|$hostport|BACKEND|g"
}

# ready_frame: the one frame the ready event reached the probe in (fails on none or more).
ready_frame() {
    local lines
    lines="$(grep '^SDK probe: frame [0-9]* event PELK_API_EVENT_READY$' <<<"$output")"
    [ "$(grep -c . <<<"$lines")" = 1 ] || fail "the probe received the ready event other than once: $lines"
    sed 's/^SDK probe: frame \([0-9]*\) .*/\1/' <<<"$lines"
}

# expect_ready_from FRAME WHAT: _IsApiReady answered False in every frame before FRAME and True from it on.
expect_ready_from() {
    local from="$1" frame answer
    [ "$(grep -c '^SDK probe: frame [0-9]* ready ' <<<"$output")" = "$frames" ] || fail "$2: not one ready line a frame"
    while read -r frame answer; do
        if [ "$frame" -lt "$from" ]; then
            [ "$answer" = False ] || fail "$2: ready in frame $frame, before frame $from"
        else
            [ "$answer" = True ] || fail "$2: not ready in frame $frame, from frame $from on"
        fi
    done < <(sed -n 's/^SDK probe: frame \([0-9]*\) ready \(True\|False\)$/\1 \2/p' <<<"$output")
}

play first "$bundle"
expect_lines_in_order "PelladromeAppController didFinishLaunchingWithOptions" "-> applicationDidFinishLaunching()" \
    "SDK probe: frame 1 ready False"
messages="$(sdk_messages)"
grep -qxF "Initializing Pelladrome API version 1.3.0.0, gameId: 4242, domain: $hostport" <<<"$messages" ||
    fail "no start line with game id 4242 and the stand-in's address $hostport"
expect_lines_in_order 'PelladromeTavixWrapper: marketing options: {"messaging.channels":["news","sale","news"],"colour":"blue"}' \
    'PelladromeTavixWrapper: skipped the marketing option "colour": its key lacks the marketing prefix' \
    'PelladromeTavixWrapper: attribution event tokens: {"purchase":"tok123","level":7}' \
    'PelladromeTavixWrapper: skipped the attribution token "level" = 7: key and value must be texts'
ready="$(ready_frame)" || exit 1
[ "$ready" -gt 1 ] || fail "the ready event came in frame $ready, not after the Start of frame 1"
expect_ready_from "$ready" "the first run"
first_probe="$(grep '^SDK probe: ' <<<"$output")"
first_lines="$(sdk_lines)"
# The request queue is made suspended on the work queue and started there once the SDK is ready; it carries the
# session checks and nothing else (the stand-in's log, above). The stand-in's seed holds another game, so it
# answers each check 404: a failed check registers the game play again, so every check asks to register, and the
# run of failures raises one service-unavailable event.
[ "$(grep -cxF "Pelk HTTP Op Queue - created" <<<"$messages")" = 1 ] || fail "the request queue was not made once"
[ "$(grep -cxF "Pelk HTTP Op Queue - start" <<<"$messages")" = 1 ] || fail "the request queue was not started once"
check="Requesting url: $url/games_redirect/4242?path=%2Fplay_mobile.json&query=register_gameplay%3Dtrue"
output="$messages" expect_lines_in_order "Initializing Pelladrome API version 1.3.0.0, gameId: 4242, domain: $hostport" \
    "Pelk HTTP Op Queue - created" "Pelk HTTP Op Queue - start" "$check" "Submission failed, status code: 404"
grep "^Requesting url: " <<<"$messages" | grep -vqxF "$check" &&
    fail "the request queue sent other requests: $(grep "^Requesting url: " <<<"$messages")"
[ "$(grep -c '^SDK probe: frame [0-9]* event PELK_API_EVENT_SERVICE_UNAVAILABLE$' <<<"$output")" = 1 ] ||
    fail "the failed checks raised other than one service-unavailable event: $(grep '^SDK probe: .* event ' <<<"$output")"
# The bundle check of the work queue's start-up and the event queue's listener line, both of frame 1, each once.
for text in "PelladromeAPI: the bundle identifier should start with " "> set custom api event listener"; do
    [ "$(grep -c -F -- "$text" <<<"$first_lines")" = 1 ] || fail "the first run wrote \"$text\" other than once"
done
# Ordered as the events came: the notification at 1 s while active, then background, foreground, memory warning;
# the cache's capacity is the SDK's 1 MiB, with nothing cached.
output="$messages"
expect_lines_in_order "Ignoring push notification since application is active" "App entering background" \
    "applicationWillEnterForegroundNotification" "Low memory warning, cache memory: 0/1048576. Clearing..."

# The same frames and the same SDK lines in the same order again, twice, with every core busy.
start_load
for run in second third; do
    play "$run" "$bundle"
    [ "$(grep '^SDK probe: ' <<<"$output")" = "$first_probe" ] ||
        fail "the $run run gave the probe's lines in other frames: $(diff <(echo "$first_probe") <(grep '^SDK probe: ' <<<"$output"))"
    [ "$(sdk_lines)" = "$first_lines" ] ||
        fail "the $run run gave other SDK lines or another order: $(diff <(echo "$first_lines") <(sdk_lines))"
done
stop_load

play late "$late_bundle"
grep -q '^SDK probe: frame [0-9]* event ' <<<"$output" &&
    fail "the late listener received an event: $(grep '^SDK probe: frame [0-9]* event ' <<<"$output")"
grep -qxF "SDK probe: frame 30 ready True" <<<"$output" || fail "the SDK was not ready when the late listener was set"
sdk_messages | grep -qxF "API: set event listener SdkProbe OnSdkEvent" || fail "the late listener was never set"

# A listener naming no scene object: each forwarded event (the ready event, the start-up guest's token event and
# the failed checks' service-unavailable event) gives the queue's not-found line.
play nobody "$nobody_bundle"
[ "$(grep -cxF "SendMessage: object Nobody not found!" <<<"$output")" = 3 ] ||
    fail "not one not-found line for each of the three forwarded events: $(grep -F "SendMessage: " <<<"$output")"
grep -q '^SDK probe: frame [0-9]* event ' <<<"$output" && fail "an event reached the probe through another object"
expect_ready_from "$(sed -n 's/^SDK probe: frame \([0-9]*\) ready True$/\1/p' <<<"$output" | head -n1)" "the run naming no object"
echo "PASS"
