#!/usr/bin/env bash
# Time, Random, PlayerPrefs and Mathf from script code inside tavix-player: the test script component
# E2E.ServicesProbe logs what each answered. The player runs twice on one home folder: the second run reads the
# preferences the first wrote and saved.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

# 50 ms frames over the default 20 ms fixed timestep.
run_bundle "$bundle" 60 --frames 3 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log

# 0.58413965 and 0.58408242, in the shortest form that reads back as the same float.
expect_line "Services: Random after seed 0: 0.584139645 0.5840824, RandomRangeInt(5, 5) 5, RandomRangeInt(5, 2) 4" \
    "the generator's sequence"
expect_line "Services: Mathf: RoundToInteger(-2.5) -3, AngleDifference(350, 10) 20, Wrap(-1, 360) 359, AbsInt(-2147483648) -2147483648" \
    "the math library"
expect_line "Services: timeScale after 100, 100.5, -0.1 and NaN: 100" "the time scale's limits"
[ "$(grep -cxF "Time.timeScale is out of range. Needs to be between 0 and 100." <<<"$output")" -eq 3 ] \
    || fail "not one error per refused time scale"
expect_line "Services: PlayerPrefs runs before this one: 0, greeting 'none', volume -1, volume as int -1" \
    "the preferences of a fresh home"
# Inside a fixed step scripts see the fixed step's time and timestep; in Update the frame's (the first frames step
# by the nominal 20 ms, the third by the 50 ms frame clock), which the Default smoothing step uses.
expect_line "Services: FixedUpdate time 0 deltaTime 0.02" "the first fixed step's clock"
expect_line "Services: FixedUpdate time 0.02 deltaTime 0.02" "the second fixed step's clock"
expect_line "Services: FixedUpdate time 0.04 deltaTime 0.02" "the third fixed step's clock"
expect_line "Services: Update time 0.07 deltaTime 0.05 SpringDampDefault(0, 10, 0, 1) 0.0455636978" \
    "the third frame's clock and the Default smoothing step on it"

prefs="$(find "$HOME" -name '*.plist' -path '*Library/Preferences*' | head -n 1)"
[ -n "$prefs" ] || fail "Save wrote no preferences file under $HOME"
grep -qF "<key>e2e_runs</key>" "$prefs" || fail "the \"@\" of a key is not stored as \"_\""

run_bundle "$bundle" 60 --frames 3 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player (second run)"
expect_clean_log
expect_line "Services: PlayerPrefs runs before this one: 1, greeting 'héllo', volume 0.1, volume as int -1" \
    "the preferences the first run saved"
echo "PASS"
