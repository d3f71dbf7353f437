#!/usr/bin/env bash
# A move inside the player: in a level described by hand (tests/fixtures/tween_mover) the "Mover" game object
# carries a sprite and E2E.TweenMoverProbe, whose fields hold the target, the duration, the start delay and the
# easing's name; the probe calls TweenPositionTo from its Start with a table made by MakeArgs and logs the position,
# the frame's delta time and game time after each frame's updates. Every logged position is recomputed here from
# the description: the delay wait resumes on the first frame whose time reaches it and begins the tween after that
# frame's updates; each later frame applies the progress its earlier steps added up (elapsed / duration, single
# precision) through the easing formula and then adds its own delta; the frame that sees 1 lands exactly on the
# target and the component is gone from then on. The screenshot shows the sprite where the orthographic camera puts
# the last position. A second object with a kinematic rigid body is carried along its way by the physics step.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

run_bundle "$bundle" 120 --screen 160x120@1 --frames 24 --virtual-time --frame-clock 0.05 --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"

E2E_DIR="$(dirname "$0")" python3 - "$output" "${TAVIX_E2E_MAIN_DATA:-$(dirname "$0")/../fixtures/tween_mover/mainData.json}" \
    "$bundle/last.png" <<'PY' || fail "the mover is not where the easing puts it"
import json, os, re, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

log, description, shot = sys.argv[1], sys.argv[2], sys.argv[3]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def fields(name): return objects[name]["fields"]
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]

probe, moverT = fields("probe"), fields("moverT")
target = [f32(probe["m_Target"][k]) for k in "xyz"]
start = [f32(moverT["m_LocalPosition"][k]) for k in "xyz"]
duration, delay = f32(probe["m_Duration"]), f32(probe["m_StartDelay"])
assert probe["m_Ease"] == "CubicOut", probe["m_Ease"]

def cubic_out(s, e, t):
    c, v = f32(e - s), f32(t - 1)
    return f32(f32(c * f32(f32(f32(v * v) * v) + 1)) + s)

number = r"(-?[0-9.E+-]+)"
m = re.search(rf"^TweenMover: Mover start \({number}, {number}, {number}\) time {number}$", log, re.M)
assert m, "no start line"
assert [float(v) for v in m.groups()[:3]] == start, (m.groups(), start)
began_at = float(m.group(4))
frames = [tuple(float(v) for v in g) for g in re.findall(
    rf"^TweenMover: Mover frame {number} position \({number}, {number}, {number}\) dt {number} time {number} tweens {number}$",
    log, re.M)]
assert len(frames) >= 20, len(frames)

bad = []
resumed, running, finished, elapsed = False, False, False, 0.0
for frame, x, y, z, dt, time, tweens in frames:
    if finished:
        expected, count = target, 0
    elif running:
        progress = f32(elapsed / duration)
        if progress >= 1:
            expected, count, finished = target, 0, True
        else:
            expected, count = [cubic_out(s, e, progress) for s, e in zip(start, target)], 1
            elapsed = f32(elapsed + dt)
    else:
        expected, count = start, 1
        # The wait resumes after this frame's updates: the first step comes on the next frame.
        if f32(time) >= f32(began_at + delay):
            running = True
    got = (x, y, z)
    if any(abs(g - e) > 1e-4 for g, e in zip(got, expected)) or tweens != count:
        bad.append((frame, got, expected, tweens, count))
    if finished and got != tuple(target):
        bad.append((frame, "not exactly the target", got))
assert finished, "the move never finished"
assert not bad, bad

# The sprite (4 texels at 4 per unit, scaled by the transform) around the last position, through the camera.
width, height, rows = load(shot)
camera, camT = fields("camC"), fields("camT")
units_to_px = height / (2.0 * camera["orthographic size"])
def to_px(wx, wy):
    return (width / 2 + (wx - camT["m_LocalPosition"]["x"]) * units_to_px,
            height / 2 - (wy - camT["m_LocalPosition"]["y"]) * units_to_px)
def pixel(px, py):
    px, py = int(round(px)), int(round(py))
    return tuple(rows[py][px * 4:px * 4 + 3])
_, _, texel_rows = load(os.path.join(os.path.dirname(description), objects["texel"]["image"]))
sprite = tuple(texel_rows[0][0:3])
background = tuple(round(camera["m_BackGroundColor"][c] * 255) for c in "rgb")
half_w = moverT["m_LocalScale"]["x"] * 0.5 * units_to_px
half_h = moverT["m_LocalScale"]["y"] * 0.5 * units_to_px
cx, cy = to_px(target[0], target[1])
def near(a, b): return max(abs(p - q) for p, q in zip(a, b)) <= 3
checks = [("centre", cx, cy, sprite)]
for name, dx, dy in [("left", -1, 0), ("right", 1, 0), ("top", 0, -1), ("bottom", 0, 1)]:
    edge_x, edge_y = cx + dx * half_w, cy + dy * half_h
    checks.append((name + " inside", edge_x - dx * 1.5, edge_y - dy * 1.5, sprite))
    checks.append((name + " outside", edge_x + dx * 1.5, edge_y + dy * 1.5, background))
wrong = [(name, pixel(px, py), want) for name, px, py, want in checks if not near(pixel(px, py), want)]
assert not wrong, wrong

# The object with a kinematic rigid body: its tween steps in the fixed steps and hands each eased point to the body,
# which the physics step carries there: every logged position lies on the straight way from start to target, the
# way is walked forward, and it ends on the target with its tween gone.
carriedP, carriedT = fields("carriedProbe"), fields("carriedT")
c_start = [f32(carriedT["m_LocalPosition"][k]) for k in "xyz"]
c_target = [f32(carriedP["m_Target"][k]) for k in "xyz"]
lines = [tuple(float(v) for v in g) for g in re.findall(
    rf"^TweenMover: Carried frame {number} position \({number}, {number}, {number}\) dt {number} time {number} tweens {number}$",
    log, re.M)]
assert len(lines) >= 20, len(lines)
span = [e - s for s, e in zip(c_start, c_target)]
last, moved = 0.0, False
for frame, x, y, z, dt, time, tweens in lines:
    fraction = (x - c_start[0]) / span[0]
    on_line = [c_start[i] + fraction * span[i] for i in range(3)]
    assert all(abs(g - e) <= 1e-4 for g, e in zip((x, y, z), on_line)), ("off the way", frame, (x, y, z))
    assert fraction >= last - 1e-6, ("backwards", frame, fraction, last)
    moved = moved or 0 < fraction < 1
    last = fraction
assert moved, "the body never stood between start and target"
final = lines[-1]
assert all(abs(g - e) <= 1e-4 for g, e in zip(final[1:4], c_target)) and final[6] == 0, ("not at the target", final)
PY
echo "PASS"
