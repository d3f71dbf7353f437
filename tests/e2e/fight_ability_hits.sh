#!/usr/bin/env bash
# The special abilities' effects on the boss and the shot's projectiles in the game's fight scene, through the fight
# harness on virtual time (480x320@1, frame clock 1/30 s, the player's mover running from frame 1, the attack phase
# placing no unit). A first short run reads where the mover keeps the player; the boss is then moved beside it with
# its depth inside the boss's small window round the player's (the powers' box is measured from the player).
#
# Run T (the timed power, two units owned, two right-half holds): every switch on of the power's box inside the
# boss's trigger is one more hit on the boss (its combo count, read each frame), while the level counter 3 is
# counted once for each use, on its first hit (the use's stop re-arms it): 1 after the first use, 2 after the
# second; each use pays one unit at its fire (the HUD's meter and charges' digits, the stored count). Runs K and B
# (the strike power, without and with the ability boost's slot): the strike's box is placed inside the boss's trigger
# in the engaged attack phase and the boss is stunned from the frame after (its stunned flag and state) for the
# strength's seconds (the third gear's value at the stored level, times the boost's), in the delayed calls' clock
# from the contact's physics step; the level counter 4 once. Run S (the shot power at the level whose value is 3):
# the first effect begins at the start clip's end, the next two at the pad's touches, each one's projectile placed
# 0.2 s after its effect began at the player plus (65, -5) and flying right; the ability ends after its third
# effect. Two runs of T give the same log.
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

boot='{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40, "m_PremiumBalance": 5,
       "m_Boosts": "BOOSTS", "m_StartPattern": ""}'
home() {  # home RUN BOOSTS: a bundle with the boost slots BOOSTS and a fresh home for RUN, the attacks quiet
    harness_bundle "$1" "${boot/BOOSTS/$2}"
    quiet_attacks "$bundle/home_$1"
}

# Where the running mover keeps the player, and the boss's depth key over its mover's height.
home pre 00000
# The fighter stands 300 across, so each shot leaves the stage (past 550) before the next is placed.
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 1 move Player 300 112 0"
    echo "at 3 read position Player"
    echo "at 3 read field Player DepthSortItem GetSortKey"
    echo "at 3 read position BossMover"
    echo "at 3 read field Boss DepthSortItem GetSortKey"
} | write_fight_plan "$bundle/home_pre"
: >"$work/none.txt"
play "$bundle/home_pre" "$work/pre.log" 4 480x320@1 "$work/none.txt"
no_exceptions pre
boss_at="$(python3 - "$work/pre.log" <<'PY'
import sys
from single_text import f32
head = "FightProbe: frame 3 "
lines = dict(l[len(head):].rstrip("\n").split(": ", 1) for l in open(sys.argv[1]) if l.startswith(head))
px, py, _ = map(float, lines["position Player"].split())
player_key = float(lines["field Player DepthSortItem GetSortKey"])
mx, my, mz = map(float, lines["position BossMover"].split())
boss_offset = float(lines["field Boss DepthSortItem GetSortKey"]) - my
# The boss's key 10 above the player's: inside the window of 25 below to 40 above; the boss 40 right of the player,
# its trigger reaching over every power's box.
print("%g %g %g" % (px + 40, player_key + 10 - boss_offset, mz))
PY
)" || fail "no places from the first run"

