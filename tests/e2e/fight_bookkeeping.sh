#!/usr/bin/env bash
# The game flow's bookkeeping in the game's fight scene, through the fight harness on virtual time; the plan calls
# the manager's operations through the probe and reads its getters.
#
# Run N (a normal fight, 480x320@1): the patterns prepared (the boss's script has none yet, so the step lists stay
# empty) and advanced from index 2 past the last, which never leaves the index below 0; a step completed without a
# hit (the untouched badge shown with its clip, its sound started, one step done) and one after MarkStepTouched
# (two steps, the flag re-armed); the multiplier raised past 99 stops there; two pickups collected; two tagged
# units spawned from their pool and cleared, each leaving a clear effect from its pool; the score the flow reads
# equals the level's multiplier times the scoring ticks and the HUD's score digits show it; the best steps reach the
# stored preference file. Run Z (568x320@2, screen class 3): the screen offset is class 3's, both zones' boxes are
# 20 wider than the description's, their anchors 35 further right; twenty spawn points in zone A, then in zone B
# after the second layout, lie in the ranges the zones' position and height give; the first layout makes zone A
# active again. Run M (against the harness's recorded opponent): with no patterns in the boss's script a completed
# step is the step list's index error, reported by the probe, and the frames go on. Two runs of N give the same log.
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

frames=60
{
    echo "at 2 read field GameFlow GameFlowManager multiplier"
    echo "at 3 invoke GameFlow GameFlowManager PreparePatterns"
    echo "at 3 invoke GameFlow GameFlowManager SetPatternIndex 2"
    echo "at 3 invoke GameFlow GameFlowManager AdvancePattern"
    echo "at 3 read field GameFlow GameFlowManager patternIndex"
    echo "every sounds"
    echo "at 4 read renderer UntouchedBadge"
    echo "at 5 invoke GameFlow GameFlowManager OnStepCompleted"
    echo "at 5 read field GameFlow GameFlowManager stepsDone"
    echo "at 5 read renderer UntouchedBadge"
    echo "at 5 read legacy UntouchedBadge"
    echo "at 6 invoke GameFlow GameFlowManager MarkStepTouched"
    echo "at 6 read field GameFlow GameFlowManager untouchedStep"
    echo "at 7 invoke GameFlow GameFlowManager OnStepCompleted"
    echo "at 7 read field GameFlow GameFlowManager stepsDone"
    echo "at 7 read field GameFlow GameFlowManager untouchedStep"
    echo "at 8 invoke GameFlow GameFlowManager AddMultiplier 120"
    echo "at 8 read field GameFlow GameFlowManager multiplier"
    echo "at 9 invoke GameFlow GameFlowManager AddCollected"
    echo "at 9 invoke GameFlow GameFlowManager AddCollected"
    echo "at 9 read field GameFlow GameFlowManager GetCollected"
    echo "at 10 read pool FootMelee"
    echo "at 10 read pool ClearEffect"
    echo "at 11 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 11 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 11 read tag BossUnit"
    echo "at 11 read pool FootMelee"
    echo "at 12 invoke GameFlow GameFlowManager ClearUnits"
    echo "at 13 read tag BossUnit"
    echo "at 13 read pool FootMelee"
    echo "at 13 read pool ClearEffect"
    # The score before and after the multiplier's change, with the score's seven digits.
    for frame in 7 8 30; do
        echo "at $frame read field GameFlow GameFlowManager score"
        for place in 0 1 2 3 4 5 6; do
            echo "at $frame read sprite ScoreCounterDigit$place"
        done
    done
} >"$work/plan_n.txt"

{
    echo "at 2 invoke GameFlow GameFlowManager GetScreenOffset"
    for zone in SpawnZoneA SpawnZoneB; do
        echo "at 2 read collider $zone"
        echo "at 2 read position $zone"
        echo "at 2 read field $zone sp2dCameraAnchor offset"
    done
    echo "at 2 read field Layout SpawnZoneSelector activeZone"
    for i in $(seq 20); do
        echo "at 3 invoke Layout SpawnZoneSelector RandomSpawnPoint"
    done
    echo "at 4 invoke GameFlow GameFlowManager SelectLayoutSecond"
    echo "at 4 read field Layout SpawnZoneSelector activeZone"
    for i in $(seq 20); do
        echo "at 5 invoke Layout SpawnZoneSelector RandomSpawnPoint"
    done
    echo "at 6 invoke GameFlow GameFlowManager SelectLayoutFirst"
    echo "at 6 read field Layout SpawnZoneSelector activeZone"
} >"$work/plan_z.txt"

