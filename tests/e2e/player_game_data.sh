#!/usr/bin/env bash
# tavix-player on the game's own build/Data: start-up without graphics reads mainData and preloads the settings
# managers, so the application gets as far as becoming active.
set -uo pipefail
player="$1"
output="$(timeout 20 "$player" --frames 3 --virtual-time 2>&1)"
echo "$output"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || { echo "did not become active"; exit 1; }
! grep -q "No mainData file was found" <<<"$output" || { echo "mainData not found"; exit 1; }
! grep -q "PlayerInitEngineNoGraphics" <<<"$output" || { echo "settings managers not preloaded"; exit 1; }
! grep -qx "   engine intialization failed" <<<"$output" || { echo "engine start-up failed"; exit 1; }
# Every hook the object system needs is plugged in by the layers of the game executable.
! grep -F "Required engine hook" <<<"$output" || { echo "a required engine hook is not set"; exit 1; }
