#!/usr/bin/env bash
# Script components that destroy themselves or their game object from their own Awake or OnEnable, with Destroy
# and DestroyImmediate (tests/fixtures/self_destruction, played with the e2e test scripts): eight stored in the
# level, eight more E2E.SelfDestructionSpawner adds through AddComponent in its Start. Under the asan preset a read
# of a destroyed one ends the player with a report; here every one of them gets its Awake (and OnEnable where that
# destroys), its OnDestroy once, never a Start or an Update, and the spawner runs on through its frames.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 120 --frames 4 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "^Can.t add component" <<<"$output" && fail "an AddComponent was refused"
grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"
grep -q "^SelfDestroyer: .*: \(Start\|Update\)$" <<<"$output" && fail "a destroyed component was started or updated"

# count_lines LINE: how often LINE stands whole in the output.
count_lines() { grep -cxF -- "$1" <<<"$output"; }
for origin in loaded added; do
    for callback in Awake OnEnable; do
        for call in Destroy DestroyImmediate; do
            for target in this gameObject; do
                name="$origin $call($target) in $callback"
                for line in "Awake" "destroying in $callback" "OnDestroy"; do
                    [ "$(count_lines "SelfDestroyer: $name: $line")" = 1 ] || fail "'$name': '$line' not logged once"
                done
                onEnables="$(count_lines "SelfDestroyer: $name: OnEnable")"
                # Destroy disables the component at once, so an Awake that destroyed leaves no OnEnable either.
                wanted=0
                [ "$callback" = OnEnable ] && wanted=1
                [ "$onEnables" = "$wanted" ] || fail "'$name': OnEnable logged $onEnables times, expected $wanted"
                # Only the game object destroyed is gone from the searches two frames later.
                gone=found
                [ "$target" = gameObject ] && gone=gone
                expect_line "SelfDestructionSpawner: '$name' $gone" "'$name' two frames later"
                if [ "$origin" = added ]; then
                    # DestroyImmediate leaves AddComponent nothing to return; Destroy's component lives out the frame.
                    returned="the component"
                    [ "$call" = DestroyImmediate ] && returned=null
                    expect_line "SelfDestructionSpawner: AddComponent for '$name' returned $returned" "'$name' added"
                fi
            done
        done
    done
done
expect_line "SelfDestructionSpawner: frame 4" "the spawner's last frame"
echo "PASS"
