#!/usr/bin/env bash
# The player's strikes on the boss in the game's fight scene through the fight harness (480x320@1, virtual time,
# frame clock 1/30 s): the plan gives the boss 100 energy, brings it down to the player's depths (its attack
# documents without groups, so it stays there) and puts the player beside it at a depth inside the boss's window,
# and four pad taps play the tap attack. On the frame after each one whose strike box is live and
# inside the boss's trigger (both read from the probe, the trigger's size from the scene's description), the boss's
# combo count grows by one, its energy falls by the strike's damage over the boss's defence, the boss flashes, the
# score gains 100 times the multiplier and a hit sound starts; the HUD's boss bar ends at the energy's fraction of
# its width. The combo pop-up shows from the first hit with the count on its ones digit; the count returns to 0 on
# the first frame more than a second after the last hit's physics step, which plays the pop-up's hide clip, and a
# second later the pop-up is gone. Two runs give the same log and screenshot.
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

frames=200
taps="60 75 90 105"
receiver="Boss BossHitReceiver"
{
    # The boss's key is its y + 80, the player's its y - 34: the boss at 40 is in reach of the fighter at 140.
    echo "at 3 move BossMover 340 40 0"
    echo "at 3 move Player 262 140 0"
    # The first attack phase's energy is the phase's to give; here the boss has 100.
    echo "at 4 invoke Boss FightController SetEnergy 100"
    for reading in "collider AttackHitBox" "position AttackHitBox" "position Boss/BossHitBox" \
        "field $receiver comboCount" \
        "active ComboDisplay" "legacy ComboDisplay" "sprite ComboDisplay/ComboDigits/ComboDigit1" \
        "field Boss FightController energy" "field GameFlow GameFlowManager score" \
        "field GameFlow GameFlowManager multiplier" "field Boss DepthSortItem GetSortKey" \
        "field Player DepthSortItem GetSortKey" "field BossBar sp2dSlicedSprite panelSize" \
        "field Boss FightController currentTint" "sounds"; do
        echo "every $reading"
    done
    echo "at 5 read field Boss FightController maxEnergy"
    echo "at 5 read field $receiver defenceFactor"
    echo "at 5 read field AttackHitBox SpawnValueCarrier floatValue"
} >"$work/plan.txt"
# The pad's taps in the lower right, key-window points from the top left.
for tap in $taps; do
    printf 'f%d     began   2   400  260\nf%d     ended   2   400  260\n' "$tap" "$((tap + 1))"
done >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in a b; do
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    quiet_attacks "$bundle/home_$run"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/touches.txt" \
        --screenshot-at "80:$work/$run.png"
    grep -v "^FightProbe: " "$work/$run.log" | grep -B2 -A6 "Exception" | head -30 | grep . &&
        fail "an exception in run $run"
done
for run in a b; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " \
        -e "^tavix-player: presented frame 80 written to " "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/a.compared" "$work/b.compared" ||
    { diff "$work/a.compared" "$work/b.compared" | head -20; fail "two runs of one session differ"; }
cmp -s "$work/a.png" "$work/b.png" || fail "two runs of one session drew different screenshots"

python3 - "$work" "$names" "$frames" "$taps" "$scene" <<'PY' || fail "the hits' readings are not the computed ones"
import json, os, sys
import prefs_lib, probe_frames
from single_text import f32
work, names, frames, taps, scene = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split(), sys.argv[5]
t = prefs_lib.registry(names)
FRAME = 0.0333333
lines = [l.rstrip("\n") for l in open(f"{work}/a.log") if l.startswith("FightProbe: frame ")]
def every(reading):
    return probe_frames.frames_of(lines, reading)
def nums(text):
    return [float(v) for v in text.split()]

# The boss's trigger from the scene's description: its size and centre on its object below the boss.
source = os.path.join(names, "..", "..", "content", "scenes", "Fight.json")
objects = json.load(open(source))["objects"]
box_go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == t["kBossHitBoxObjectName"])
box = next(o for o in objects if o["class"] == "BoxCollider" and o["fields"]["m_GameObject"] == "@" + box_go["id"])
size, centre = box["fields"]["m_Size"], box["fields"]["m_Center"]

colliders, boxes = every("collider AttackHitBox"), every("position AttackHitBox")
bosses = every("position Boss/" + t["kBossHitBoxObjectName"])
count = {f: int(v) for f, v in every(f"field Boss BossHitReceiver comboCount").items()}
last = max(count)

def inside(f):
    """The strike box live and overlapping the boss's trigger after frame f's updates."""
    c = colliders[f].split()
    if c[1] != "true":
        return False
    x, y, _ = nums(boxes[f])
    cx, cy = x + float(c[3]), y + float(c[4])
    w, h = float(c[7]), float(c[8])
    bx, by, _ = nums(bosses[f])
    bx, by = bx + centre["x"], by + centre["y"]
    return abs(cx - bx) < (w + size["x"]) / 2 and abs(cy - by) < (h + size["y"]) / 2