frames=200
plan() {  # plan POWER: the plan of a run with the selected power POWER
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 1 move Player 300 112 0"
    echo "at 2 set TouchControls FightHud selectedPower $1"
    echo "at 3 move BossMover $boss_at"
    for reading in "time" "field GameFlow AbilityManager active.kindId" "field GameFlow AbilityManager active.running" \
        "collider AbilityHitBox" "position AbilityHitBox" "position Boss/BossHitBox" \
        "field Boss DepthSortItem GetSortKey" \
        "field Player DepthSortItem GetSortKey" "field Boss BossHitReceiver comboCount" \
        "field Boss FightController stunned" "field Boss FightController stateMachine.currentState" \
        "field Boss FightController sequencer.attackPhase.stunnable" "position Player" "sprite AbilityStart" \
        "field GameFlow AbilityManager active.amount" "field PowerMeterFill sp2dSlicedSprite panelSize" \
        "field TouchControls FightHud meterCapacity" "sprite ChargesCounterDigit0" "sprite ChargesCounterDigit1" \
        "sprite AbilityEffect" "named ShotProjectile(Clone)" "position ShotProjectile(Clone)"; do
        echo "every $reading"
    done
    for f in $(seq 1 "$frames"); do
        echo "at $f invoke GameFlow LevelProgress GetLevelStat 3"
        echo "at $f invoke GameFlow LevelProgress GetLevelStat 4"
    done
}
# Right-half holds in the top right, away from the pad (key-window points from the top left); the pad's taps in the
# lower right.
hold() { printf 'f%d     began   1   460  40\nf%d     ended   1   460  40\n' "$1" "$(($1 + 24))"; }
tap() { printf 'f%d     began   2   400  260\nf%d     ended   2   400  260\n' "$1" "$(($1 + 1))"; }
{ hold 50; hold 130; } >"$work/touches_t.txt"
hold 50 >"$work/touches_k.txt"
{ hold 50; tap 110; tap 140; } >"$work/touches_s.txt"

for row in "t 1 00000" "tagain 1 00000" "k 2 00000" "b 2 00001" "s 0 00000"; do
    read -r run power boosts <<<"$row"
    home "$run" "$boosts"
    plan "$power" | write_fight_plan "$bundle/home_$run"
    touches="$work/touches_${run:0:1}.txt"
    [ "$run" = b ] && touches="$work/touches_k.txt"
    if [ "$run" = s ]; then
        # The first gear at the level whose value gives three shots, in the preference store's tree.
        write_preference_file "$bundle/home_$run" "$(python3 - "$names" "$config" <<'PY'
import json, sys
import prefs_lib
t = prefs_lib.registry(sys.argv[1])
levels = json.load(open(sys.argv[2] + "/items.json"))[t["kItemUpgradeC"]]["levels"]
level = next(i for i, l in enumerate(levels) if l["value"] == 3)
print(json.dumps({t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]: json.dumps({t["kItemUpgradeC"]: level})}))
PY
)"
    fi
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$touches"
    no_exceptions "$run"
    cp "$(app_home "$bundle/home_$run")/Library/Preferences/tavix-player.plist" "$work/$run.plist" ||
        fail "no preference file in run $run"
done
same_runs t tagain

python3 - "$work" "$names" "$config" "$scene" <<'PY' || fail "the abilities' effects are not the computed ones"
import json, os, plistlib, re, sys
import prefs_lib, probe_frames
from single_text import f32
work, names, config, scene = sys.argv[1:5]
t = prefs_lib.registry(names)
checks = probe_frames.RunChecks(work)
expect = checks.expect
FRAME, FIXED = 0.0333333, 0.02
items = json.load(open(f"{config}/items.json"))
abilities = "field GameFlow AbilityManager"

# The boss's trigger from the scene's description: its size and centre on its object below the boss.
objects = json.load(open(os.path.join(names, "..", "..", "content", "scenes", "Fight.json")))["objects"]
box_go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == t["kBossHitBoxObjectName"])
box = next(o for o in objects if o["class"] == "BoxCollider" and o["fields"]["m_GameObject"] == "@" + box_go["id"])
boss_size, boss_centre = box["fields"]["m_Size"], box["fields"]["m_Center"]

readings = {}
def every(run, reading):
    """The reading's values by frame, the run's lines read once."""
    if run not in readings:
        readings[run] = {}
        for line in checks.lines(run):
            head, _, value = line[len("FightProbe: frame "):].partition(": ")
            frame, _, name = head.partition(" ")
            readings[run].setdefault(name, {})[int(frame)] = value
    return readings[run].get(reading, {})

