#!/usr/bin/env bash
# tavix-player on a level built by tavix-data from tests/fixtures/procedural_animated: an animated procedural
# material (flag 0x4, update rate 25 ms) whose package paints an 8 x 8 solid colour (red = $time, green 0.25,
# blue 0.75) on an unlit quad. Runs of 10 and of 60 frames with a fixed frame clock each show the colour of a
# $time the player sent: times k x clock, each sent when it lies beyond the last sent time + rate / 1000.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
trap 'rm -rf "$bundle"' EXIT
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
rate="$(python3 - "$dump" <<'PY'
import json, sys
material = {o["pathID"]: o for o in json.loads(sys.argv[1])["objects"]}[71]
fields = material["fields"]
assert material["class"] == "ProceduralMaterial" and fields["m_Flags"] & 4, fields["m_Flags"]
assert [i["name"] for i in fields["m_Inputs"]] == ["$time"], fields["m_Inputs"]
print(fields["m_AnimationUpdateRate"])
PY
)" || fail "the animated material is not in the level as described"
export HOME="$bundle/home"
mkdir -p "$HOME"
clock=0.01
for frames in 10 60; do
    run_bundle "$bundle" 120 --screen 160x120@1 --frames "$frames" --virtual-time --frame-clock "$clock" \
        --screenshot "$bundle/run$frames.png" >"$bundle/run$frames.log"
    expect_status "$status" 0 "tavix-player ($frames frames)"
    expect_graphics_api
    expect_clean_log
    grep -qE "\(Filename: [^)]*(textures|render)/" <<<"$output" && fail "an error line from the texture or render code"
    grep -qiE "substance|shows its placeholder|AddressSanitizer|runtime error:" <<<"$output" && fail "an error line"
done
E2E_DIR="$(dirname "$0")" python3 - "$bundle" "$clock" "$rate" <<'PY' || fail "the frames do not show the colours of the times sent"
import os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
bundle, clock, rate = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
f32 = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]
def sent(frames):
    # The material starts at time 0; the player's time is k x clock at frame k (frame 0 included, for either
    # counting of the first frame). The comparison is the material's: below last, or above last + rate / 1000.
    last, times = 0.0, []
    for k in range(frames + 1):
        t = f32(k * clock)
        if t < last or t > last + rate / 1000.0:
            last = t
            times.append(t)
    return times
seen = {}
for frames in (10, 60):
    width, height, rows = load(f"{bundle}/run{frames}.png")
    # The middle of the quad (world 0, 0 at pixel (80, 60)), with pixels around it that must agree.
    colours = {tuple(rows[y][x * 4:x * 4 + 3]) for x, y in ((80, 60), (60, 40), (100, 80))}
    assert len(colours) == 1, f"{frames} frames: the quad is not one colour: {colours}"
    colour = colours.pop()
    allowed = {(round(min(t, 1.0) * 255), round(0.25 * 255), round(0.75 * 255)) for t in sent(frames)}
    assert colour in allowed, f"{frames} frames: {colour} is none of {sorted(allowed)}"
    seen[frames] = colour
    print(f"{frames} frames: {colour}")
assert seen[10] != seen[60], f"both runs show {seen[10]}"
PY
echo "PASS"
