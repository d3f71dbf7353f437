#!/usr/bin/env bash
# Pickups and the stage's dressings in the game's fight scene, through the fight harness on virtual time
# (480x320@2, random seed 1); the plan calls the spawner's and the selector's operations through the probe.
#
# Run C: 212 planned SpawnRandomPickup calls give the spawner's bag counts, category by category (the pickups'
# prefabs named by category). Run P: a heal pickup spawned at frame 10 falls from its drop point by the per-frame
# step 9.8 t^2 (t since its start) to its ground + 15, its shadow shown until it lands; on the landing frame the
# model gives, the shadow hides, the label shows the clip "LabelHeal" with the current dressing's name upper-cased
# first, and the body plays the heal's landing clip; it leaves on the first frame 7 s after its start. A multiplier
# pickup's digits show the flow's multiplier + 1. A coin spawned
# while the player's power glows drifts toward the player each frame while it falls. The selector shows the second dressing by name: its spots shown and the
# first's hidden, one extra object at (screen width / content scale / 2 - 240, the offset's y, 799) with one of its
# three forms active; then the first again (the extra object gone); the third announced: the change effect plays and
# the third's spots show once its clip's event comes; a name that is none of the three keeps the third and logs one
# line naming it. Two runs of P give the same log.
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
selector="Stage StageDressingSelector"
heal="PickupHeal(Clone)1"
coin_frame=360
heal_frame=10
{
    for i in $(seq 212); do
        echo "at 2 invoke $spawner SpawnRandomPickup"
    done
} >"$work/plan_c.txt"
{
    echo "at $heal_frame invoke $spawner Spawn 1"
    echo "at $heal_frame read field $heal PickupItem groundY"
    echo "at $heal_frame read position $heal"
    for reading in "position $heal/PickupBody" "field $heal PickupItem landed" "renderer $heal/PickupShadow" \
        "renderer $heal/PickupLabel" "sprite $heal/PickupLabel" "sprite $heal/PickupBody" "active $heal"; do
        echo "every $reading"
    done
    # The dressings: the second by name, the first again, the third announced, and a name of none of them.
    echo "at 240 invoke $selector ShowNamed harbour false"
    for reading in "renderer meadow" "renderer harbour" "renderer castle" "named DressingExtra" \
        "position DressingExtra" "active DressingExtra/DressingVariantA" "active DressingExtra/DressingVariantB" \
        "active DressingExtra/DressingVariantC" "legacy DressingChange" "active DressingChange"; do
        echo "every $reading"
    done
    echo "at 240 invoke GameFlow GameFlowManager GetScreenOffset"
    echo "at 250 invoke $selector ShowNamed meadow false"
    echo "at 260 invoke $selector ShowNamed castle true"
    echo "at 330 invoke $selector ShowNamed volcano false"
    echo "at 331 invoke $selector GetCurrentName"
    # A multiplier pickup shows the multiplier it would give.
    echo "at 200 read field GameFlow GameFlowManager multiplier"
    echo "at 200 invoke $spawner Spawn 2"
    for place in 0 1; do
        echo "at 201 read sprite PickupMultiplier(Clone)1/PickupBody/PickupDigits/PickupDigit$place"
    done
    # A coin while the player's power glows.
    echo "at $coin_frame set Player PlayerFighter powerEffectOn true"
    echo "at $coin_frame invoke $spawner Spawn 0"
    echo "every position Player"
    for coin in PickupCoin PickupCoins; do
        echo "every position $coin(Clone)1/PickupBody"
        echo "every field $coin(Clone)1 PickupItem landed"
    done
} >"$work/plan_p.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
write_fight_plan "$bundle/home_c" <"$work/plan_c.txt"
play "$bundle/home_c" "$work/c.log" 6 480x320@2 "$work/touches.txt"
for run in p pagain; do
    write_fight_plan "$bundle/home_$run" <"$work/plan_p.txt"
    play "$bundle/home_$run" "$work/$run.log" 560 480x320@2 "$work/touches.txt"
done
for run in p pagain; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " "$work/$run.log" \
        >"$work/$run.compared"
done
cmp -s "$work/p.compared" "$work/pagain.compared" ||
    { diff "$work/p.compared" "$work/pagain.compared" | head -20; fail "two runs of one session differ"; }

