#!/usr/bin/env bash
# Pausing, resuming and stopping every tween inside tavix-player on a fixed frame clock: E2E.TweenControlProbe seeds
# the shared generator and, from its Start, launches a delayed linear move, a shake and a punch of position on three
# objects of the level (tests/fixtures/tween_control); it calls PauseAll after the updates of one frame, ResumeAll
# after those of a later one, and StopAll once the move has completed, logging after each frame's updates the three
# positions, each object's Count, CountAll and the tween components left. Every logged value is recomputed here from
# the description: the generator's sequence from the seed (fifteen draws for each launch's id, then three per shake
# step), the shrinking shake bound, the punch curve, the move's delay (what the pause leaves of it is waited after
# the resume) and the linear easing, all in single precision; nothing moves while paused, the registry is empty
# from the stop on and no tween component is left after that frame. In its first frames the probe also follows an
# audio source's volume and pitch, a kinematic rigid body's position and the colour of a light and its lit child
# (the follower reaches the subtree): each call closes the part of the
# difference the damped approach gives for the frame's delta time, the body keeps its pose in the frame of the call
# and stands on the new point in the next frame, carried by the physics step.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 70 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"

python3 - "$output" "${TAVIX_E2E_MAIN_DATA:-$(dirname "$0")/../fixtures/tween_control/mainData.json}" <<'PY' \
    || fail "a logged value differs from its formula"
import json, math, re, struct, sys

log, description = sys.argv[1], sys.argv[2]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]
def vec(v): return [f32(v[k]) for k in "xyz"]
probe = objects["probe"]["fields"]
start = {name: vec(objects[name + "T"]["fields"]["m_LocalPosition"]) for name in ("mover", "shaker", "puncher")}
move_to, move_d, move_delay = vec(probe["m_MoveTarget"]), f32(probe["m_MoveDuration"]), f32(probe["m_MoveDelay"])
shake_a, shake_d = vec(probe["m_ShakeAmount"]), f32(probe["m_ShakeDuration"])
punch_a, punch_d = vec(probe["m_PunchAmount"]), f32(probe["m_PunchDuration"])
pause_at, resume_at = probe["m_PauseFrame"], probe["m_ResumeFrame"]

class Generator:
    # xorshift over four words, seeded by the multiplier chain; unit floats from the low 23 bits.
    def __init__(self, seed):
        m = 0xFFFFFFFF
        self.s = [seed & m]
        for _ in range(3):
            self.s.append((self.s[-1] * 1812433253 + 1) & m)
    def word(self):
        x, y, z, w = self.s
        t = (x ^ (x << 11)) & 0xFFFFFFFF
        w2 = (w ^ (w >> 19) ^ t ^ (t >> 8)) & 0xFFFFFFFF
        self.s = [y, z, w, w2]
        return w2
    def range(self, lo, hi):
        f = f32(f32(self.word() & 0x7FFFFF) * f32(float.fromhex("0x1.000002p-23")))
        return f32(f32(f * lo) + f32(f32(1 - f) * hi))

gen = Generator(probe["m_Seed"])
for _ in range(3 * 15):  # the three tween ids
    gen.word()

def punch(a, v):
    if v == 0 or v == 1:
        return 0.0
    e = f32(2.0 ** f32(v * -10))
    angle = f32(f32(f32(v) * f32(6.2831855)) / f32(0.3))
    return f32(f32(e * a) * f32(math.sin(angle)))

number = r"(-?[0-9.E+-]+)"
point = rf"\({number}, {number}, {number}\)"
rows = re.findall(rf"^TweenControl: frame {number} time {number} dt {number} mover {point} shaker {point} puncher "
                  rf"{point} counts {number} {number} {number} all {number} components {number}( stopped)?$", log, re.M)
