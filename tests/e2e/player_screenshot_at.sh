#!/usr/bin/env bash
# --screenshot-at on the game's default scene with a finger dragged across it: a 30-frame run keeping its 10th and
# 20th presented frames and, with --screenshot, its last, writes three PNGs, each the bytes of a separate run stopped
# at that frame with --screenshot. The finger is still moving at both kept frames, so the three pictures differ.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
mkdir -p "$HOME"

cat >"$bundle/touches.txt" <<'TOUCHES'
f3 began 0 150 40
f8 moved 0 120 90
f14 moved 0 90 150
f19 moved 0 60 200
f24 moved 0 40 250
f27 ended 0 40 250
TOUCHES
common=(--screen 200x300@1 --virtual-time --touch-script "$bundle/touches.txt")

run_bundle "$bundle" 120 "${common[@]}" --frames 30 --screenshot-at 10:a.png --screenshot-at "20:$bundle/b.png" \
    --screenshot c.png
expect_status "$status" 0 "tavix-player (three screenshots)"
expect_clean_log
# The first frame is drawn unpresented: a run of N frames presents N - 1.
expect_line "tavix-player: presented frame 10 written to \"$bundle/a.png\"" "the 10th frame"
expect_line "tavix-player: presented frame 20 written to \"$bundle/b.png\"" "the 20th frame"
expect_line "tavix-player: presented frame 29 written to \"$bundle/c.png\"" "the last frame"

# Each frame again, from a run of its own that ends there.
for shot in a:10 b:20 c:29; do
    name="${shot%%:*}"
    frame="${shot##*:}"
    run_bundle "$bundle" 120 "${common[@]}" --frames $((frame + 1)) --screenshot "$bundle/alone-$name.png"
    expect_status "$status" 0 "tavix-player (stopped at frame $frame)"
    expect_line "tavix-player: presented frame $frame written to \"$bundle/alone-$name.png\"" "the run stopped at $frame"
    cmp -s "$bundle/$name.png" "$bundle/alone-$name.png" ||
        fail "the screenshot of frame $frame differs from the one of a run stopped there"
done
cmp -s "$bundle/a.png" "$bundle/b.png" && fail "frames 10 and 20 look the same: the drag does not show"
cmp -s "$bundle/b.png" "$bundle/c.png" && fail "frames 20 and 29 look the same: the drag does not show"
echo "PASS"
