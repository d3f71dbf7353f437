#!/usr/bin/env bash
# Two bombs of the game's fight scene in the fight harness on virtual time: the plan takes each from its pool (after
# the scene's first frames, whose clock steps are not the frame clock's), puts it at (300, 200) or (450, 200), gives
# it a hit value and launches it. Frame by frame its positions are the flight the test computes from the logged
# initial horizontal speed (vertical 70, gravity 1000, steps scaled 1.1, the frame clock's step), with three bounces
# on its logged floor (each turning the vertical speed by -0.8), then it rests where it settled until its 3 s fuse
# runs out in the frame the test computes: in that frame it leaves the scene back into its pool (the pool's count of
# copies out one less, none once both are back) and an explosion is taken from the explosion pool; the player's
# health drops then, and only then, when its foot is strictly within 50 of the bomb, by the hit value times the
# fighter's factor. The thrown object from its pool follows the boss's anchor, opens from its wake-up time, and after
# the finish closes backwards, back in its pool in the frame its clip's close event is reached. A heavy drop rises,
# turns above 550, reappears above the player, hangs, falls with its shadow kept, lands, rests and strikes after its
# hold, back in its pool, the damage only within 40. The boss's periodic spawner at a period of 1e-6 s spawns one
# trap a frame, and NaN, 0, -1 and its Disable stop it, with no error. Two runs give the same log.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"

frames=240
# Two bombs: the pool's top copy from (300, 200) at frame 5 and the other from (450, 200) at frame 20, so their
# explosions come in different frames.
bombs=("BombWide(Clone)1 5 300" "BombWide(Clone)0 20 450")
{
    for entry in "${bombs[@]}"; do
        read -r bomb at x <<<"$entry"
        echo "at $at invoke GameFlow ObjectPool SpawnByName BombWide"
        echo "at $at move $bomb $x 200 0"
        echo "at $at read field $bomb BouncingBomb velocityX"
        echo "at $at read field $bomb BouncingBomb groundY"
        echo "at $at invoke $bomb BossUnit Launch"
        # Its hit value (the harness's fight has no phase table to give one).
        echo "at $at set $bomb SpawnValueCarrier floatValue 0.25"
        echo "every position $bomb"
    done
    echo "at 5 invoke Player PlayerFighter GetSpareFactorA"
    echo "every pool BombWide"
    echo "every pool ExplosionEffect"
    echo "every field Player PlayerFighter health"
    echo "at 5 invoke Player PlayerMover GetFootPosition"
    echo "at 230 invoke Player PlayerMover GetFootPosition"
} >"$work/plan.txt"
# The thrown object from its pool at frame 5 follows the boss's anchor, moved by the plan at frame 10; the finish at
# frame 30 plays its opening clip backwards from its end, and the clip's close event at its start puts it back in its
# pool in the frame the reversed play reaches it.
thrown="ThrownObject(Clone)0"
{
    echo "at 5 invoke GameFlow ObjectPool SpawnByName ThrownObject"
    echo "at 10 move ThrowAnchor 150 120 0"
    echo "at 30 invoke $thrown ThrownObject Finish"
    echo "every position $thrown"
    echo "every position ThrowAnchor"
    echo "every legacy $thrown"
    echo "every pool ThrownObject"
} >"$work/plan_w.txt"
# A heavy drop from its pool at (300, 200) at frame 5, launched, with its speed, hang, hold and hit value set by the
# plan (the harness's fight has no phase table): it rises, turns above 550, reappears 300 above its landing height
# (the player's height + 10) at the player's x, hangs, falls with its shadow on the landing height less 45, lands,
# rests and strikes after its hold. Once its landing height is taken the fighter steps 15 up, out of the depth its
# body meets the landed drop at (the keys' half width 12.5), still within the strike's 40.
drop="DropHeavy(Clone)3"
{
    echo "at 5 invoke GameFlow ObjectPool SpawnByName DropHeavy"
    echo "at 5 move $drop 300 200 0"
    echo "at 5 invoke $drop BossUnit Launch"
    echo "at 5 set $drop DropAttack verticalSpeed 240"
    echo "at 5 set $drop DropAttack dropDelay 0.25"
    echo "at 5 set $drop DropAttack holdTime 0.5"
    echo "at 5 set $drop SpawnValueCarrier floatValue 0.25"
    echo "at 5 read field $drop DropAttack targetY"
    echo "at 5 read position Player"
    echo "at 5 invoke Player PlayerFighter GetSpareFactorA"
    echo "at 20 move Player 120 127 0"
    echo "at 60 invoke Player PlayerMover GetFootPosition"
    echo "every position $drop"
    echo "every position $drop/DropShadow"
    echo "every renderer $drop/DropShadow"
    echo "every field $drop DropAttack landed"
    echo "every field $drop DropAttack holdTimer"
    echo "every field $drop DropAttack waiting"
    echo "every pool DropHeavy"
    echo "every field Player PlayerFighter health"
} >"$work/plan_d.txt"
# The boss's periodic spawner given bad periods by plan: 1e-6 s (at most one trap a frame), then NaN, 0 and -1 (each
# stopping it), then 1e-6 again; the run ends before the first trap's 2 s are out.
spawner="Boss PeriodicSpawner"
{
    echo "at 5 invoke $spawner SetPeriod 0.000001"
    echo "at 12 invoke $spawner SetPeriod NaN"
    echo "at 16 invoke $spawner SetPeriod 0"
    echo "at 20 invoke $spawner SetPeriod -1"
    echo "at 24 invoke $spawner SetPeriod 0.000001"
    echo "at 28 invoke $spawner Disable"
    echo "every pool GroundTrap"
    echo "every field $spawner period"
} >"$work/plan_s.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in one two; do
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/touches.txt"
    grep -v "^FightProbe: " "$work/$run.log" | grep -B2 -A6 "Exception" | head -30 | grep . &&
        fail "an exception in run $run"