{
    echo "at 2 read field GameFlow GameFlowManager mode"
    echo "at 3 invoke GameFlow GameFlowManager PreparePatterns"
    echo "at 4 invoke GameFlow GameFlowManager OnStepCompleted"
    echo "at 10 read field GameFlow GameFlowManager stepsDone"
} >"$work/plan_m.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in n nagain z; do
    plan="${run:0:1}"
    screen=480x320@1
    [ "$plan" = z ] && screen=568x320@2
    write_fight_plan "$bundle/home_$run" <"$work/plan_$plan.txt"
    play "$bundle/home_$run" "$work/$run.log" "$frames" "$screen" "$work/touches.txt"
    grep -q "Exception" <<<"$output" && { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $run"; }
done
normal_bundle="$bundle"
harness_bundle m '{"m_Mode": 1, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
write_fight_plan "$bundle/home_m" <"$work/plan_m.txt"
# The recorded opponent's fight: the step past the lists raises there (the probe reports it); no other exception.
export HOME="$bundle/home_m"
run_bundle "$bundle" 120 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 --frames "$frames" \
    --touch-script "$work/touches.txt" >"$work/m.log"
expect_status "$status" 0 "tavix-player"
grep -A1 "^NullReferenceException: \|Exception: " "$work/m.log" | grep -v "^--$" &&
    fail "an exception in the recorded opponent's run"

# The engine's unload statistics are timed on the host's clock and the analytics' session line numbers the session
# once a process: every other line must be the same.
for run in n nagain; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " "$work/$run.log" \
        >"$work/$run.compared"
done
cmp -s "$work/n.compared" "$work/nagain.compared" ||
    { diff "$work/n.compared" "$work/nagain.compared" | head -20; fail "two runs of one session differ"; }

python3 - "$work" "$names" "$scene" "$(app_home "$normal_bundle/home_n")/Library/Preferences/tavix-player.plist" <<'PY' ||
import json, plistlib, re, sys
import prefs_lib
work, names, scene_path, plist = sys.argv[1:5]
t = prefs_lib.registry(names)
failures = []

def lines(run):
    return [l.rstrip("\n") for l in open(f"{work}/{run}.log") if l.startswith("FightProbe: frame ")]

def readings(run, frame, reading):
    prefix = f"FightProbe: frame {frame} {reading}: "
    return [l[len(prefix):] for l in lines(run) if l.startswith(prefix)]

def one(run, frame, reading):
    found = readings(run, frame, reading)
    if len(found) != 1:
        failures.append(f"run {run}: {len(found)} lines for frame {frame} {reading}")
        return ""
    return found[0]

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

flow = "field GameFlow GameFlowManager"
# Run N. The level's multiplier at the start, the patterns' index after the advance from 2 past the last of none.
start_multiplier = int(one("n", 2, f"{flow} multiplier"))
expect("the level's multiplier", start_multiplier >= 1, True)
expect("prepared", one("n", 3, "invoke GameFlow GameFlowManager PreparePatterns"), "done")
expect("the advance's answer", one("n", 3, "invoke GameFlow GameFlowManager AdvancePattern"), "true")
expect("the pattern index never below 0", one("n", 3, f"{flow} patternIndex"), "0")
expect("the badge before a step", one("n", 4, "renderer UntouchedBadge"), "false")
expect("steps after one untouched step", one("n", 5, f"{flow} stepsDone"), "1")
expect("the badge shown", one("n", 5, "renderer UntouchedBadge"), "true")
expect("the badge's clip", one("n", 5, "legacy UntouchedBadge").split(" time ")[0], "clip BadgeIn")
expect("the untouched sound", t["kUntouchedSound"] in one("n", 5, "sounds"), True)
expect("the flag cleared", one("n", 6, f"{flow} untouchedStep"), "false")
expect("the flag re-armed by the step", one("n", 7, f"{flow} untouchedStep"), "true")
expect("steps after the touched step", one("n", 7, f"{flow} stepsDone"), "2")
expect("no sound of the touched step", t["kUntouchedSound"] in one("n", 7, "sounds"), False)
expect("the multiplier's cap", one("n", 8, f"{flow} multiplier"), "99")
expect("collected", one("n", 9, f"{flow} GetCollected"), "2")

def pool(run, frame, name):
    m = re.match(r"held (\d+) spawned (\d+)$", one(run, frame, f"pool {name}"))
    return (int(m.group(1)), int(m.group(2))) if m else (None, None)

units_held, units_spawned = pool("n", 10, "FootMelee")
effects_held, effects_spawned = pool("n", 10, "ClearEffect")
expect("units spawned", pool("n", 11, "FootMelee"), (units_held - 2, units_spawned + 2))
expect("tagged units", one("n", 11, "tag BossUnit").split(" ")[0], "2")
expect("units cleared", one("n", 12, "invoke GameFlow GameFlowManager ClearUnits"), "2")
expect("no tagged unit left", one("n", 13, "tag BossUnit"), "0")
expect("units back in their pool", pool("n", 13, "FootMelee"), (units_held, units_spawned))
expect("a clear effect a unit", pool("n", 13, "ClearEffect"), (effects_held - 2, effects_spawned + 2))

# The score: one point a tick times the multiplier, the level's until frame 8, 99 after it; the HUD's digits show its
# lowest seven, the first digit the highest.
for frame in (7, 8, 30):
    score = int(one("n", frame, f"{flow} score"))
    digits = "".join(re.search(r"sprite digit_(\d)", one("n", frame, f"sprite ScoreCounterDigit{p}")).group(1)
                     for p in range(7))
    expect(f"the score's digits at {frame}", digits, "%07d" % (score % 10**7))
score7, score8, score30 = (int(one("n", frame, f"{flow} score")) for frame in (7, 8, 30))
expect("points at the level's multiplier", score7 % start_multiplier, 0)
expect("points at 99", ((score30 - score8) % 99, score30 > score8), (0, True))

# The best steps in the stored preference file.
stored = plistlib.load(open(plist, "rb"))["prefs.Config"]
best = re.search('"%s":"?(-?\\d+)' % re.escape(t["kPrefBestSteps"]), stored)
expect("the stored best steps", best.group(1) if best else stored, "2")

# Run Z: class 3 widens both zones by 20 and moves their anchors by 35.
expect("class 3's offset", one("z", 2, "invoke GameFlow GameFlowManager GetScreenOffset"), "55 0 0")
scene = json.load(open(scene_path))
by_id = {o["id"]: o for o in scene["objects"]}
def described(name):
    go = next(o for o in scene["objects"] if o["class"] == "GameObject" and o["fields"].get("m_Name") == name)
    comps = [by_id[c["component"][1:]] for c in go["fields"]["m_Component"]]
    box = next(c for c in comps if c["class"] == "BoxCollider")["fields"]["m_Size"]
    anchor = next(c for c in comps if c["class"] == "MonoBehaviour" and "offset" in c["fields"])["fields"]["offset"]
    return box, anchor
zones = {}
for zone in ("SpawnZoneA", "SpawnZoneB"):
    box, anchor = described(zone)
    m = re.match(r"enabled true centre \S+ \S+ \S+ size (\S+) (\S+) \S+$", one("z", 2, f"collider {zone}"))
    expect(f"{zone}'s width", float(m.group(1)), box["x"] + 20)
    expect(f"{zone}'s height", float(m.group(2)), box["y"])
    expect(f"{zone}'s anchor offset", one("z", 2, f"field {zone} sp2dCameraAnchor offset"),
           "%g %g" % (anchor["x"] + 35, anchor["y"]))
    y = float(one("z", 2, f"position {zone}").split()[1])
    zones[zone] = (y - box["y"] / 2 - 30, y - box["y"] / 2 - 30 + 85)
expect("zone A active at the start", one("z", 2, "field Layout SpawnZoneSelector activeZone"), "SpawnZoneA")
for frame, zone, right in ((3, "SpawnZoneA", 65 + 210), (5, "SpawnZoneB", 65 + 330)):
    points = [tuple(map(float, p.split())) for p in readings("z", frame, "invoke Layout SpawnZoneSelector RandomSpawnPoint")]
    expect(f"points in {zone}", len(points), 20)
    bottom, top = zones[zone]
    for x, y in points:
        if not (65 <= x <= right and bottom <= y <= top):
            failures.append(f"{zone}: the point {x} {y} is outside x 65..{right}, y {bottom}..{top}")
    expect(f"points of {zone} differ", len(set(points)) > 1, True)
expect("zone B after the second layout", one("z", 4, "field Layout SpawnZoneSelector activeZone"), "SpawnZoneB")
expect("zone A after the first", one("z", 6, "field Layout SpawnZoneSelector activeZone"), "SpawnZoneA")

# Run M: no patterns, so the first completed step's index is past the lists.
expect("mode", one("m", 2, f"{flow} mode"), "1")
expect("the index error", one("m", 4, "invoke GameFlow GameFlowManager OnStepCompleted"),
       "raised System.ArgumentOutOfRangeException")
expect("no step counted, the frames go on", one("m", 10, f"{flow} stepsDone"), "0")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
    fail "the bookkeeping's readings are not the computed ones"
echo "PASS"
