#!/usr/bin/env bash
# Pickups collected in the game's fight scene, through the fight harness on virtual time (480x320@2, random seed 1).
#
# One pickup of each category at a time, planned by the spawner's Spawn and dropped by its DropFrom (ground 100,
# x 60, 200 high: its ground 110, its depth key 110), falls by 9.8 t^2 a frame and lands at 125; the fighter, parked
# right of it, walks onto it by plan moves inside the arena. First at y 155 (its depth key 121, 11 from the
# pickup's): the triggers meet but the pickup stays; then at y 144 (key 110): it is collected on that frame or the
# next. Each collection gives its points (100 for a coin, 150 for the others, times the multiplier) and its kind's
# effect: a coin the tally's digits, the heal the fighter's health + 0.2 of its most and the HUD bar's width, the
# multiplier the multiplier's digits, the shield its two sprites, the freeze the boss's frost tint, the gem the
# stored premium drops one fewer (three written in the harness home's preference file), the power the fighter's
# glows. The label shown at the landing is the kind's prefix and the first dressing's name. Two runs give the same
# log. Run M (quiet attacks): a coin dropped while the fighter's power glows is drawn toward the still fighter frame
# by frame by the magnet's rule and taken where it is drawn, once its box (which follows the body a frame late) meets
# the fighter's trigger; a clear pickup taken at its depth clears the two launched units and adds 2 to the level's
# statistic 29. Run E: a heal spawned from an emptied slot raises once where the slot is used and makes nothing;
# the other slots still spawn.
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

spawner="GameFlow PickupSpawner"
flow="GameFlow GameFlowManager"
# Each slot's category and its pickup (either coin prefab for 0), 60 frames a slot from frame 20; the power last, as
# a glowing fighter takes pickups at any depth. The fighter's mover runs (resumed at frame 1) and keeps the depth key
# at its y - 34.
slots="6:PickupFreeze 0:PickupCoin,PickupCoins 1:PickupHeal 2:PickupMultiplier 3:PickupShield 4:PickupClear
       7:PickupGem 5:PickupPower"
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 1 move Player 320 200 0"
    echo "at 2 set Player PlayerFighter health 0.4"
    slot=0
    for entry in $slots; do
        category=${entry%%:*}
        start=$((20 + 60 * slot))
        echo "at $start invoke $spawner Spawn $category"
        for name in ${entry#*:}; do
            for one in ${name//,/ }; do
                echo "at $start invoke $one(Clone)1 PickupItem DropFrom 100 60 200 0"
                for reading in "active $one(Clone)1" "position $one(Clone)1/PickupBody" \
                    "field $one(Clone)1 PickupItem landed" "field $one(Clone)1 PickupItem groundY" \
                    "sprite $one(Clone)1/PickupLabel"; do
                    echo "every $reading"
                done
            done
        done
        # Walked on at a depth 11 from the pickup's (refused), off, then on at its depth (collected), and back.
        echo "at $((start + 32)) move Player 200 155 0"
        echo "at $((start + 34)) move Player 60 155 0"
        echo "at $((start + 38)) move Player 200 144 0"
        echo "at $((start + 40)) move Player 60 144 0"
        echo "at $((start + 44)) move Player 320 200 0"
        slot=$((slot + 1))
    done
    echo "at 1 read field $spawner premiumDropsAtStart"
    for reading in "field Player PlayerFighter health" "field Player PlayerFighter maxHealth" \
        "field Player PlayerFighter powerEffectOn" "field $flow score" "field $flow multiplier" \
        "field $flow GetCollected" "position Player" "field PlayerBar sp2dSlicedSprite panelSize" \
        "renderer Player/ShieldA" "renderer Player/ShieldB" "renderer Player/PowerGlowA" "sprite Boss" \
        "field $spawner premiumCollected" sprite\ TallyCounterDigit{0,1,2} sprite\ MultiplierCounterDigit{0,1}; do
        echo "every $reading"
    done
} >"$work/plan_p.txt"
: >"$work/touches.txt"
# Run M: a coin dropped while the fighter's power glows, the fighter standing still far from it (x 300, y 150:
# its depth key 116), drifts by the magnet rule each frame while it falls; then two launched units and a clear
# pickup collected at its depth: the units gone, their count added to the level's statistic 29.
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 1 move Player 300 150 0"
    echo "at 3 set Player PlayerFighter powerEffectOn true"
    echo "at 10 invoke $spawner Spawn 0"
    for one in PickupCoin PickupCoins; do
        echo "at 10 invoke $one(Clone)1 PickupItem DropFrom 100 60 200 0"
        for reading in "active $one(Clone)1" "position $one(Clone)1/PickupBody" "field $one(Clone)1 PickupItem landed" \
            "field $one(Clone)1 PickupItem groundY"; do
            echo "every $reading"
        done
    done
    echo "every position Player"
    echo "every field Player DepthSortItem GetSortKey"
    echo "every field $flow GetCollected"
    echo "at 80 set Player PlayerFighter powerEffectOn false"
    echo "at 80 move Player 320 200 0"
    echo "at 117 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 117 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 82 invoke $spawner Spawn 4"
    echo "at 82 invoke PickupClear(Clone)1 PickupItem DropFrom 100 60 200 0"
    echo "every active PickupClear(Clone)1"
    echo "every tag BossUnit"
    for f in $(seq 110 130); do
        echo "at $f invoke GameFlow LevelProgress GetLevelStat 29"
    done
    # Launched late, as the boss releases them, so both still walk when the clear is taken.
    echo "at 118 invoke FootMelee(Clone)5 BossUnit Launch"
    echo "at 118 invoke FootMelee(Clone)4 BossUnit Launch"
    echo "at 122 move Player 60 144 0"
} >"$work/plan_m.txt"


harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in p pagain; do
    write_fight_plan "$bundle/home_$run" <"$work/plan_p.txt"
    write_preference_file "$bundle/home_$run" '{"prefs.Config": "{\"premium_drops\": 3}"}'
    play "$bundle/home_$run" "$work/$run.log" 500 480x320@2 "$work/touches.txt"
    no_exceptions "$run"
    cp "$(app_home "$bundle/home_$run")/Library/Preferences/tavix-player.plist" "$work/$run.plist"
done
for run in m magain; do
    write_fight_plan "$bundle/home_$run" <"$work/plan_m.txt"
    quiet_attacks "$bundle/home_$run"
    play "$bundle/home_$run" "$work/$run.log" 160 480x320@2 "$work/touches.txt"
    no_exceptions "$run"
done
for run in p pagain; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " "$work/$run.log" \
        >"$work/$run.compared"
done
cmp -s "$work/p.compared" "$work/pagain.compared" ||
    { diff "$work/p.compared" "$work/pagain.compared" | head -20; fail "two runs of one session differ"; }

python3 - "$work" "$names" $slots <<'PY' ||
import plistlib, re, sys
import prefs_lib, probe_frames
from single_text import f32
work, names = sys.argv[1:3]
slots = [entry.split(":") for entry in sys.argv[3:]]
t = prefs_lib.registry(names)
FRAME = f32(0.0333333)
failures = []
log = [l.rstrip("\n") for l in open(f"{work}/p.log") if l.startswith("FightProbe: frame ")]
frames_of = lambda reading: probe_frames.frames_of(log, reading)

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

def one(frame, reading):
    return frames_of(reading).get(frame, "")

# The kind each category's pickup carries, its label's prefix, and its points.
kind_of = {"0": 0, "1": 2, "2": 3, "3": 4, "4": 5, "5": 6, "6": 7, "7": 10}
prefix_of = lambda kind: t["kLabelPrefixCoin"] if kind in (0, 1, 10) else t["kLabelPrefixHeal"] if kind == 2 \
    else t["kLabelPrefixPower"] if kind == 6 else t["kLabelPrefixOther"]
