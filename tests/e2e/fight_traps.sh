#!/usr/bin/env bash
# The ground traps the boss's periodic spawner places in the game's fight scene, through the fight harness on
# virtual time (480x320@1, the player's mover running from frame 1) on fixture documents: a phase script of attack
# phases and an attack document whose level has a spawn period of 3 s and its own trap stats (damage 0.25, arming
# delay 0.6 s, wait 1.5 s), placing no unit.
#
# The spawner takes one trap from its pool on the frame its time passes the period, the rest carried, and places it
# at a random point of the selected spawn zone's area (the zone read in the run); the trap keys its depth 5 below its
# height, stays hidden 2 s, then shows its appear clip and its overlay's clip themed by the current stage dressing
# (its name's first letter upper-cased). Trap A: the player is put on it after it appears (the mover paused there,
# the foot on the trap, the player at the depth the sorter gave it): the step at its depth triggers it (the trigger
# clips), and after the arming delay it strikes: the player's health falls by the damage over the defence (the HUD's
# bar with it), the strike effect comes and the trap goes back to its pool. Trap B: the player is put 30 beside it
# while it is still hidden: the step is kept and the trap arms right after it appears; its strike is out of reach
# (beyond 25), so the health stays, but the effect and the removal come. Trap C: the player is put over it after it
# shows with its key 19 below the trap's: the boxes meet but the step is off its depth, so it withdraws after its
# wait and goes back to its pool at its withdraw clip's end. Each trap's place is random: a first run finds trap A's
# place, a second (stepping on A) trap B's, a third C's, the fourth does all three. Two runs of the fourth give the
# same log.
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
source "$(dirname "$0")/fight_attack_fixture.sh"
attack_fixture_documents "$config"
python3 - "$work/attack_script.xml" <<'PY' || fail "no trap level"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
level = root.find("levels")[0]
level.find("spawn").set("value", "3")
level.find("units").append(ET.fromstring('<Trap damage="0.25" delay="0.6" duration="1.5"/>'))
groups = root.find("groups")
for group in list(groups):
    groups.remove(group)
tree.write(sys.argv[1])
PY

copies=3
{
    echo "at 1 invoke Player PlayerMover Resume"
    for reading in "time" "pool GroundTrap" "pool StrikeEffect" "field Boss PeriodicSpawner period" \
        "field Boss PeriodicSpawner elapsed" "position Player" "field Player DepthSortItem GetSortKey" \
        "field Player PlayerFighter health" "field Stage StageDressingSelector GetCurrentName" \
        "field Layout SpawnZoneSelector activeZone" "position SpawnZoneA" "collider SpawnZoneA" "position SpawnZoneB" \
        "collider SpawnZoneB" "collider Player/PlayerTrigger" "field Player PlayerFighter maxHealth" \
        "field PlayerBar sp2dSlicedSprite panelSize"; do
        echo "every $reading"
    done
    for copy in $(seq 0 $((copies - 1))); do
        trap="GroundTrap(Clone)$copy"
        for reading in "position $trap" "field $trap DepthSortItem GetSortKey" "field $trap GroundTrap triggered" \
            "sprite $trap/MainSprite" "sprite $trap/TrapOverlay" "renderer $trap/MainSprite" \
            "renderer $trap/TrapOverlay" "position $trap/MainSprite" "collider $trap"; do
            echo "every $reading"
        done
    done
} >"$work/plan_1.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
run() {  # run NAME PLAN FRAMES
    write_fight_plan "$bundle/home_$1" <"$2"
    write_fight_document "$bundle/home_$1" phase_script "$work/phase_script.xml"
    write_fight_document "$bundle/home_$1" attack_script "$work/attack_script.xml"
    play "$bundle/home_$1" "$work/$1.log" "$3" 480x320@1 "$work/touches.txt"
    no_exceptions "$1"
}
# step RUN NTH WHEN DX DY: the plan lines putting the player on the run's NTH trap (0 the first) at its frame WHEN
# ("appear": 5 frames after it shows, "spawn": 3 after it is placed), DX beside it and DY above it (34: the foot at
# its height).
step() {
    python3 - "$work/$1.log" "$2" "$3" "$4" "$5" "$copies" <<'PY'
import sys
import trap_lives
log, nth, when, dx, dy, copies = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), \
    int(sys.argv[6])
life = trap_lives.lives(log, copies)[nth]
frame = life["appear"] + 5 if when == "appear" else life["spawn"] + 3
x, y, _ = life["place"]
print(f"at {frame} invoke Player PlayerMover Pause")
# The player keeps the depth the sorter gives it.
pz = float(trap_lives.readings(log)["position Player"][frame - 1].split()[2])
print(f"at {frame} move Player {x + dx!r} {y + dy!r} {pz!r}")
PY
}
run one "$work/plan_1.txt" 220
# The running mover keeps the player's key 34 below its height: 34 above a trap puts the foot on it, 10 above puts
# the key 19 below the trap's (its key is 5 below its height), outside its depth window, the boxes still meeting.
{ cat "$work/plan_1.txt"; step one 0 appear 0 34; } >"$work/plan_2.txt" || fail "no first trap"
run two "$work/plan_2.txt" 300
{ cat "$work/plan_2.txt"; step two 1 spawn 30 34; } >"$work/plan_3.txt" || fail "no second trap"
run three "$work/plan_3.txt" 340
{ cat "$work/plan_3.txt"; step three 2 appear 0 10; } >"$work/plan_4.txt" || fail "no third trap"
frames=420
for name in t again; do
    run "$name" "$work/plan_4.txt" "$frames"
