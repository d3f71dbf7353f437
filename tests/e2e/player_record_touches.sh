#!/usr/bin/env bash
# --record-touches on the game's default scene, headless. A touch script of taps, a two-finger drag and keyboard
# steps, in time and frame forms, is recorded while it replays: the recording holds one frame-form line per step in
# the script's order, a frame step as written; replayed, it gives the same input trace and last screenshot, and
# recording that replay writes the recording's own bytes. Then a drag recorded the same way: in both runs the
# sprite (Game.TouchFollower) is at the pixel the recorded drag's last point gives through the described camera, and
# the two last screenshots are the same bytes.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
description="$3"
bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
mkdir -p "$HOME"
common=(--screen 200x300@1 --frames 30 --virtual-time --input-trace)

cat >"$bundle/session.txt" <<'TOUCHES'
# a tap, two fingers dragged (one event at 0.1 s), GUI keys and typing, another tap
f2 began 0 20 30
f3 ended 0 20 30
0.1 began 1 150 40
0.1 began 2 40 250
f9 moved 1 120.5 90
f9 moved 2 60 220.25
f10 key tab
0.2 moved 1 90 150
f13 type hi there
f13 return
f14 key space
f15 moved 2 80 200
f16 ended 1 90 150
0.3 ended 2 80 200
f20 began 0 100 100
f21 ended 0 100 100
TOUCHES

# play NAME SCRIPT [RECORDING]: a run replaying SCRIPT (recording into RECORDING when given); its input trace goes
# to $bundle/NAME.trace and its last frame to $bundle/NAME.png.
play() {
    local name="$1" script="$2" recording=()
    [ -n "${3:-}" ] && recording=(--record-touches "$3")
    run_bundle "$bundle" 120 "${common[@]}" --touch-script "$script" "${recording[@]}" --screenshot "$bundle/$name.png"
    expect_status "$status" 0 "tavix-player ($name)"
    expect_clean_log
    grep '^input frame ' <<<"$output" >"$bundle/$name.trace"
}

play played "$bundle/session.txt" "$bundle/recorded.txt"
play replayed "$bundle/recorded.txt" "$bundle/recorded-again.txt"
[ -s "$bundle/played.trace" ] || fail "no input trace"
grep -q "finger 1 moved" "$bundle/played.trace" || fail "the trace shows no dragged finger"
cmp -s "$bundle/played.trace" "$bundle/replayed.trace" ||
    { diff "$bundle/played.trace" "$bundle/replayed.trace" | head -20; fail "the recording replays to another input trace"; }
cmp -s "$bundle/played.png" "$bundle/replayed.png" || fail "the recording replays to another last frame"
cmp -s "$bundle/recorded.txt" "$bundle/recorded-again.txt" || fail "recording the replay wrote other bytes"

python3 - "$bundle/session.txt" "$bundle/recorded.txt" <<'PY' || fail "the recording does not hold the session's steps"
import re, sys
steps = [line.split(None, 1) for line in open(sys.argv[1]) if line.strip() and not line.startswith("#")]
recorded = [line.rstrip("\n") for line in open(sys.argv[2])]
bad = []
if len(recorded) != len(steps):
    bad.append("%d lines recorded for %d steps" % (len(recorded), len(steps)))
last_frame = 0
for (when, rest), line in zip(steps, recorded):
    rest = rest.rstrip("\n")
    match = re.match(r"^f(\d+) (.*)$", line)
    if not match:
        bad.append("not in frame form: %r" % line)
        continue
    frame = int(match.group(1))
    if match.group(2) != rest:
        bad.append("%r recorded as %r" % (rest, line))
    # A frame step is recorded at its frame; a timed one at the frame its time fell in, in the script's order.
    if when.startswith("f") and frame != int(when[1:]):
        bad.append("%s %s recorded at frame %d" % (when, rest, frame))
    if frame < last_frame:
        bad.append("%r before an earlier frame" % line)
    last_frame = frame
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

# A drag recorded and replayed; the sprite follows it.
cat >"$bundle/drag.txt" <<'TOUCHES'
f3 began 0 150 40
0.1 moved 0 130 80
f8 moved 0 100 120
f12 moved 0 70 210
TOUCHES
play drag "$bundle/drag.txt" "$bundle/drag-recorded.txt"
play drag-replayed "$bundle/drag-recorded.txt"
cmp -s "$bundle/drag.png" "$bundle/drag-replayed.png" || fail "the recorded drag replays to another last frame"

E2E_DIR="$(dirname "$0")" python3 - "$bundle" "$description" "$bundle/drag-recorded.txt" <<'PY' || fail "the sprite does not follow the recorded drag"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
bundle, description, recording = sys.argv[1:4]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def fields(name): return objects[name]["fields"]
camera, camera_position = fields("cameraC"), fields("cameraT")["m_LocalPosition"]
tint = to8(rgb(fields("heroR")["m_Color"]))
background = to8(rgb(camera["m_BackGroundColor"]))
hero = fields("heroT")["m_LocalPosition"]
# The recording's last point, in points from the top left (scale 1: pixels), into the world through the camera.
last = open(recording).read().split("\n")[-2].split()
px, py = float(last[3]), float(last[4])
check = Expectations()
for name in ("drag.png", "drag-replayed.png"):
    shot = Screenshot(os.path.join(bundle, name), camera, camera_position)
    wx = shot.centre[0] + (px - shot.width / 2) / shot.scale
    wy = shot.centre[1] - (py - shot.height / 2) / shot.scale
    check.expect(name + " sprite under the recorded point", shot.at_world(wx, wy), tint, 3)
    check.expect(name + " sprite's first place", shot.at_world(hero["x"], hero["y"]), background, 2)
sys.exit(check.report())
PY
echo "PASS"