def nums(text):
    return [float(v) for v in text.split()]

def clock(run):
    """The run's frame clock: the scene's first frames step by the nominal 0.02 s (or hold), then by the frame
    clock; each reading is within a single's rounding of it."""
    read = {f: float(v) for f, v in every(run, "time").items()}
    times = {1: read[1]}
    for f in range(2, max(read) + 1):
        d = read[f] - read[f - 1]
        times[f] = times[f - 1] + (0.0 if d == 0 else FIXED if abs(d - FIXED) < 1e-6 else FRAME)
        if abs(times[f] - read[f]) > 1e-6:
            checks.failures.append(f"run {run}: the clock's model at frame {f}: {times[f]} for {read[f]}")
            break
    return times

def fixed_steps(times, f):
    """The fixed steps' times in frame f: the multiples of 0.02 s after the last frame's time, up to this one's."""
    k = int(times[f - 1] / FIXED + 1e-9) + 1
    steps = []
    while k * FIXED <= times[f] + 1e-9:
        steps.append(k * FIXED)
        k += 1
    return steps

def delayed(times, due, after):
    """Where a delayed call due at that time runs: the first pass after frame `after` (each frame's fixed steps,
    then the frame's own) whose clock is not before it, as (frame, in a fixed step). The engine keeps the due time and
    the clocks in single precision: a clock within a single's rounding of the due time may run it or not, so both
    outcomes of such a tie are allowed."""
    allowed = set()
    for g in range(after + 1, max(times) + 1):
        for now, in_step in [(s, True) for s in fixed_steps(times, g)] + [(times[g], False)]:
            if now > due + 1e-6:
                allowed.add((g, in_step))
                return allowed
            if now >= due - 1e-6:
                allowed.add((g, in_step))
    return allowed

def inside(run, f):
    """The powers' box live, or placed this frame, and over the boss's trigger after frame f's updates."""
    c = every(run, "collider AbilityHitBox")[f].split()
    x, y, _ = nums(every(run, "position AbilityHitBox")[f])
    w, h = float(c[7]), float(c[8])
    bx, by, _ = nums(every(run, "position Boss/" + t["kBossHitBoxObjectName"])[f])
    bx, by = bx + boss_centre["x"], by + boss_centre["y"]
    return abs(x - bx) < (w + boss_size["x"]) / 2 and abs(y - by) < (h + boss_size["y"]) / 2

def in_window(run, f):
    boss = f32(float(every(run, "field Boss DepthSortItem GetSortKey")[f]))
    player = f32(float(every(run, "field Player DepthSortItem GetSortKey")[f]))
    return player - 25 < boss < player + 40

def uses(run, kind):
    """The frame ranges the ability of that kind is active."""
    kinds = every(run, f"{abilities} active.kindId")
    frames = sorted(f for f, v in kinds.items() if v == str(kind))
    out = []
    for f in frames:
        if out and out[-1][1] == f - 1:
            out[-1][1] = f
        else:
            out.append([f, f])
    return out

def begins(run):
    """The frames an effect begins: its running flag turned on."""
    running = every(run, f"{abilities} active.running")
    return [f for f in sorted(running) if running[f] == "true" and running.get(f - 1) != "true"]

def stat(run, kind):
    return {f: int(v) for f, v in every(run, f"invoke GameFlow LevelProgress GetLevelStat {kind}").items()}

