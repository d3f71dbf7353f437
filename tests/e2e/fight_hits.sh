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
# second later the pop-up is gone. Two runs give the same log and screenshot. A third run's screenshots show each
# count 1 to 4 on the ones digit where the probe reads it (the digit's colour inside its corners not under the
# countdown), and none after the pop-up went.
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
        "position ComboDisplay/ComboDigits/ComboDigit1" "position Countdown/CountdownDigits/CountdownDigit0" \
        "position Countdown/CountdownDigits/CountdownDigit1" \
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

# The pop-up's count drawn: a third run of the same session takes a screenshot while each count 1 to 4 shows, a few
# frames after the frame the first run's count reached it, and one a few frames after the pop-up went (the player counts the boot scene's frames too, so a
# shot's probe frame is a few before the shot's own).
shots=$(python3 - "$work" <<'PY'
import sys
import probe_frames
lines = [l.rstrip("\n") for l in open(f"{sys.argv[1]}/a.log") if l.startswith("FightProbe: frame ")]
count = {f: int(v) for f, v in probe_frames.frames_of(lines, "field Boss BossHitReceiver comboCount").items()}
active = probe_frames.frames_of(lines, "active ComboDisplay")
first = min(f for f in count if count[f] == 1)
gone = min(f for f in active if f > first and active[f].split()[1] == "false")
print(" ".join(str(min(f for f in count if count[f] == n) + 7) for n in range(1, 5)), gone + 7)
PY
) || fail "no frames for the pop-up's screenshots: $shots"
write_fight_plan "$bundle/home_c" <"$work/plan.txt"
quiet_attacks "$bundle/home_c"
shot_args=()
for shot in $shots; do
    shot_args+=(--screenshot-at "$shot:$work/count_$shot.png")
done
play "$bundle/home_c" "$work/c.log" "$frames" 480x320@1 "$work/touches.txt" "${shot_args[@]}"
grep -v "^FightProbe: " "$work/c.log" | grep -q "Exception" && fail "an exception in run c"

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

# Each screenshot shows the count's picture on the ones digit where the probe reads the digit: its background (each
# digit's own colour in the fight's art) just inside its corners, for the count the run had reached. The digit shows
# that count through the shot's last frames.
python3 - "$work" "$names" "$shots" <<'PY' || fail "the pop-up's count is not drawn where computed"
import json, os, sys
import probe_frames
from fight_pixels import near, pixel
from png_rows import load
work, names, shots = sys.argv[1], sys.argv[2], [int(v) for v in sys.argv[3].split()]
shots, gone_shot = shots[:4], shots[4]
art = {i["name"]: i for i in json.load(open(os.path.join(names, "..", "..", "content", "art", "fight_atlas.json")))["images"]}
lines = [l.rstrip("\n") for l in open(f"{work}/c.log") if l.startswith("FightProbe: frame ")]
digit = "ComboDisplay/ComboDigits/ComboDigit1"
pictures, places = probe_frames.frames_of(lines, f"sprite {digit}"), probe_frames.frames_of(lines, f"position {digit}")
countdown = {reading: probe_frames.frames_of(lines, reading)
             for reading in (f"position Countdown/CountdownDigits/CountdownDigit{p}" for p in range(2))}
assert len(set(art[f"digit_{n}"]["background"] for n in range(0, 10))) == 10, "two digits share a colour"
for n, shot in enumerate(shots, start=1):
    window = range(shot - 4, shot + 1)
    assert all(pictures[f].split(" sprite ")[1].split()[0] == f"digit_{n}" for f in window), \
        (n, [pictures[f] for f in window])
    # The digits glide a little as the pop-up lays them out: within a pixel over the window, which the corners'
    # inset covers.
    xs, ys = zip(*([float(v) for v in places[f].split()[:2]] for f in window))
    assert max(xs) - min(xs) < 1 and max(ys) - min(ys) < 1, (n, [places[f] for f in window])
    x, y, _ = [float(v) for v in places[shot].split()]
    _, _, rows = load(f"{work}/count_{shot}.png")
    # The countdown's digits, drawn later, cover the pop-up's top: only the corners outside them show its picture
    # (the two lower ones at least).
    image = art[f"digit_{n}"]
    covers = [[float(v) for v in countdown[f"position Countdown/CountdownDigits/CountdownDigit{p}"][shot].split()[:2]]
              for p in range(2)]
    def covered(corner):
        return any(abs(corner[3] - c[0]) <= image["width"] / 2 and abs(corner[4] - c[1]) <= image["height"] / 2
                   for c in covers)
    corners = [(image["name"], fx, fy, x + fx * (image["width"] / 2 - 3), y + fy * (image["height"] / 2 - 3))
               for fx in (-1, 1) for fy in (-1, 1)]
    open_corners = [c for c in corners if not covered(c)]
    assert {(-1, -1), (1, -1)} <= {(c[1], c[2]) for c in open_corners}, (n, covers, open_corners)
    misses = [c for c in open_corners if not near(pixel(rows, c[3], c[4]), image["background"])]
    assert not misses, (n, shot, (x, y), misses)
    # Not the picture of the count before or after it.
    for other in (n - 1, n + 1):
        assert all(not near(pixel(rows, c[3], c[4]), art[f"digit_{other}"]["background"]) for c in open_corners), \
            (n, other, "drawn as the wrong count")
# Hidden, the pop-up leaves no digit of its count where its ones digit stood.
_, _, rows = load(f"{work}/count_{gone_shot}.png")
assert all(not near(pixel(rows, x + fx * 3, y - 5), art[f"digit_{n}"]["background"]) for fx in (-1, 1)
           for n in range(1, 5)), ("the pop-up still drawn after it went", gone_shot)
print("the pop-up drew the counts 1 to 4 at", places[shots[0]], "in shots", shots, "and none in shot", gone_shot)
PY
echo "PASS"