dressing = t["kDressingFirst"][0].upper() + t["kDressingFirst"][1:]
flow = "field GameFlow GameFlowManager"
ground, drop_x, drop_y = 100, 60, 200
for slot, (category, prefabs) in enumerate(slots):
    start = 20 + 60 * slot
    made = one(start, f"invoke GameFlow PickupSpawner Spawn {category}")
    expect(f"slot {slot}: the pickup made", made.split("(")[0] in prefabs.split(","), True)
    name = made
    kind = kind_of[category]
    # DropFrom: its ground 10 above the given one; its body from the drop point down by 9.8 t^2 a frame.
    expect(f"{name}: its ground", one(start, f"field {name} PickupItem groundY"), str(ground + 10))
    body = {f: [float(v) for v in p.split()[:2]] for f, p in frames_of(f"position {name}/PickupBody").items()
            if p != "missing"}
    expect(f"{name}: at its drop point", body.get(start), [float(drop_x), float(drop_y)])
    y, land = float(drop_y), None
    for frame in range(start + 1, start + 60):
        since = f32((frame - start) * FRAME)
        y = y - 9.8 * since * since
        if y < ground + 10 + 15:
            land = frame
            break
        if abs(body.get(frame, [0, -1e9])[1] - y) > 0.01:
            failures.append(f"{name} at frame {frame}: {body.get(frame)}, expected y {y}")
    landed = frames_of(f"field {name} PickupItem landed")
    expect(f"{name}: lands on the model's frame", (landed.get(land - 1), landed.get(land)), ("false", "true"))
    expect(f"{name}: its landed height", body.get(land), [float(drop_x), float(ground + 10 + 15)])
    expect(f"{name}: the label's clip", frames_of(f"sprite {name}/PickupLabel").get(land, "").split(" clip ")[-1],
           prefix_of(kind) + dressing)
    # Walked on 11 from its depth: refused (still there); on at its depth from start + 40: collected then.
    active = frames_of(f"active {name}")
    expect(f"{name}: refused 11 from its depth", active.get(start + 39, "").split()[:2], ["self", "true"])
    gone = next((f for f in range(start + 40, start + 60) if active.get(f) == "missing"), None)
    expect(f"{name}: collected on the walk onto it", gone in (start + 40, start + 41), True)
    if gone is None:
        continue
    c, b = gone, gone - 1
    m = int(one(b, f"{flow} multiplier") or 0)
    points = (100 if kind < 2 else 150) * m
    rise = int(one(c, f"{flow} score") or 0) - int(one(b, f"{flow} score") or 0)
    # The fight's scoring adds one point (times the multiplier) on some frames.
    expect(f"{name}: its points", rise in (points, points + m), True)
    if kind < 2:
        expect(f"{name}: the tally", int(one(c, f"{flow} GetCollected")), int(one(b, f"{flow} GetCollected")) + 1)
        shown = "%03d" % int(one(c, f"{flow} GetCollected"))
        tally = [re.search(r"sprite digit_(\d)", one(c, f"sprite TallyCounterDigit{p}")) for p in range(3)]
        expect(f"{name}: the tally's digits", "".join(d.group(1) if d else "?" for d in tally), shown)
    elif kind == 2:
        most = float(one(b, "field Player PlayerFighter maxHealth"))
        before = float(one(b, "field Player PlayerFighter health"))
        healed = min(most, f32(before + f32(0.2 * most)))
        expect(f"{name}: the health", abs(float(one(c, "field Player PlayerFighter health")) - healed) < 1e-5, True)
        width = float(one(c, "field PlayerBar sp2dSlicedSprite panelSize").split()[0])
        expect(f"{name}: the bar's width", abs(width - healed / most * 100) < 1e-3, True)
    elif kind == 3:
        expect(f"{name}: the multiplier", one(c, f"{flow} multiplier"), str(m + 1))
        digits = [re.search(r"sprite digit_(\d)", one(c, f"sprite MultiplierCounterDigit{p}")) for p in range(2)]
        expect(f"{name}: the multiplier's digits", "".join(d.group(1) if d else "?" for d in digits), "%02d" % (m + 1))
    elif kind == 4:
        for side in "AB":
            expect(f"{name}: shield {side}", (one(b, f"renderer Player/Shield{side}"),
                                              one(c, f"renderer Player/Shield{side}")), ("false", "true"))
    elif kind == 7:
        tint = lambda f: one(f, "sprite Boss").split(" sprite ")[0].replace("colour ", "")
        expect(f"{name}: the boss's frost tint", (tint(b), tint(c)), ("1 1 1 1", "0.54 0.78 1 1"))
    elif kind == 10:
        expect(f"{name}: a premium drop taken", (one(b, "field GameFlow PickupSpawner premiumCollected"),
                                                 one(c, "field GameFlow PickupSpawner premiumCollected")),
               ("false", "true"))
    elif kind == 6:
        expect(f"{name}: the glow", (one(b, "field Player PlayerFighter powerEffectOn"),
                                     one(c, "field Player PlayerFighter powerEffectOn"),
                                     one(c, "renderer Player/PowerGlowA")), ("false", "true", "true"))