done
same_runs t again

python3 - "$work" "$names" "$config" "$copies" "$work/attack_script.xml" <<'PY' ||
import json, math, sys, xml.etree.ElementTree as ET
import prefs_lib, probe_frames, trap_lives
from single_text import f32
work, names, config, copies, document = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
t = prefs_lib.registry(names)
checks = probe_frames.RunChecks(work)
expect = checks.expect
values = trap_lives.readings(f"{work}/t.log")
def at(reading, frame):
    return values.get(reading, {}).get(frame)
def nums(text):
    return [float(v) for v in text.split()]
DT = f32(0.0333333)
level = ET.parse(document).getroot().find("levels")[0]
period = float(level.find("spawn").get("value"))
stats = level.find("units").find("Trap").attrib
damage, delay, wait = float(stats["damage"]), float(stats["delay"]), float(stats["duration"])
items = json.load(open(f"{config}/items.json"))
defence = float(items[t["kItemUpgradeB"]]["levels"][0]["value"])
frames = max(values["time"])

def countdown(seconds):
    """Updates of a timer counted down by the frame time until it is below 0."""
    n, left = 0, f32(seconds)
    while not left < 0:
        left, n = f32(left - DT), n + 1
    return n

def clip_frames(fps, count):
    """Frames a clip played once lasts: its position (fps x each frame's time) reaching its frame count."""
    position, n = f32(0), 0
    while int(position) < count:
        position, n = f32(position + f32(f32(fps) * DT)), n + 1
    return n

def clip(text):
    return text.split(" clip ")[1] if text and " clip " in text else None

# The spawner: the level's period; one trap on each frame its carried time passes the period.
expect("the spawner's period", float(at("field Boss PeriodicSpawner period", 5)), period)
pool = {f: int(v.split()[-1]) for f, v in values["pool GroundTrap"].items()}
elapsed = {f: f32(float(v)) for f, v in values["field Boss PeriodicSpawner elapsed"].items()}
lives = trap_lives.lives(f"{work}/t.log", copies, values)
spawns = [life["spawn"] for life in lives]
for f in range(6, frames + 1):
    passed = f32(elapsed[f - 1] + DT) > period
    expect(f"a trap placed at frame {f}", f in spawns, passed)
    expect(f"the spawner's time at frame {f}", abs(elapsed[f] - (f32(elapsed[f - 1] + DT) - (period if passed else 0)))
           < 1e-5, True)
dressing = at("field Stage StageDressingSelector GetCurrentName", 5)
theme = "GroundTrap" + dressing[:1].upper() + dressing[1:]
appear_after, withdraw_after = countdown(2.0), countdown(wait)
strike_after = countdown(delay)
withdraw_clip = clip_frames(8, 2)  # content/fight_sprites.py's withdraw clips
health = {f: f32(float(v)) for f, v in values["field Player PlayerFighter health"].items()}
effects = {f: int(v.split()[-1]) for f, v in values["pool StrikeEffect"].items()}
player_box = [float(v) for v in at("collider Player/PlayerTrigger", 5).split()[7:9]]
def boxes_meet(name, f):
    """The player's trigger over the trap's box at frame f (both centred on their objects; the trap's 24 square)."""
    px, py, _ = nums(at("position Player", f))
    tx, ty, _ = nums(at(f"position {name}", f))
    tw, th = [float(v) for v in at(f"collider {name}", f).split()[7:9]]
    return abs(px - tx) < (player_box[0] + tw) / 2 and abs(py - ty) < (player_box[1] + th) / 2

