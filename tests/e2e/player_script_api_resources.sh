#!/usr/bin/env bash
# Resources, LayerMask and ScriptableObject inside tavix-player: the test script component E2E.ResourcesProbe
# loads the prefab "Enemies/Grunt" (listed by mainData's resource map, stored in resources.assets) by path and
# copies it, lists a folder, turns layer names into a mask and asks for a scriptable object of an unknown script.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 3 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
expect_clean_log

expect_line "Resources: prefab Grunt (TavixEngine.GameObject)" "the prefab loaded by path"
expect_line "Grunt(Clone)" "the copy of the prefab"
# The folder takes the grunt and its sword below it, not the boss of "enemiesextra".
expect_line "Resources: folder Enemies holds 2, folder Nowhere holds 0" "the folder listing"
grep -q "Layer index out of bounds" <<<"$output" || fail "no error for LayerToName(32)"
expect_line "Resources: mask of Default and Nope 1, layer of Nope -1, name of 32 ''" "the layer names and mask"
grep -q "Instance of Nope couldn't be created because there is no script with that name." <<<"$output" ||
    fail "no error for the unknown script"
expect_line "Resources: builtin Soft.psd as Font null, empty path raised System.ArgumentException (Invalid path)" \
    "the built-in resources"
expect_line "Resources: scriptable object Nope null" "the unknown scriptable object"
echo "PASS"