# The player's depth inside the boss's small window (the strike is measured from the player).
boss_key = f32(float(every("field Boss DepthSortItem GetSortKey")[10]))
player_key = f32(float(every("field Player DepthSortItem GetSortKey")[10]))
assert boss_key > player_key - 25 and boss_key < player_key + 40, (boss_key, player_key)
# Each tap's first frame inside: the physics step of the next frame reports the contact.
entered, was = [], False
for f in range(1, last + 1):
    now = inside(f)
    if now and not was:
        entered.append(f + 1)
    was = now
assert len(entered) == len(taps), (entered, taps)
assert all(int(a) < e for a, e in zip(taps, entered)), (taps, entered)
hits = entered
# The combo count: n from the n-th hit's frame; 0 from the first frame more than a second after the last hit. A
# hit's time is its physics step's: the first fixed step (0.02 s, the engine's default, which the harness keeps)
# after the frame before the hit frame.
FIXED = 0.02
def clock(f):
    return f * FRAME
def step_time(f):
    k = int(clock(f - 1) / FIXED) + 1
    assert k * FIXED <= clock(f) and abs(k * FIXED - clock(f - 1)) > 1e-4, (f, k)
    return k * FIXED
reset = next(f for f in range(hits[-1] + 1, last + 1) if clock(f) - step_time(hits[-1]) > 1.0 + 1e-4)
assert all(abs(clock(f) - step_time(hits[-1]) - 1.0) > 1e-4 for f in range(hits[-1], last + 1))
for f in range(2, last + 1):
    n = sum(1 for h in hits if h <= f)
    want = 0 if f >= reset else n
    assert count[f] == want, (f, count[f], want, hits, reset)
# The pop-up: hidden before the first hit, shown from it with the count on its ones digit, the hide clip from the
# reset and gone a second later.
active = every("active ComboDisplay")
legacy = every("legacy ComboDisplay")
digit = every("sprite ComboDisplay/ComboDigits/ComboDigit1")
# The delayed hide is due at the reset's time plus 1 s, in the delayed calls' single-precision clock, and runs on the
# first frame whose time is not before it.
due = f32(f32(clock(reset)) + f32(1.0))
gone = next(f for f in range(reset + 1, last + 1) if f32(clock(f)) >= due)
for f in range(2, last + 1):
    shown = hits[0] <= f < gone
    assert active[f].split()[1] == ("true" if shown else "false"), (f, active[f], hits[0], gone)
    if hits[0] <= f < reset:
        n = sum(1 for h in hits if h <= f)
        assert digit[f].split(" sprite ")[1].split()[0] == f"digit_{n}", (f, digit[f], n)
for h in hits:
    assert t["ComboShowAnimation"] in legacy[hits[0]], legacy[hits[0]]
assert t["ComboHideAnimation"] in legacy[reset], legacy[reset]
# The energy through the defence, the boss bar's width, the score and the sound of each hit.
full = f32(float(every("field Boss FightController maxEnergy")[5]))
defence = f32(float(every(f"field Boss BossHitReceiver defenceFactor")[5]))
damage = f32(float(every("field AttackHitBox SpawnValueCarrier floatValue")[5]))
assert damage > 0, damage
energy = every("field Boss FightController energy")
score = every("field GameFlow GameFlowManager score")
multiplier = every("field GameFlow GameFlowManager multiplier")
bar = every("field BossBar sp2dSlicedSprite panelSize")
sounds = every("sounds")
tint = every("field Boss FightController currentTint")
e = f32(float(energy[4]))
assert e == full, (e, full)
for f in range(5, last + 1):
    m = int(multiplier[f])
    if f in hits:
        e = f32(max(f32(0), f32(e - f32(damage / defence))))
        assert t["kSoundHitA"] in sounds[f] or t["kSoundHitB"] in sounds[f], (f, sounds[f])
        assert tint[f] != tint[f - 1], (f, "no flash", tint[f])
    assert f32(float(energy[f])) == e, (f, energy[f], e)
    # Besides the hits' 100 points each, the fight's clock gives at most one point a frame (both times the
    # multiplier).
    gained = int(score[f]) - int(score[f - 1]) - (100 * m if f in hits else 0)
    assert gained in (0, m), (f, score[f - 1], score[f], m)
width = float(bar[last].split()[0])
assert abs(width - 100 * e / full) < 1e-3, (bar[last], e, full)
print("hits as computed: frames", hits, "reset", reset, "gone", gone, "energy", e)
PY
echo "PASS"
