#!/usr/bin/env bash
# The Component, Behaviour and Transform script API inside tavix-player: the test script component
# E2E.TransformProbe sits on the level's Child, whose parent Parent stands at (5, 0, 0); it moves the child by
# (1, 0, 0) in world space each frame and, after ten moves, logs the world and local positions.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 14 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

expect_line "Transform: start world (5.0, 0.0, 0.0) local (0.0, 0.0, 0.0) parent Parent" "the starting place"
expect_line "Transform: parent finds Child True, Child/.. True, child 1 raised TavixEngine.TavixException (Transform child out of bounds)" \
    "the hierarchy searches"
expect_line "Transform: tag Untagged, active and enabled True" "the component's tag and state"
expect_line "Transform: after 10 frames world (15.0, 0.0, 0.0) local (10.0, 0.0, 0.0)" "ten moves in world space"
[ "$(grep -c "^Transform: after 10 frames" <<<"$output")" -eq 1 ] || fail "the moves were logged more than once"
echo "PASS"
