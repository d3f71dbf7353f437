#!/usr/bin/env bash
# Engine references in script code, inside a tavix-player carrying the game's scripts and the test scripts: the
# level holds the game's Spinner Wheel following its partner Hub, E2E.ReferenceHolder keeping a reference to the
# game object Hub, E2E.PartnerDestroyer destroying Hub in its second Update, and E2E.TraceProbe logging through two
# call chains. After the destruction the holder's alive test is false, its null comparison true (the pointer is
# still set) and a call through it raises NullReferenceException; the spinner stops following Hub. The traces of
# the log lines name script frames only.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 4 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

# The destruction queued in frame 2 runs after that frame's Update: the reference dies between frames 2 and 3.
expect_line "Destroyer: destroying Hub" "the destruction"
expect_line "Holder: frame 1, alive True, equals null False, pointer set True" "the live reference"
expect_line "Holder: frame 2, alive True, equals null False, pointer set True" "the reference in the frame of Destroy"
expect_line "Holder: frame 3, alive False, equals null True, pointer set True, get_name raised System.NullReferenceException ()" \
    "the destroyed reference"
expect_line "Holder: frame 4, alive False, equals null True, pointer set True" "the reference a frame later"
expect_line "Spinner Wheel: turn 2, angle 12, speed 6, axis (0, 0, 1), partner Hub" "the partner before its destruction"
expect_line "Spinner Wheel: turn 3, angle 18, speed 6, axis (0, 0, 1), partner none" "the destroyed partner"
grep -qF "partner Hub" <<<"$(grep -F "Spinner Wheel: turn 3" <<<"$output")" && fail "the spinner follows a destroyed partner"

# trace_of MESSAGE: the trace lines the log prints under the message line, up to the entry's blank line.
trace_of() {
    awk -v message="$1" '$0 == message { inside = 1; next } inside && ($0 == " " || $0 == "") { exit } inside' <<<"$output"
}
# Each call chain, innermost frame first: the Debug member the script called, then the script methods outwards;
# no engine function and no C++ signature between them.
check_trace() {
    local message="$1" expected="$2" actual
    actual="$(trace_of "$message")"
    [ "$actual" = "$expected" ] || fail "trace of '$message': got '$actual', expected '$expected'"
}
check_trace "Spinner Wheel: turn 1, angle 6, speed 6, axis (0, 0, 1), partner Hub" \
"TavixEngine.Debug:Log (System.String)
Game.Spinner:Update ()"
check_trace "Trace: through a script method" \
"TavixEngine.Debug:Log (System.String)
E2E.TraceProbe:Report (System.String)
E2E.TraceProbe:Update ()"
check_trace "Trace: through the engine" \
"TavixEngine.Debug:Log (System.String)
E2E.TraceProbe:Relayed ()
TavixEngine.GameObject:SendMessageByName (System.String)
E2E.TraceProbe:Update ()"
echo "PASS"