assert len(rows) >= 60, len(rows)
frames = []
for r in rows:
    v = [float(x) for x in r[:-1]]
    frames.append(dict(frame=int(v[0]), time=v[1], dt=v[2], mover=v[3:6], shaker=v[6:9], puncher=v[9:12],
                       counts=v[12:15], all=v[15], components=v[16], stopped=bool(r[-1])))
assert [f["frame"] for f in frames] == list(range(1, len(frames) + 1))

# The three components begin in the same frame: the first in which the shake has moved its object.
first = next(f["frame"] for f in frames if f["shaker"] != start["shaker"])
assert first in (1, 2), first
bad = []
def expect(frame, what, got, want, tolerance=1e-5):
    if any(abs(g - w) > tolerance for g, w in zip(got, want)):
        bad.append((frame, what, got, want))

mover = dict(state="waiting", wait_from=None, wait=move_delay, elapsed=0.0, pos=list(start["mover"]), left=1)
shake = dict(elapsed=0.0, pos=list(start["shaker"]), left=1)
punched = dict(elapsed=0.0, applied=[0.0, 0.0, 0.0], pos=list(start["puncher"]), left=1)
paused, stopped_at = False, None
for f in frames:
    n, dt, time = f["frame"], f32(f["dt"]), f32(f["time"])
    stepping = n >= first and not paused and stopped_at is None
    if n == first:
        mover["wait_from"] = time
    # The move: a delay wait, then linear steps; the frame that reaches the end lands on it and goes.
    if stepping and mover["state"] == "running":
        progress = f32(mover["elapsed"] / move_d)
        if progress >= 1:
            mover.update(pos=list(move_to), state="done", left=0)
        else:
            t = min(max(progress, 0.0), 1.0)
            mover["pos"] = [f32(f32(f32(e - s) * t) + s) for s, e in zip(start["mover"], move_to)]
            mover["elapsed"] = f32(mover["elapsed"] + dt)
    elif stepping and mover["state"] == "waiting" and n > first and time >= f32(mover["wait_from"] + mover["wait"]):
        mover["state"] = "running"  # the wait resumes after this frame's updates; the first step is the next frame's
    # The shake: the rest point plus three fresh draws in the bound 1 - progress.
    if stepping and shake["left"]:
        progress = f32(shake["elapsed"] / shake_d)
        assert progress < 1, "the shake ended before the stop"
        d = f32(1 - progress)
        offset = [gen.range(-f32(d * a), f32(d * a)) for a in shake_a]
        shake["pos"] = [f32(s + o) for s, o in zip(start["shaker"], offset)]
        shake["elapsed"] = f32(shake["elapsed"] + dt)
    # The punch: steps of the decay curve's change.
    if stepping and punched["left"]:
        progress = f32(punched["elapsed"] / punch_d)
        assert progress < 1, "the punch ended before the stop"
        offset = [punch(a, progress) if a > 0 else (-punch(-a, progress) if a < 0 else 0.0) for a in punch_a]
        punched["pos"] = [f32(p + f32(o - q)) for p, o, q in zip(punched["pos"], offset, punched["applied"])]
        punched["applied"] = offset
        punched["elapsed"] = f32(punched["elapsed"] + dt)
    # The probe's own calls after the updates.
    if n == pause_at:
        paused = True
        if mover["state"] == "waiting":
            mover["wait"] = f32(mover["wait"] - f32(time - mover["wait_from"]))
            assert mover["wait"] > 0
    if n == resume_at:
        paused = False
        if mover["state"] == "waiting":
            mover["wait_from"] = time
    counts, everything, components = [mover["left"], shake["left"], punched["left"]], 3, 3
    if stopped_at is not None:
        counts, everything, components = [0, 0, 0], 0, 0
    elif n > resume_at and mover["left"] == 0:
        stopped_at = n
        # Stopped in this frame: still attached until its end, while their tables have gone.
        counts, everything, components = [0, 1, 1], 0, 2
    elif mover["left"] == 0:
        everything, components = 2, 2
    expect(n, "mover", f["mover"], mover["pos"])
    expect(n, "shaker", f["shaker"], shake["pos"])
    expect(n, "puncher", f["puncher"], punched["pos"], 1e-4)
    if f["counts"] != counts or f["all"] != everything or f["components"] != components:
        bad.append((n, "counts", f["counts"], f["all"], f["components"], counts, everything, components))
    if f["stopped"] != (stopped_at == n):
        bad.append((n, "stop frame", f["stopped"], stopped_at))
    if pause_at < n <= resume_at:
        before = frames[pause_at - 1]
        if any(f[k] != before[k] for k in ("mover", "shaker", "puncher")):
            bad.append((n, "moved while paused"))