done
write_fight_plan "$bundle/home_w" <"$work/plan_w.txt"
play "$bundle/home_w" "$work/w.log" 70 480x320@1 "$work/touches.txt"
write_fight_plan "$bundle/home_d" <"$work/plan_d.txt"
play "$bundle/home_d" "$work/d.log" 150 480x320@1 "$work/touches.txt"
write_fight_plan "$bundle/home_s" <"$work/plan_s.txt"
play "$bundle/home_s" "$work/s.log" 50 480x320@1 "$work/touches.txt"
for run in one two; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " "$work/$run.log" \
        >"$work/$run.compared"
done
cmp -s "$work/one.compared" "$work/two.compared" ||
    { diff "$work/one.compared" "$work/two.compared" | head -20; fail "two runs of one session differ"; }

python3 - "$work/one.log" "${bombs[@]}" <<'PY' || fail "the bombs' run is not the computed one"
import sys
from probe_frames import frames_of
from single_text import f32
log = sys.argv[1]
bombs = [(b, int(at), float(x)) for b, at, x in (e.split() for e in sys.argv[2:])]
lines = [l.rstrip("\n") for l in open(log)]
DT = f32(0.0333333)
pools = frames_of(lines, "pool BombWide")
explosions = frames_of(lines, "pool ExplosionEffect")
health = frames_of(lines, "field Player PlayerFighter health")
factor = f32(float(frames_of(lines, "invoke Player PlayerFighter GetSpareFactorA")[5].split()[-1]))
feet = [frames_of(lines, "invoke Player PlayerMover GetFootPosition")[f] for f in (5, 230)]
assert feet[0] == feet[1], feet
foot = [float(v) for v in feet[0].replace("(", " ").replace(")", " ").replace(",", " ").split()[-2:]]

def simulate(x0, vx, floor, first):
    """The bomb's position at each frame from FIRST on (its first moving frame), the frame it settles and the frame
    it explodes."""
    x, y, vy = f32(x0), f32(200), f32(70)
    bounces, settled, fuse, out = 0, None, f32(3.0), {}
    frame = first
    while True:
        if settled is None:
            vy = f32(vy + f32(-1000 * DT))
            x = f32(x + f32(f32(f32(1.1) * DT) * vx))
            y = f32(y + f32(f32(f32(1.1) * DT) * vy))
            if y < floor:
                y = floor
                vy = f32(-0.8 * vy)
                bounces += 1
                if bounces == 3:
                    settled = frame
        else:
            fuse = f32(fuse - DT)
            if fuse < 0:
                return out, settled, frame
        out[frame] = (x, y)
        frame += 1