# The stored premium drops: three at the start, one fewer for the gem taken.
expect("the premium drops at the start", one(1, "field GameFlow PickupSpawner premiumDropsAtStart"), "3")
stored = plistlib.load(open(f"{work}/p.plist", "rb"))["prefs.Config"]
drops = re.search('"%s":"?(-?\\d+)' % re.escape(t["kPrefPremiumDrops"]), stored)
expect("the premium drops stored", drops.group(1) if drops else stored[:80], "2")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
    fail "the collections' readings are not the computed ones"
# The probe's lines (the SDK's stand-in logs its retries from its own thread, in no fixed place among them).
cmp -s <(grep "^FightProbe: " "$work/m.log") <(grep "^FightProbe: " "$work/magain.log") || fail "two runs of run M differ"
python3 - "$work" "$scene" <<'PY' || fail "the magnet's or the clear's readings are not the computed ones"
import sys
from fight_description import Description
from probe_frames import RunChecks, frames_of
from single_text import f32
work, scene = sys.argv[1:3]
c = RunChecks(work)
FRAME = f32(0.0333333)
lines = c.lines("m")
read = lambda reading: frames_of(lines, reading)
shared = Description(scene.rsplit("/", 1)[0] + "/sharedassets1.json", [])
d = Description(scene, [])
coin = c.one("m", 10, "invoke GameFlow PickupSpawner Spawn 0")
c.expect("a coin made", coin in ("PickupCoin(Clone)1", "PickupCoins(Clone)1"), True)
prefab = coin.split("(")[0] or "PickupCoin"
coin_box = shared.component(prefab, "BoxCollider")["fields"]["m_Size"]
trigger = d.component("PlayerTrigger", "BoxCollider")["fields"]
trigger_at = d.local("PlayerTrigger")

def meets(body, player):
    return (abs(body[0] - (player[0] + trigger_at[0] + trigger["m_Center"]["x"])) < (coin_box["x"] + trigger["m_Size"]["x"]) / 2
            and abs(body[1] - (player[1] + trigger_at[1] + trigger["m_Center"]["y"])) < (coin_box["y"] + trigger["m_Size"]["y"]) / 2)

# The magnet: each frame the body moves by the player's distance times (frame time x 5, frame time x 3), each
# at most 1, less 3 t^2 down (t since the drop); its ground takes the player's depth key (frame time x 100 is past 1).
body = {f: [float(v) for v in p.split()[:2]] for f, p in read(f"position {coin}/PickupBody").items() if p != "missing"}
ground_read = read(f"field {coin} PickupItem groundY")
player = {f: [float(v) for v in p.split()[:2]] for f, p in read("position Player").items()}
keys = {f: float(v) for f, v in read("field Player DepthSortItem GetSortKey").items()}
x, y = body.get(10, [0.0, 0.0])
ground = int(ground_read.get(10, 0))
gone = next((f for f in range(11, 80) if f not in body), None)
c.expect("the coin taken while the glow lasts", gone is not None and gone < 80, True)
met = None
for f in range(11, gone or 11):
    t = f32((f - 10) * FRAME)
    px, py = player[f]
    step_x = f32(f32(px - x) * min(1.0, f32(FRAME * 5)))
    step_y = f32(f32(py - y) * min(1.0, f32(FRAME * 3)))
    ground += int(f32(f32(keys[f] - ground) * min(1.0, f32(FRAME * 100))))
    x, y = f32(x + step_x), f32(f32(y + step_y) - f32(3 * t * t))
    c.expect(f"the coin's ground at {f}", int(ground_read.get(f, -1)), ground)
    c.expect(f"the coin drawn at {f}", all(abs(a - b) < 0.01 for a, b in zip(body[f], (x, y))), True)
    if y < ground + 15:
        break
    if met is None and meets((x, y), player[f]):
        met = f