python3 - "$work" "$names" "$coin_frame" "$heal_frame" <<'PY' ||
import re, sys
import prefs_lib, probe_frames
from single_text import f32
work, names = sys.argv[1:3]
coin_frame, heal_frame = int(sys.argv[3]), int(sys.argv[4])
t = prefs_lib.registry(names)
FRAME = f32(0.0333333)
failures = []

def lines(run):
    return [l.rstrip("\n") for l in open(f"{work}/{run}.log") if l.startswith("FightProbe: frame ")]

def frames_of(run, reading):
    return probe_frames.frames_of(lines(run), reading)

def one(run, frame, reading):
    prefix = f"FightProbe: frame {frame} {reading}: "
    found = [l[len(prefix):] for l in lines(run) if l.startswith(prefix)]
    if len(found) != 1:
        failures.append(f"run {run}: {len(found)} lines for frame {frame} {reading}")
        return ""
    return found[0]

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

# Run C: the bag's 212 tickets, each category its weight; the prefabs in the spawner's order by category.
category_of = {"PickupCoin": 0, "PickupCoins": 0, "PickupHeal": 1, "PickupMultiplier": 2, "PickupShield": 3,
               "PickupClear": 4, "PickupPower": 5, "PickupFreeze": 6, "PickupGem": 7}
prefix = "FightProbe: frame 2 invoke GameFlow PickupSpawner SpawnRandomPickup: "
made = [l[len(prefix):] for l in lines("c") if l.startswith(prefix)]
expect("random pickups made", len(made), 212)
counts = {}
for name in made:
    m = re.match(r"(Pickup\w+?)\(Clone\)", name)
    category = category_of.get(m.group(1)) if m else None
    counts[category] = counts.get(category, 0) + 1
expect("the bag's counts", counts, {0: 200, 1: 2, 2: 2, 3: 1, 4: 3, 5: 4})

# Run P: the heal's fall by its per-frame step from its drop point, frame by frame.
heal = "PickupHeal(Clone)1"
expect("the heal made", one("p", heal_frame, "invoke GameFlow PickupSpawner Spawn 1"), heal)
ground = int(one("p", heal_frame, f"field {heal} PickupItem groundY") or 0)
drop = [float(v) for v in one("p", heal_frame, f"position {heal}").split()[:2]] or [0, 0]
body = {f: [float(v) for v in p.split()[:2]] for f, p in frames_of("p", f"position {heal}/PickupBody").items()
        if p != "missing"}
landed = frames_of("p", f"field {heal} PickupItem landed")
shadow = frames_of("p", f"renderer {heal}/PickupShadow")
label = frames_of("p", f"renderer {heal}/PickupLabel")
expect("the body at the drop point", body.get(heal_frame), drop)
y = drop[1]
land = None
for frame in range(heal_frame + 1, heal_frame + 200):
    # The frame's time since the start: whole frames of the frame clock.
    t_since = f32((frame - heal_frame) * FRAME)
    y = y - 9.8 * t_since * t_since
    if y < ground + 15:
        land = frame
        y = ground + 15
    if frame not in body:
        failures.append(f"no body reading at frame {frame}")
        break
    if land is None and abs(body[frame][1] - y) > 0.01:
        failures.append(f"the body at frame {frame}: {body[frame][1]}, expected {y}")
    if body[frame][0] != drop[0]:
        failures.append(f"the body moved across at frame {frame}")
    if land is not None:
        break
expect("a landing frame", land is not None, True)
if land is not None:
    expect("landed on the model's frame", (landed.get(land - 1), landed.get(land)), ("false", "true"))
    expect("the landed height", body[land][1], float(ground + 15))
    expect("the shadow until the landing", (shadow.get(land - 1), shadow.get(land)), ("true", "false"))
    expect("the label from the landing", (label.get(land - 1), label.get(land)), ("false", "true"))
    clip = frames_of("p", f"sprite {heal}/PickupLabel")[land].split(" clip ")[-1]
    expect("the label's clip", clip, t["kLabelPrefixHeal"] + t["kDressingFirst"][0].upper() + t["kDressingFirst"][1:])
    expect("the landing clip", frames_of("p", f"sprite {heal}/PickupBody")[land].split(" clip ")[-1],
           t["kPickupLandClip2"])
# It leaves 7 s after its start: the first frame whose lifetime, 7 less a frame clock a frame, is below 0.
active = frames_of("p", f"active {heal}")
life, leave = f32(7.0), None
for frame in range(heal_frame + 1, heal_frame + 400):
    life = f32(life - FRAME)
    if life < 0:
        leave = frame
        break