exploded_frames = []
for bomb, at, x0 in bombs:
    vx = f32(float(frames_of(lines, f"field {bomb} BouncingBomb velocityX")[at]))
    floor = f32(float(frames_of(lines, f"field {bomb} BouncingBomb groundY")[at]))
    assert -120 <= vx <= -45, (bomb, vx)
    positions = frames_of(lines, f"position {bomb}")

    def matches(first):
        out, settled, exploded = simulate(x0, vx, floor, first)
        for frame, (x, y) in out.items():
            got = positions.get(frame, "missing").split()
            if len(got) != 3 or abs(float(got[0]) - x) > 1e-2 or abs(float(got[1]) - y) > 1e-2:
                return None
        return out, settled, exploded

    # The probe's launch comes in its own update, before or after the bomb's of that frame.
    found = [r for r in (matches(at), matches(at + 1)) if r is not None]
    assert len(found) == 1, (bomb, [(f, positions.get(f)) for f in range(at, at + 10)])
    out, settled, exploded = found[0]
    exploded_frames.append(exploded)
    # Out of the scene from the explosion's frame on, back in its pool; an explosion taken then.
    assert positions[exploded] == "missing", (bomb, exploded, positions[exploded])
    out_before = int(pools[exploded - 1].split()[-1])
    assert int(pools[exploded].split()[-1]) == out_before - 1, (bomb, pools[exploded - 1], pools[exploded])
    assert int(explosions[exploded].split()[-1]) == int(explosions[exploded - 1].split()[-1]) + 1, bomb
    # The damage only strictly within 50 of the player's foot (the player stands still).
    sx, sy = out[exploded - 1]
    near = ((foot[0] - sx) ** 2 + (foot[1] - sy) ** 2) ** 0.5 < 50
    before = f32(float(health[exploded - 1]))
    expected = f32(before - f32(f32(0.25) * factor)) if near else before
    assert abs(float(health[exploded]) - expected) < 1e-6, (bomb, foot, sx, sy, health[exploded - 1], health[exploded])
    print("%s: settled at frame %d, exploded at frame %d, %s" % (bomb, settled, exploded, "near" if near else "far"))
assert len(set(exploded_frames)) == 2, exploded_frames
assert pools[max(exploded_frames)] == "held 2 spawned 0", pools[max(exploded_frames)]
# No other frame changes the player's health.
changes = [f for f in sorted(health) if f - 1 in health and health[f] != health[f - 1]]
assert set(changes) <= set(exploded_frames), changes
PY
python3 - "$work/w.log" "$thrown" <<'PY' || fail "the thrown object's run is not the computed one"
import sys
from probe_frames import frames_of
from single_text import f32
log, thrown = sys.argv[1:3]
lines = [l.rstrip("\n") for l in open(log)]
DT = f32(0.0333333)
LENGTH = f32(0.6)
at = frames_of(lines, f"position {thrown}")
anchor = frames_of(lines, "position ThrowAnchor")
legacy = frames_of(lines, f"legacy {thrown}")
pool = frames_of(lines, "pool ThrownObject")
assert pool[4] == "held 1 spawned 0" and pool[5] == "held 0 spawned 1", (pool[4], pool[5])
# Spawned in the probe's update of frame 5: the opening clip from its wake-up time 0, a frame's step at a time.
t = f32(0)
for frame in range(5, 20):
    kind, name, _, value = legacy[frame].split()
    assert (kind, name) == ("clip", "ThrownOpen") and abs(float(value) - t) < 1e-6, (frame, legacy[frame], t)
    t = f32(t + DT)
# The finish at frame 30 (in the probe's update, after the clip's step of that frame): backwards from its length
# until the step that passes its start, whose event puts the object back.
assert legacy[30] == "clip ThrownOpen time 0.6", legacy[30]
t, frame = LENGTH, 30
while True:
    frame += 1
    t = f32(t - DT)
    if t <= 0:
        break
    value = float(legacy[frame].split()[-1])
    assert abs(value - t) < 1e-6, (frame, legacy[frame], t)
closed = frame
assert at[closed] == "missing" and pool[closed] == "held 1 spawned 0", (closed, at[closed], pool[closed])
assert pool[closed - 1] == "held 0 spawned 1", pool[closed - 1]
# In every frame it is in play after its first update, at the anchor's x and y (the anchor moved at frame 10).
for frame in range(6, closed):
    assert at[frame].split()[:2] == anchor[frame].split()[:2], (frame, at[frame], anchor[frame])
assert anchor[10].split()[:2] == ["150", "120"]
print("closed at frame %d" % closed)
PY
python3 - "$work/d.log" "$drop" <<'PY' || fail "the drop's run is not the computed one"
import math, sys
from probe_frames import frames_of
from single_text import f32
log, drop = sys.argv[1:3]
lines = [l.rstrip("\n") for l in open(log)]
DT = f32(0.0333333)
def vec(text):
    return [float(v) for v in text.split()]
player = vec(frames_of(lines, "position Player")[5])
target = f32(float(frames_of(lines, f"field {drop} DropAttack targetY")[5]))
assert target == f32(player[1] + 10), (target, player)
at = frames_of(lines, f"position {drop}")
shadow = frames_of(lines, f"position {drop}/DropShadow")
shown = frames_of(lines, f"renderer {drop}/DropShadow")
landed = frames_of(lines, f"field {drop} DropAttack landed")
hold = frames_of(lines, f"field {drop} DropAttack holdTimer")
pool = frames_of(lines, "pool DropHeavy")
health = frames_of(lines, "field Player PlayerFighter health")
step = f32(f32(240) * DT)

