#!/usr/bin/env bash
# Curves bound and sampled inside tavix-player, on a level built by tavix-data: the game object "Posed" plays,
# automatically and clamped forever, the clip "Reach" whose curves move and turn its child "Arm" and drive its
# E2E.PoseProbe's m_Level. The probe logs the game time when it wakes (the clip starts then) and, at every
# LateUpdate (after the animation's step), the time, the child's local position and rotation and the field. The
# test evaluates each curve of the description at the state's time (frame time minus wake time, held at the
# first and last key) with the cubic Hermite formula, normalises the rotation, and finds every logged value within
# 1e-5.
set -uo pipefail
player="$1"
data="$2"
tool="$3"
description="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 20
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "Runtime/Animation/" <<<"$output" && fail "an error line from the animation"

python3 - "$output" "$description" <<'PY' || fail "the animated values are not the curves' values"
import json, math, sys
clip = [o for o in json.load(open(sys.argv[2]))["objects"] if o["class"] == "AnimationClip"][0]["fields"]

def hermite(keys, t, component):
    def get(v):
        return v[component] if isinstance(v, dict) else v
    if t <= keys[0]["time"]:
        return get(keys[0]["value"])
    if t >= keys[-1]["time"]:
        return get(keys[-1]["value"])
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            dt = b["time"] - a["time"]
            s = (t - a["time"]) / dt
            h00 = 2 * s**3 - 3 * s**2 + 1
            h10 = s**3 - 2 * s**2 + s
            h01 = -2 * s**3 + 3 * s**2
            h11 = s**3 - s**2
            return (h00 * get(a["value"]) + h10 * dt * get(a["outSlope"]) + h01 * get(b["value"])
                    + h11 * dt * get(b["inSlope"]))
    raise AssertionError(t)

position = clip["m_PositionCurves"][0]["curve"]["m_Curve"]
rotation = clip["m_RotationCurves"][0]["curve"]["m_Curve"]
level = clip["m_FloatCurves"][0]["curve"]["m_Curve"]

lines = [l for l in sys.argv[1].splitlines() if l.startswith("PoseProbe ")]
awake = [l for l in lines if l.startswith("PoseProbe Awake ")]
assert len(awake) == 1, awake
start = float(awake[0].split()[2])
frames = [l.split() for l in lines if not l.startswith("PoseProbe Awake ")]
assert len(frames) >= 18, "only %d frame lines" % len(frames)
assert float(frames[-1][1]) - start > 2.0, "the clip's end was not passed"
worst = 0.0
for f in frames:
    now = float(f[1])
    t = now - start
    logged_pos = [float(x) for x in f[3:6]]
    logged_rot = [float(x) for x in f[7:11]]
    logged_level = float(f[12])
    pos = [hermite(position, t, c) for c in "xyz"]
    rot = [hermite(rotation, t, c) for c in "xyzw"]
    length = math.sqrt(sum(c * c for c in rot))
    rot = [c / length for c in rot]
    expected = pos + rot + [hermite(level, t, None)]
    got = logged_pos + logged_rot + [logged_level]
    for e, g in zip(expected, got):
        if abs(e - g) > 1e-5:
            print("at t=%.6f: logged %r, expected %r" % (t, got, expected))
            sys.exit(1)
# The curves really moved the child between frames.
assert len({tuple(f[3:6]) for f in frames}) > 10
PY
echo "PASS"