# Run T: two timed uses. Each switch on of the box over the boss is one more hit (the combo count grows), and the
# level counter 3 counts the use's first hit only; the use's stop re-arms it for the next use.
combo = {f: int(v) for f, v in every("t", "field Boss BossHitReceiver comboCount").items()}
threes, fours = stat("t", 3), stat("t", 4)
spans = uses("t", 1)
expect("run t: two timed uses", len(spans), 2)
first_hits = []
for n, (start, end) in enumerate(spans):
    began = [b for b in begins("t") if start <= b <= end]
    expect(f"run t: use {n}'s effect began once", len(began), 1)
    if not began:
        continue
    b = began[0]
    expect(f"run t: use {n}'s box over the boss as it is placed", inside("t", b), True)
    expect(f"run t: use {n}'s boss inside the window round the player", in_window("t", b), True)
    hits = [f for f in range(b, end + 2) if combo[f] > combo[f - 1]]
    # The first contact: the physics step of the frame after the box is placed.
    expect(f"run t: use {n}'s first hit", hits[:1], [b + 1])
    expect(f"run t: use {n}'s contacts reported again as the box switches", len(hits) > 2, True)
    first_hits.append(b + 1)
for f in sorted(threes):
    expect(f"run t: counter 3 at frame {f}", threes[f], sum(1 for h in first_hits if h <= f))
    expect(f"run t: counter 4 at frame {f}", fours[f], 0)
# Each use pays one of the two owned units at its fire: the HUD's meter (the charges' share of its capacity of 58
# wide) and its charges' digits (tens, ones) follow from that frame, and the stored count ends at 0.
capacity = int(every("t", "field TouchControls FightHud meterCapacity")[5])
for f in range(5, max(combo) + 1):
    charges = 2 - sum(1 for start, _ in spans if start <= f)
    meter = [f32(v) for v in nums(every("t", "field PowerMeterFill sp2dSlicedSprite panelSize")[f])]
    expect(f"run t: the meter at frame {f}", meter, [f32(f32(charges / capacity) * 58), 6])
    digits = [every("t", f"sprite ChargesCounterDigit{d}")[f].split(" sprite ")[1].split()[0] for d in (0, 1)]
    expect(f"run t: the charges' digits at frame {f}", digits, [f"digit_{charges // 10}", f"digit_{charges % 10}"])
for run, left in (("t", 0), ("k", 1), ("b", 1), ("s", 1)):
    stored = plistlib.load(open(f"{work}/{run}.plist", "rb"))[t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]]
    owned = re.search('"%s":"?(-?\\d+)' % re.escape(t["kPrefPowerCharges"]), stored)
    expect(f"run {run}: the units left in the stored preferences", owned and int(owned.group(1)), left)

# Runs K and B: the strike stuns the boss in the engaged attack phase for its strength, from the contact's step.
third = items[t["kItemUpgradeE"]]["levels"][0]["value"]
boost = items[t["kSlotName4"]]["value"]
for run, strength in (("k", f32(third)), ("b", f32(f32(third) * f32(boost)))):
    times = clock(run)
    spans = uses(run, 2)
    expect(f"run {run}: one strike", len(spans), 1)
    began = begins(run)
    if not spans or not began:
        continue
    b = began[0]
    c = every(run, "collider AbilityHitBox")[b].split()
    expect(f"run {run}: the strike's box live, 150 by 100 and 500 deep", (c[1], c[7:10]),
           ("true", ["150", "100", "500"]))
    x, y, _ = nums(every(run, "position AbilityHitBox")[b])
    px, py, _ = nums(every(run, "position Player")[b])
    expect(f"run {run}: the strike's box 25 above the player", (x, y), (px, py + 25))
    expect(f"run {run}: the strike's box over the boss", inside(run, b), True)
    expect(f"run {run}: the boss inside the window round the player", in_window(run, b), True)
    contact = b + 1
    stunned = every(run, "field Boss FightController stunned")
    states = every(run, "field Boss FightController stateMachine.currentState")
    expect(f"run {run}: the attack phase engaged at the contact",
           every(run, "field Boss FightController sequencer.attackPhase.stunnable")[contact], "true")
    expect(f"run {run}: the state before the contact", states[b] == "TavixGame.BossStunnedState", False)
    # The stun's end is a delayed call due at the contact's step time plus the strength, in single precision; it
    # runs in the first frame whose time is not before it.
    step = fixed_steps(times, contact)[0]
    recovers = {g for g, _ in delayed(times, step + strength, contact)}
    recover = next((f for f in range(contact, max(times) + 1) if stunned[f] == "false"), None)
    expect(f"run {run}: the stun's end", recover in recovers, True)
    if recover in recovers:
        for f in range(b - 5, min(recover + 5, max(times) + 1)):
            expect(f"run {run}: stunned at frame {f}", stunned[f], "true" if contact <= f < recover else "false")
    expect(f"run {run}: the stunned state at the contact", states[contact], "TavixGame.BossStunnedState")
    fours = stat(run, 4)
    for f in sorted(fours):
        expect(f"run {run}: counter 4 at frame {f}", fours[f], 1 if f >= contact else 0)

