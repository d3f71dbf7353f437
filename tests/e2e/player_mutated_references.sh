#!/usr/bin/env bash
# Mutated levels that once overflowed the loader's instance-ID arithmetic: in each checked-in mainData of
# tests/fixtures/mutated_levels one reference, the first Transform's reference to its game object, has its path ID
# set to -2147483648 (the bytes were built by tavix-data from the level's description and then edited). The level
# plays its frames, the loader names the Transform whose reference it left empty, and nothing else goes wrong: no
# signal, no sanitizer report.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
fixtures="$3"
resources="$4"

# level, path ID of its first Transform
for row in "first_level 31" "skinned_level 21" "lightmap_level 21"; do
    read -r level transform <<<"$row"
    bundle="$(level_bundle "$player" "$tool" "$fixtures/$level/mainData.json")" || exit 1
    trap 'rm -rf "$bundle"' EXIT
    cp "$resources/tavix default resources" "$bundle/Data/" || fail "no built-in resources"
    # The level's resource file stays as built; only the mainData is the mutant.
    cp "$fixtures/mutated_levels/$level.mainData" "$bundle/Data/mainData" || fail "no mutant for $level"
    run_bundle "$bundle" 120 --frames 5 --virtual-time
    expect_status "$status" 0 "tavix-player on the mutated $level"
    grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" <<<"$output" &&
        fail "$level: a sanitizer report"
    expect_line "The Transform with path ID $transform refers to path ID -2147483648 in its own file, which holds no object there; the reference is left empty." \
        "$level: the loader's message"
    [ "$(grep -c "refers to path ID" <<<"$output")" -eq 1 ] || fail "$level: more than the one mutated reference reported"
    rm -rf "$bundle"
    trap - EXIT
done
echo "PASS"