# Its box takes the body's place at the next frame's start, and the contact comes with that frame's physics step.
c.expect("taken where it is drawn: the frame after the box follows the body", (met is not None and gone in (met + 1, met + 2)), True)
if gone:
    c.expect("one coin collected", int(read("field GameFlow GameFlowManager GetCollected")[gone]) -
             int(read("field GameFlow GameFlowManager GetCollected")[gone - 1]), 1)

# The clear pickup collected at its depth: the launched units cleared, their count added to statistic 29.
c.expect("the units launched", [l.split(": ")[-1] for l in lines if " invoke GameFlow ObjectPool SpawnByName FootMelee: " in l],
         ["FootMelee(Clone)5", "FootMelee(Clone)4"])
active = read("active PickupClear(Clone)1")
taken = next((f for f in range(122, 131) if active.get(f) == "missing"), None)
c.expect("the clear taken on the walk onto it", taken in (122, 123), True)
if taken:
    units = read("tag BossUnit")
    before = int(units[taken - 1].split()[0])
    c.expect("two units walking before", before, 2)
    c.expect("none after", units[taken].split()[0], "0")
    stat = lambda f: int(c.one("m", f, "invoke GameFlow LevelProgress GetLevelStat 29") or -1)
    c.expect("statistic 29 by the units cleared", stat(taken) - stat(taken - 1), before)
sys.exit(c.finish())
PY
# Run E: the spawner's heal slot emptied by plan (a scene without that prefab): spawning a heal raises the pool's
# null reference where the slot is used, once, and makes nothing; the multiplier's slot still spawns and the fight
# plays on.
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 5 set GameFlow PickupSpawner prefabCategory1 none"
    echo "at 6 invoke $spawner Spawn 1"
    echo "at 7 invoke $spawner Spawn 2"
    echo "every spawned PickupHeal"
} >"$work/plan_e.txt"
write_fight_plan "$bundle/home_e" <"$work/plan_e.txt"
quiet_attacks "$bundle/home_e"
# The probe's report of the raise is the run's one exception line.
expected_exception="FightProbe: frame 6 invoke GameFlow PickupSpawner Spawn 1: raised System.NullReferenceException"
play "$bundle/home_e" "$work/e.log" 20 480x320@2 "$work/touches.txt"
expected_exception=""
python3 - "$work" <<'PY' || fail "the empty slot's run is not the computed one"
import sys
from probe_frames import RunChecks, frames_of
c = RunChecks(sys.argv[1])
c.expect("the slot emptied", c.one("e", 5, "set GameFlow PickupSpawner prefabCategory1 none"), "done")
c.expect("the heal's spawn raises at the empty slot", c.one("e", 6, "invoke GameFlow PickupSpawner Spawn 1"),
         "raised System.NullReferenceException")
c.expect("no heal made", {v.split()[0] for v in frames_of(c.lines("e"), "spawned PickupHeal").values()}, {"0"})
c.expect("the multiplier still made", c.one("e", 7, "invoke GameFlow PickupSpawner Spawn 2"), "PickupMultiplier(Clone)1")
c.expect("every frame played", max(frames_of(c.lines("e"), "spawned PickupHeal")), 19)
sys.exit(c.finish())
PY
echo "PASS"