assert stopped_at is not None, "the move never completed"
assert stopped_at + 5 <= frames[-1]["frame"], "too few frames after the stop"
assert frames[stopped_at - 1]["mover"] == move_to, "the move did not land exactly"
assert not bad, bad[:8]

# The followers: one step from rest, x = 2 dt / s, kept (1 + x) / (1 + x + 0.48 x^2 + 0.235 x^3).
smooth = f32(probe["m_FollowTime"]) * 0.05
def approach(current, target, dt):
    x = 2 * dt / max(smooth, 0.0001)
    return target + (current - target) * (1 + x) / (1 + x + 0.48 * x * x + 0.235 * x ** 3)
before = re.findall(rf"^TweenFollow: frame {number} dt {number} volume {number} pitch {number} body {point}$", log, re.M)
after = re.findall(rf"^TweenFollow: frame {number} after volume {number} pitch {number} body {point}$", log, re.M)
assert len(before) == len(after) == probe["m_FollowFrames"], (len(before), len(after))
speaker = objects["speakerA"]["fields"]
volume, pitch = f32(speaker["m_Volume"]), 1.0
body = vec(objects["bodyT"]["fields"]["m_LocalPosition"])
goal = vec(probe["m_BodyTarget"])
wrong = []
for b, a in zip(before, after):
    b, a = [float(v) for v in b], [float(v) for v in a]
    n, dt = int(b[0]), b[1]
    if abs(b[2] - volume) > 1e-4 or abs(b[3] - pitch) > 1e-4 or any(abs(g - e) > 1e-4 for g, e in zip(b[4:7], body)):
        wrong.append((n, "before", b, volume, pitch, body))
    volume = approach(volume, f32(probe["m_Volume"]), dt)
    pitch = approach(pitch, f32(probe["m_Pitch"]), dt)
    if abs(a[1] - volume) > 1e-4 or abs(a[2] - pitch) > 1e-4:
        wrong.append((n, "after", a[1:3], volume, pitch))
    if a[3:6] != b[4:7]:
        wrong.append((n, "the body moved in the frame of the call", a[3:6], b[4:7]))
    body = [approach(p, t, dt) for p, t in zip(body, goal)]
lamps = re.findall(rf"^TweenFollow: frame {number} lamp \({number}, {number}, {number}, {number}\) bulb "
                   rf"\({number}, {number}, {number}, {number}\)$", log, re.M)
assert len(lamps) == probe["m_FollowFrames"], len(lamps)
lamp = [f32(objects["lampL"]["fields"]["m_Color"][k]) for k in "rgba"]
bulb = [f32(objects["bulbL"]["fields"]["m_Color"][k]) for k in "rgba"]
to = [f32(probe["m_LampColor"][k]) for k in "rgba"]
for row, b in zip(lamps, before):
    got = [float(v) for v in row]
    if any(abs(g - e) > 1e-4 for g, e in zip(got[1:5], lamp)) or any(abs(g - e) > 1e-4 for g, e in zip(got[5:9], bulb)):
        wrong.append((int(got[0]), "colours", got[1:], lamp, bulb))
    dt = float(b[1])
    lamp = [approach(c, t, dt) for c, t in zip(lamp, to)]
    bulb = [approach(c, t, dt) for c, t in zip(bulb, to)]
assert not wrong, wrong[:6]
PY
echo "PASS"
