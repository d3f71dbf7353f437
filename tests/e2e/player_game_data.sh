#!/usr/bin/env bash
# tavix-player on the game's own build/Data: start-up without graphics reads mainData and preloads the settings
# managers, so the application gets as far as becoming active.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
output="$(timeout 20 "$player" --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
! grep -q "No mainData file was found" <<<"$output" || fail "mainData not found"
! grep -q "PlayerInitEngineNoGraphics" <<<"$output" || fail "settings managers not preloaded"
! grep -qx "   engine intialization failed" <<<"$output" || fail "engine start-up failed"
# Every hook the object system needs is plugged in by the layers of the game executable.
! grep -F "Required engine hook" <<<"$output" || fail "a required engine hook is not set"
echo "PASS"