def flight(first):
    """Each frame's expected position from FIRST (the first frame it moves) to its landing: the rise, the turn above
    550 with the teleport, the hang of 0.25 s (no step, also in the frame it ends), the fall, the landing."""
    x, y, v, delay, waiting, turned, out = f32(300), f32(200), step, f32(0.25), False, None, {}
    frame = first
    while True:
        if waiting:
            delay = f32(delay - DT)
            if delay < 0:
                waiting = False
        else:
            y = f32(y + v)
        if turned is None and y > 550:
            turned, v, waiting, x, y = frame, -v, True, f32(player[0]), f32(target + 300)
        if y < target and v < 0:
            out[frame] = (x, target)
            return out, turned, frame
        out[frame] = (x, y)
        frame += 1

def matches(first):
    out, turned, land = flight(first)
    for frame, (x, y) in out.items():
        got = vec(at[frame]) if at.get(frame, "missing") != "missing" else None
        if got is None or abs(got[0] - x) > 1e-2 or abs(got[1] - y) > 1e-2:
            return None
    return out, turned, land

found = [r for r in (matches(5), matches(6)) if r is not None]
assert len(found) == 1, [(f, at.get(f)) for f in range(5, 12)]
out, turned, land = found[0]
# From the turn to the landing the shadow lies on the landing height less 45, 4 left of the unit, shown.
for frame in range(turned, land):
    sx, sy, _ = vec(shadow[frame])
    assert abs(sx - (player[0] - 4)) < 1e-3 and abs(sy - (target - 45)) < 1e-3 and shown[frame] == "true", \
        (frame, shadow[frame], shown[frame])
assert landed[land] == "true" and landed[land - 1] == "false" and shown[land] == "false", land
# The hold: set at the landing, set again when the landing clip ends, then a frame's step at a time until it would
# drop below 0, when the unit goes back to its pool.
assert float(hold[land]) == 0.5, hold[land]
rest = next(f for f in range(land + 1, land + 12) if float(hold[f]) == 0.5)
t, frame = f32(0.5), rest
while True:
    frame += 1
    t = f32(t - DT)
    if t < 0:
        break
    assert abs(float(hold[frame]) - t) < 1e-6, (frame, hold[frame], t)
gone = frame
assert at[gone] == "missing" and pool[gone] == "held 4 spawned 0" and pool[gone - 1] == "held 3 spawned 1", \
    (gone, at[gone], pool[gone], pool[gone - 1])
# The strike: the player's foot against (x, the fixed key of the landing height less 50), strictly within 40.
foot = vec(frames_of(lines, "invoke Player PlayerMover GetFootPosition")[60])
key = math.trunc(target - 50)
near = math.hypot(foot[0] - player[0], foot[1] - key) < 40
assert near, (foot, key)
factor = f32(float(frames_of(lines, "invoke Player PlayerFighter GetSpareFactorA")[5]))
before = f32(float(health[gone - 1]))
expected = f32(before - f32(f32(0.25) * factor)) if near else before
assert abs(float(health[gone]) - expected) < 1e-6, (foot, key, health[gone - 1], health[gone])
assert all(health[f] == health[5] for f in range(5, gone)), "no damage before the strike"
print("turned at %d, landed at %d, rested at %d, struck at %d (%s)" % (turned, land, rest, gone, "near" if near else "far"))
PY
python3 - "$work/s.log" "$work/plan_s.txt" <<'PY' || fail "the spawner's run is not the computed one"
import sys
from probe_frames import frames_of
log, plan = sys.argv[1:3]
lines = [l.rstrip("\n") for l in open(log)]
pool = frames_of(lines, "pool GroundTrap")
# The plan's calls by frame. A frame's call comes before the spawner's update of that frame, which runs only when
# the spawner was enabled at the frame's start and still is (the scene's spawner starts enabled, period 0).
calls = {}
for line in open(plan):
    words = line.split()
    if words[0] == "at" and words[2] == "invoke":
        calls[int(words[1])] = words[5:]
enabled, period = True, 0.0
for frame in range(5, 50):
    was = enabled
    call = calls.get(frame)
    if call is not None:
        if call[0] == "SetPeriod":
            period = float(call[1])
            enabled = period > 0
        else:
            enabled = False
    # One spawn a frame at most however short the period: the frame's time passes it once.
    spawns = was and enabled and period > 0
    spawned = int(pool[frame].split()[-1]) - int(pool[frame - 1].split()[-1])
    assert spawned == (1 if spawns else 0), (frame, call, pool[frame - 1], pool[frame])
print("spawned %s traps" % pool[49].split()[-1])
PY
echo PASS
