#!/usr/bin/env bash
# tavix-player on the game's own build/Data: the script manager's start-up lookups find every class of the engine
# library, and the only methods still missing are those whose script API is not built yet, each named here.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
output="$(timeout 30 "$player" --headless --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"

missing_types="$(grep -c "^Unable to find type " <<<"$output")"
[ "$missing_types" -eq 0 ] || fail "$missing_types class lookups failed at start-up"

# Each line leaves this list with the script API that brings its method.
allowed_methods="$(cat <<'LIST'
Unable to find method BeginGUI in [TavixEngine.dll]TavixEngine.GUIUtility
Unable to find method EndGUI in [TavixEngine.dll]TavixEngine.GUIUtility
Unable to find method CallWindowDelegate in [TavixEngine.dll]TavixEngine.GUI
Unable to find method Internal_MakeMasterEventCurrent in [TavixEngine.dll]TavixEngine.Event
Unable to find method InvokeTextureRebuilt_Internal in [TavixEngine.dll]TavixEngine.Font
Unable to find method RecreateDisplayList in [TavixEngine.dll]TavixEngine.Display
Unable to find method FireDisplaysUpdated in [TavixEngine.dll]TavixEngine.Display
LIST
)"
missing_methods="$(grep "^Unable to find method " <<<"$output" | sort)"
unexpected="$(comm -23 <(echo "$missing_methods") <(echo "$allowed_methods" | sort) | grep -v '^$')"
[ -z "$unexpected" ] || fail "method lookups failed that should not: $unexpected"
# Each allowed one is reported once per load, not more.
repeated="$(echo "$missing_methods" | uniq -d)"
[ -z "$repeated" ] || fail "reported more than once: $repeated"
echo "PASS"
