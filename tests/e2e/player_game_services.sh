#!/usr/bin/env bash
# The game services inside tavix-player: the test script component E2E.GameServicesProbe signs in, loads friends,
# descriptions and achievements, and in its first run reports 100 for one achievement and 40 for another, with the
# completion banner on. A second run on the same home loads both from the store and resets them; a third loads
# none. Queued completions arrive one per frame.
set -uo pipefail
player="$1"
data="$2"
fixture="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

run_bundle "$bundle" 120 --frames 120 --virtual-time --game-services "$fixture"
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log
expect_line "GameServices: frame 1 run 1" "the first run"
grep -qE '^GameServices: frame [0-9]+ authenticated true G:1001 Ayla$' <<<"$output" || fail "the fixture's player signs in"
grep -qE '^GameServices: frame [0-9]+ friends true 2$' <<<"$output" || fail "the two friends"
grep -qE '^GameServices: frame [0-9]+ friend G:2002 Bo$' <<<"$output" || fail "the first friend"
grep -qE '^GameServices: frame [0-9]+ friend G:3003 Cy$' <<<"$output" || fail "the second friend"
grep -qE "^GameServices: frame [0-9]+ description ach.first_steps 'First Steps' points 10 hidden false image true$" \
    <<<"$output" || fail "the first description with its image"
grep -qE "^GameServices: frame [0-9]+ description ach.combo_master 'Combo Master' points 25 hidden true image false$" \
    <<<"$output" || fail "the second description"
grep -qE '^GameServices: frame [0-9]+ achievements 0$' <<<"$output" || fail "a fresh home has no achievements"
[ "$(grep -cE '^GameServices: frame [0-9]+ progress true$' <<<"$output")" -eq 2 ] || fail "both reports succeed"
expect_line "Achievement completed: First Steps" "the completion banner names the completed achievement"
grep -q "Achievement completed: Combo Master" <<<"$output" && fail "no banner for 40 percent"
# Queued completions: sign-in, friends, descriptions and the two reports, each in a frame of its own.
frames="$(grep -E '^GameServices: frame [0-9]+ (authenticated|friends|descriptions|progress) ' <<<"$output" |
    awk '{print $3}')"
[ "$(wc -l <<<"$frames")" -eq 5 ] || fail "five queued completions"
[ "$(sort -u <<<"$frames" | wc -l)" -eq 5 ] || fail "the queued completions share a frame: $frames"

run_bundle "$bundle" 120 --frames 120 --virtual-time --game-services "$fixture"
expect_status "$status" 0 "tavix-player (second run)"
expect_clean_log
expect_line "GameServices: frame 1 run 2" "the second run"
grep -qE '^GameServices: frame [0-9]+ achievements 2$' <<<"$output" || fail "both achievements from the store"
grep -qE '^GameServices: frame [0-9]+ achievement ach.first_steps 100 completed true$' <<<"$output" ||
    fail "the completed achievement"
grep -qE '^GameServices: frame [0-9]+ achievement ach.combo_master 40 completed false$' <<<"$output" ||
    fail "the one at 40 percent"
grep -qE '^GameServices: frame [0-9]+ reset true$' <<<"$output" || fail "the reset"

run_bundle "$bundle" 120 --frames 120 --virtual-time --game-services "$fixture"
expect_status "$status" 0 "tavix-player (third run)"
grep -qE '^GameServices: frame [0-9]+ achievements 0$' <<<"$output" || fail "nothing left after the reset"

printf '%s' '{"localPlayer": {"alias": "nobody"}}' >"$bundle/bad.json"
run_bundle "$bundle" 60 --frames 3 --virtual-time --game-services "$bundle/bad.json"
expect_status "$status" 2 "tavix-player (refused services file)"
grep -qF "a player has no \"playerID\"" <<<"$output" || fail "the reason is named"
echo "PASS"
