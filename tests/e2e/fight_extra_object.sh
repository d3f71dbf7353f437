#!/usr/bin/env bash
# The boss's extra object in the game's fight scene through the fight harness (virtual time, mode 0, the tutorial
# done, the attack documents without groups) at 480x320@1: made by plan through the fight controller, it starts
# where its prefab stands in the shared file moved by the screen's offset and at most 60 up, keys its depth at its
# landing height less 70, and falls by half its gravity times the square of its fall time on each frame (each step
# longer than the last) until the first frame its height is below its landing height (190 to 219): there it stops,
# plays its landing clip and, once the clip has played, shows its rest sprite instead of the falling one. Two runs
# give the same log.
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

frames=120
made=20
extra="ExtraObject(Clone)"
{
    echo "at $made invoke Boss FightController CreateExtraObject"
    echo "at 2 invoke GameFlow GameFlowManager GetScreenOffset"
    for reading in "position $extra" "field $extra ExtraObject landed" "field $extra ExtraObject landingY" \
        "field $extra ExtraObject fallTime" "field $extra ExtraObject gravity" "field $extra DepthSortItem GetSortKey" \
        "renderer $extra/ExtraRest" "renderer $extra/ExtraFall" "sprite $extra/ExtraFall"; do
        echo "every $reading"
    done
} >"$work/plan.txt"
: >"$work/touches.txt"
for run in a b; do
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                            "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    quiet_attacks "$bundle/home_$run"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/touches.txt"
    no_exceptions "$run"
    grep "^FightProbe: " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/a.lines" "$work/b.lines" || { diff "$work/a.lines" "$work/b.lines" | head; fail "two runs differ"; }

python3 - "$work" "$names" "$made" "$extra" <<'PY' || fail "the extra object's fall is not the computed one"
import json, os, sys
import prefs_lib, probe_frames
from single_text import f32
work, names, made, extra = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
t = prefs_lib.registry(names)
dt = f32(0.0333333)
lines = open(f"{work}/a.lines").read().split("\n")
def at(reading):
    return probe_frames.frames_of(lines, reading)
def nums(text):
    return [f32(float(v)) for v in text.replace(",", " ").replace("(", " ").replace(")", " ").split()]

# The prefab's place in the shared file.
shared = json.load(open(os.path.join(names, "..", "..", "content", "shared", "sharedassets1.json")))["objects"]
go = next(o for o in shared if o["class"] == "GameObject" and o["fields"]["m_Name"] == "ExtraObject")
place = next(o for o in shared if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
home = place["fields"]["m_LocalPosition"]
offset = nums(at("invoke GameFlow GameFlowManager GetScreenOffset")[2])
positions = at(f"position {extra}")
assert positions[made - 1] == "missing" and positions[made] != "missing", (positions[made - 1], positions[made])
# Made and started in the frame of the plan: moved by the offset and at most 60 up, not yet falling.
x0, y0, _ = nums(positions[made])
assert x0 == f32(home["x"] + offset[0]), (x0, home, offset)
assert home["y"] <= y0 < home["y"] + 60, (y0, home)
assert f32(float(at(f"field {extra} ExtraObject fallTime")[made])) == 0
landing = int(at(f"field {extra} ExtraObject landingY")[made])
assert 190 <= landing <= 219, landing
assert f32(float(at(f"field {extra} DepthSortItem GetSortKey")[made])) == landing - 70
assert y0 > landing, (y0, landing)
gravity = f32(float(at(f"field {extra} ExtraObject gravity")[made]))
landed = at(f"field {extra} ExtraObject landed")
# The fall: the time grows by the frame, the step by half the gravity times its square, until below the landing.
y, time, last_step, f = y0, f32(0), f32(0), made
while y >= landing:
    assert landed[f] == "false", (f, landed[f])
    f += 1
    time = f32(time + dt)
    assert f32(float(at(f"field {extra} ExtraObject fallTime")[f])) == time, (f, time)
    step = f32(f32(f32(f32(-0.5) * gravity) * time) * time)
    assert abs(step) > abs(last_step), (f, step, last_step)
    y = f32(y + step)
    assert abs(nums(positions[f])[1] - y) < 1e-3, (f, positions[f], y)
    assert nums(positions[f])[0] == x0
    last_step = step
down = f
assert landed[down] == "true", (down, landed[down])
assert nums(positions[down - 1])[1] >= landing > nums(positions[down])[1]
# Landed it stays where it came to rest, playing its landing clip, then shows its rest.
assert all(positions[g] == positions[down] for g in range(down, max(positions) + 1)), "the landed object moved"
fall = at(f"sprite {extra}/ExtraFall")
assert fall[down].endswith("clip " + t["kExtraLandClip"]), fall[down]
rest, falling = at(f"renderer {extra}/ExtraRest"), at(f"renderer {extra}/ExtraFall")
assert all(rest[g] == "false" and falling[g] == "true" for g in range(made, down + 1)), "the rest showed early"
shown = next(g for g in range(down, max(rest) + 1) if rest[g] == "true")
# The clip's three frames at 10 a second.
assert shown - down <= int(f32(0.3) / dt) + 2, (down, shown)
assert all(rest[g] == "true" and falling[g] == "false" for g in range(shown, max(rest) + 1))
print("the extra object fell from", y0, "and landed on frame", down, "below", landing)
PY
echo PASS