stepped = []
for n, life in enumerate(lives):
    name, s, end = life["name"], life["spawn"], life["end"]
    what = f"trap {n} ({name} from frame {s})"
    # Placed at the selected zone's random point: x over the zone's width from 10 (330 wide in zone B, 210 in A),
    # y from 30 below the zone's bottom, 85 high.
    zone = at("field Layout SpawnZoneSelector activeZone", s)
    zx, zy, _ = nums(at(f"position {zone}", s))
    height = float(at(f"collider {zone}", s).split()[8])
    x, y, z = life["place"]
    width = 330 if zone == t["kSpawnZoneBName"] else 210
    bottom = zy - height / 2
    expect(f"{what}: placed in the zone's area", (10 <= x <= 10 + width, bottom - 30 <= y <= bottom + 55, z),
           (True, True, 0.0))
    expect(f"{what}: one more out of the pool", pool[s] - pool[s - 1], 1)
    expect(f"{what}: its depth key", f32(float(at(f"field {name} DepthSortItem GetSortKey", s))), f32(y - 5))
    # Hidden for 2 s, then both sprites shown with the appear clips, the overlay's themed by the dressing.
    appear = s + appear_after
    if appear > frames:
        continue
    for f in range(s, appear):
        expect(f"{what}: hidden at frame {f}",
               (at(f"renderer {name}/MainSprite", f), at(f"renderer {name}/TrapOverlay", f)), ("false", "false"))
    expect(f"{what}: shown at {appear}", (life["appear"], at(f"renderer {name}/TrapOverlay", appear)), (appear, "true"))
    expect(f"{what}: the appear clips", (clip(at(f"sprite {name}/MainSprite", appear)),
                                          clip(at(f"sprite {name}/TrapOverlay", appear))),
           (t["kTrapAppearClip"], theme + t["kTrapAppearSuffix"]))
    triggered = values[f"field {name} GroundTrap triggered"]
    step = next((f for f in range(s, (end or frames) + 1) if triggered.get(f) == "true"), None)
    if step is None:
        # The player over it at some frame while shown: the boxes meeting, the keys 18 or more apart.
        over = [f for f in range(appear, (end or frames) + 1) if boxes_meet(name, f)]
        life["over"] = bool(over)
        if over:
            player_key = f32(float(at("field Player DepthSortItem GetSortKey", over[0])))
            expect(f"{what}: the player over it off its depth", abs(player_key - f32(y - 5)) >= 18, True)
        # Unstepped: the withdraw clips after its wait, back in the pool at the clip's end.
        gone = appear + withdraw_after
        expect(f"{what}: the withdraw clips", (clip(at(f"sprite {name}/MainSprite", gone)),
                                                clip(at(f"sprite {name}/TrapOverlay", gone))),
               (t["kTrapWithdrawClip"], theme + t["kTrapWithdrawSuffix"]))
        if end is not None:
            expect(f"{what}: back in the pool at the clip's end",
                   end + 1 - gone in (withdraw_clip - 1, withdraw_clip), True)
            expect(f"{what}: one fewer out", pool[end + 1] - pool[end], -1)
        continue
    # Stepped on: the player's key strictly within 18 of the trap's, the trigger clips; it arms after the delay from
    # the step (or from its showing, when the step came while it was hidden) and strikes.
    stepped.append(n)
    player_key = f32(float(at("field Player DepthSortItem GetSortKey", step)))
    expect(f"{what}: the step at its depth", abs(player_key - f32(y - 5)) < 18, True)
    if step < appear:
        expect(f"{what}: the trigger clips", clip(at(f"sprite {name}/TrapOverlay", step)),
               theme + t["kTrapTriggerSuffix"])
    else:
        expect(f"{what}: the trigger clips", (clip(at(f"sprite {name}/MainSprite", step)),
                                               clip(at(f"sprite {name}/TrapOverlay", step))),
               (t["kTrapTriggerClip"], theme + t["kTrapTriggerSuffix"]))
    strike = max(step, appear + 1) + strike_after - 1
    expect(f"{what}: back in the pool at the strike", (end, pool[strike] - pool[strike - 1]), (strike - 1, -1))
    expect(f"{what}: the strike effect", effects[strike] - effects[strike - 1], 1)
    foot_x, _, _ = nums(at("position Player", strike - 1))
    sx, sy, _ = nums(at(f"position {name}/MainSprite", strike - 1))
    near = math.hypot(foot_x - sx, float(at("field Player DepthSortItem GetSortKey", strike - 1)) - sy) < 25
    want = f32(health[strike - 1] - f32(f32(damage) / f32(defence))) if near else health[strike - 1]
    expect(f"{what}: the health at the strike ({'near' if near else 'out of reach'})", health[strike], want)
    life["near"], life["hidden_step"] = near, step < appear
# The HUD's player bar on every frame: the health's share of the full health of its 100.
full = f32(float(at("field Player PlayerFighter maxHealth", 5)))
for f in range(5, frames + 1):
    expect(f"the player's bar at frame {f}", nums(at("field PlayerBar sp2dSlicedSprite panelSize", f)),
           [f32(f32(max(health[f], 0) / full) * 100), 8])
# Trap A stepped on after showing, its strike reaching the foot; trap B stepped on while hidden, out of reach.
expect("the stepped traps", stepped[:2], [0, 1])
if stepped[:2] == [0, 1]:
    expect("trap A", (lives[0]["hidden_step"], lives[0]["near"]), (False, True))
    expect("trap B", (lives[1]["hidden_step"], lives[1]["near"]), (True, False))
# Trap C: the player over it off its depth, unstepped, withdrawn and back in its pool.
expect("trap C", (2 not in stepped, lives[2].get("over"), lives[2]["end"] is not None), (True, True, True))
sys.exit(checks.finish())
PY
    fail "the traps are not what the level and the rules give"
echo "PASS"
