#!/usr/bin/env bash
# The Object and GameObject script API inside tavix-player: the test script component E2E.ObjectProbe creates a
# game object named Player, finds it by name, finds the level's Hero by its tag and copies it (the copy keeps the
# tag), destroys Player and sees it equal null on the next frame, then keeps one object with DontDestroyOnLoad
# across a real load of the level Arena, which drops the objects not kept.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 8 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

expect_line "Objects: created Player (TavixEngine.GameObject) layer 0" "the created game object"
expect_line "Objects: unnamed New Game Object" "the default name"
grep -q "A game object can only be in one layer. The layer needs to be in the range \[0...31\]" <<<"$output" ||
    fail "no layer range error for set_layer(32)"
expect_line "Objects: layer after set_layer(32) 0" "the refused layer"
expect_line "Objects: found by name True, by tag Hero, tagged 1" "the searches by name and by tag"
expect_line "Objects: copy Hero Copy (TavixEngine.GameObject), tagged 2, null copy raised System.ArgumentException (The thing you want to instantiate is null.)" \
    "the copy of the tagged hero"
expect_line "Objects: undefined tag raised TavixEngine.TavixException (Tag: Nope is not defined!)" "the undefined tag"
# Destroy queues: the object lives until the delayed call runs after this frame's scripts.
expect_line "Objects: after Destroy alive True equals null False" "the queued destruction"
expect_line "Objects: next frame equals null True, text null, instance ID kept True" "the destroyed object"
expect_line "Objects: loading Arena" "the level load"
expect_line "Objects: after the load Keeper alive True, found True, Dropped found False, Hero found False" \
    "the object kept across the level load"
echo "PASS"