# Back in its pool it is hidden, so no longer found by its name.
expect("active until it leaves", (active.get(leave - 1, "").split()[:2], active.get(leave, "").split()[:2]),
       (["self", "true"], ["missing"]))

# The multiplier pickup's two digits show the flow's multiplier + 1, the ones on the right.
expect("the multiplier pickup made", one("p", 200, "invoke GameFlow PickupSpawner Spawn 2"), "PickupMultiplier(Clone)1")
gives = "%02d" % (int(one("p", 200, "field GameFlow GameFlowManager multiplier") or 0) + 1)
digits = "PickupMultiplier(Clone)1/PickupBody/PickupDigits/PickupDigit"
shown_digits = [re.search(r"sprite digit_(\d)", one("p", 201, f"sprite {digits}{place}")) for place in (0, 1)]
expect("the multiplier it gives", "".join(m.group(1) if m else "?" for m in shown_digits), gives)

# The dressings.
renderer = {d: frames_of("p", f"renderer {d}") for d in ("meadow", "harbour", "castle")}
shown = lambda f: tuple(renderer[d].get(f) for d in ("meadow", "harbour", "castle"))
expect("the first dressing before", shown(239), ("true", "false", "false"))
expect("the second by name", shown(240), ("false", "true", "false"))
expect("one extra object", frames_of("p", "named DressingExtra").get(240), "1")
offset_y = float(one("p", 240, "invoke GameFlow GameFlowManager GetScreenOffset").split()[1] or 0)
# 480x320@2: a screen 960 wide at content scale 2.
expect("the extra object's place", [float(v) for v in frames_of("p", "position DressingExtra")[240].split()],
       [960 / 2 * 0.5 - 240, offset_y, 799.0])
forms = [frames_of("p", f"active DressingExtra/DressingVariant{v}")[240].split()[1] for v in "ABC"]
expect("one form shown", forms.count("true"), 1)
expect("the first again", shown(250), ("true", "false", "false"))
expect("the extra object gone", frames_of("p", "named DressingExtra").get(251), "0")
expect("announced: the change effect on", frames_of("p", "active DressingChange")[260].split()[1], "true")
expect("announced: its clip", frames_of("p", "legacy DressingChange")[260].split(" time ")[0], "clip DressingChange")
expect("announced: not yet", shown(260), ("true", "false", "false"))
# The effect's clip calls the trigger 0.4 s in: the first frame whose frames of the frame clock since reach it, or
# the one after (the clip's first frame may come before or after the probe's).
changed = next((f for f in range(261, 330) if shown(f) == ("false", "false", "true")), None)
event = 260 + next(n for n in range(1, 100) if f32(n * FRAME) >= 0.4)
expect("the third at the effect's event", changed in (event, event + 1), True)
expect("a name of none keeps the third", (shown(330), one("p", 331, "invoke Stage StageDressingSelector GetCurrentName")),
       (("false", "false", "true"), "castle"))
unknown = [l for l in open(f"{work}/p.log") if l.startswith(t["kMsgUnknownDressing"])]
expect("one line for the unknown name", [l.rstrip("\n") for l in unknown], [t["kMsgUnknownDressing"] + "volcano"])

# The glowing player draws the falling coin toward it across, frame by frame, until it lands.
coin = next((c for c in ("PickupCoin", "PickupCoins")
             if frames_of("p", f"position {c}(Clone)1/PickupBody").get(coin_frame, "missing") != "missing"), None)
expect("a coin made", coin is not None, True)
if coin:
    path = f"position {coin}(Clone)1/PickupBody"
    xs = {f: float(v.split()[0]) for f, v in frames_of("p", path).items() if f >= coin_frame and v != "missing"}
    player_x = float(one("p", coin_frame, "position Player").split()[0] or 0)
    falling = [f for f in sorted(xs) if frames_of("p", f"field {coin}(Clone)1 PickupItem landed").get(f) == "false"]
    gaps = [abs(player_x - xs[f]) for f in falling if f in xs]
    expect("the coin drifts toward the player while it falls",
           len(gaps) > 2 and all(b <= a for a, b in zip(gaps, gaps[1:])) and gaps[-1] < gaps[0], True)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
    fail "the pickups' and the dressings' readings are not the computed ones"
echo "PASS"
