#!/usr/bin/env bash
# The Input script API inside tavix-player under a touch script: the test script component E2E.TouchProbe logs
# what a frame without touches answers, then every touch it reads and the frames mouse button 0 goes down and up.
# A tap within one frame shows Began, then Ended in the next frame without movement; a resting finger shows
# Stationary with no movement.
set -uo pipefail
player="$1"
data="$2"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

run_bundle "$bundle" 60 --screen 200x120@2 --frames 14 --virtual-time --touch-script "$script_dir/data/touch_probe.txt"
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

expect_line "Touch: at start count 0, all 0, GetTouch(0) raised TavixEngine.TavixException (Index out of bounds.)" \
    "no touch at start"

# The frame of the probe that first shows a line matching the pattern.
frame_of() {
    awk -v want="$1" 'index($0, "Touch: frame ") == 1 && index($0, want) { split($0, w, " "); print w[3]; exit }' <<<"$output"
}
tap="$(frame_of "finger 0 Began")"
[ -n "$tap" ] || fail "the tap never began"
expect_line "Touch: frame $tap mouse 0 down" "the mouse button going down with the tap"
expect_line "Touch: frame $((tap + 1)) finger 0 Ended delta (0, 0)" "the tap ended in the next frame, unmoved"
expect_line "Touch: frame $((tap + 1)) mouse 0 up" "the mouse button going up with the tap's end"
grep -q "^Touch: frame $((tap + 1)) finger 0 Began" <<<"$output" && fail "the tap began twice"

rest="$(frame_of "finger 0 Stationary")"
[ -n "$rest" ] || fail "the resting finger never showed Stationary"
expect_line "Touch: frame $rest finger 0 Stationary delta (0, 0)" "a resting finger does not move"
[ "$(grep -c "finger 0 Stationary delta (0, 0)" <<<"$output")" -ge 2 ] || fail "the finger rested for one frame only"
grep -q "Stationary delta (.*[1-9].*)" <<<"$output" && fail "a resting finger moved"
echo "PASS"
