#!/usr/bin/env bash
# tavix-player on a Data folder whose first level holds script components of the game's Spinner class, built by
# tavix-data from a description: an int, a float, a string, a Vector3, an int array, a List<float>, a nested
# serializable struct and a reference to a script component described later. The level loads, three frames run,
# and Update's reports show the values it changed and the partner the reference resolved to. Then the game's
# scripts rebuilt with m_Turns made a float, on the same Data folder, stop at start-up with the metadata mismatch.
set -uo pipefail
player="$1"
changed_player="$2"
tool="$3"
description="$4"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
"$tool" build "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"

output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time --frame-clock 0.02 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
# Turn 11 after the first Update (stored 10), turn 13 after the third: the speed takes the list's steps one by one
# (1.5 + 0.5, + 0.25), the angle wraps at the nested struct's 5 degrees, the partner is the later component.
grep -qxF "Spinner Lead: turn 11, angle 2.25, speed 2, axis (0, 1, 0.5), partner Follower" <<<"$output" ||
    fail "no report of the first Update"
grep -qxF "Spinner Lead: turn 13, angle 1.75, speed 2.25, axis (0, 1, 0.5), partner Follower" <<<"$output" ||
    fail "no report of the third Update"
grep -q "NullReferenceException\|Exception:" <<<"$output" && fail "a script raised an exception"

# The scripts changed, the Data folder did not.
ln -f "$changed_player" "$bundle/tavix-player" 2>/dev/null || cp "$changed_player" "$bundle/tavix-player"
output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 1 ] || fail "exit status $status with stale script metadata, expected 1"
expected="Metadata file '$bundle/Data/Managed/Metadata/global-metadata.dat' does not match the compiled-in classes: \
class 'Game.Spinner' field 'm_Turns' has type 'System.Int32', compiled 'System.Single'. Rebuild the data with the \
same program version."
grep -qF "$expected" <<<"$output" || fail "no metadata mismatch message"
grep -qF "Spinner Lead" <<<"$output" && fail "the level ran on stale metadata"
echo "PASS"