# Run S: three shots. The first effect begins at the start clip's end (the hold clip shown), the next two one
# frame after each pad touch's frame of the session; each effect's delayed step, due 0.2 s after its begin, places
# a projectile at the player plus (65, -5), which flies right at 300 a second. A step due by a fixed step's time
# runs in that fixed step, and the projectile's first frame moves it once already.
times = clock("s")
amounts = every("s", f"{abilities} active.amount")
shots = every("s", "named ShotProjectile(Clone)")
places = every("s", "position ShotProjectile(Clone)")
effects = every("s", "sprite AbilityEffect")
start = every("s", "sprite AbilityStart")
spans = uses("s", 0)
expect("run s: one use", len(spans), 1)
began = begins("s")
expect("run s: three effects", len(began), 3)
levels = items[t["kItemUpgradeC"]]["levels"]
if spans and len(began) == 3:
    first, last = spans[0]
    expect("run s: three shots at the fire", float(amounts[first]), 3.0)
    expect("run s: the first begins with the hold clip", start[began[0]].endswith("clip " + t["ShotAbilityHoldClip"]),
           True)
    expect("run s: the pads' touches begin the others", [b - tap for b, tap in zip(began[1:], (110, 140))], [1, 1])
    for n, b in enumerate(began):
        expect(f"run s: effect {n}'s clip", effects[b].endswith("clip " + t["ShotAbilityEffectClip"]), True)
        outcomes = delayed(times, times[b] + 0.2, b)
        placed = next((g for g in range(b + 1, max(times) + 1) if shots.get(g) == "1"), None)
        if placed not in {g for g, _ in outcomes}:
            checks.failures.append(f"run s: projectile {n} placed at {placed}, expected one of {sorted(outcomes)}")
            continue
        expect(f"run s: projectile {n} placed", (shots.get(placed - 1), shots.get(placed)), ("0", "1"))
        px, py, _ = nums(every("s", "position Player")[placed])
        x, y, _ = nums(places[placed])
        moves = {300 * (times[placed] - times[placed - 1]) if in_step else 0 for g, in_step in outcomes if g == placed}
        expect(f"run s: projectile {n}'s place", (any(abs(x - (px + 65 + m)) < 1e-3 for m in moves), y),
               (True, py - 5))
        x2, _, _ = nums(places[placed + 1])
        expect(f"run s: projectile {n}'s flight", abs(x2 - x - 300 * (times[placed + 1] - times[placed])) < 1e-3, True)
        # Its effect's end counts the shot.
        ended = next(f for f in range(b, last + 1) if every("s", f"{abilities} active.running")[f] == "false")
        expect(f"run s: shots left after effect {n}", float(amounts[ended]), 2.0 - n)
    # The third effect's end leaves none: the next frame's tick ends the ability.
    ended = next(f for f in range(began[2], last + 1) if every("s", f"{abilities} active.running")[f] == "false")
    expect("run s: the ability's last frame", last, ended)

sys.exit(checks.finish())
PY
echo "PASS"
