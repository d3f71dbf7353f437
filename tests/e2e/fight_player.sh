#!/usr/bin/env bash
# The player in the game's fight scene through the fight harness on virtual time, driven by a touch session whose
# points follow the halves' and the pad's geometry, at 480x320@1 (screen class 1) and 568x320@2 (class 3):
# a fast swipe right on the left half moves the fighter from its scene place to the right lane of the class in one
# tween of 0.15 s and a double tap on the left half (through the scene's tap item) switches it to the left lane,
# each frame's x the tween engine's linear steps; a tap in the pad's corner plays the tap attack, whose frame events put the strike box at the
# frame table's offsets from the player, sized to the table's width and height and 500 deep and live as the table
# says, row after row; a 0.5 s hold on the right half shows the charge effect on the frames its float hold counter
# gives and fires nothing, a 0.8 s hold shows it until the counter passes 0.7 s and sets the game flow's power
# flag. Two runs at 480x320@1 give the same log and screenshot. A session of twenty fingers, touches outside the
# screen, an end without a beginning and phases out of order runs without an exception or an error. Planned damage
# lowers the health by the damage over the defence (a defence of 0 takes it whole) and the HUD's player bar to the
# width of that share, changes nothing during the hurt blink or on a raised shield, whose second hit drops it; a hit
# past the health slides the fighter 50 back in 1 s, a swipe after it moves nothing, and the flow's revive restores
# the full health and the bar. A planned shot projectile carries its damage and flies right at 300 a second until
# it is destroyed past 550.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
frames_text="$9"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"

frames=260
flow="GameFlow GameFlowManager"
{
    # The left half's swipes also walk the fighter on the floating stick; at speed 0 only the lanes' tweens move it.
    echo "at 1 invoke Player PlayerMover StopMoving"
    for reading in "position Player" "position AttackHitBox" "collider AttackHitBox" "sprite FighterSprite" \
        "renderer ChargeEffect" "field $flow powerUsed"; do
        echo "every $reading"
    done
} >"$work/plan.txt"
# Key-window points from the top left: the left half's swipe at 30 points a frame, a double tap on the left half
# (its two presses 3 frames apart), the pad's tap in the lower right, then a short and a long hold in the top right,
# away from the pad.
cat >"$work/touches.txt" <<'TOUCHES'
f40     began   0   40   200
f41     moved   0   70   200
f42     moved   0   100  200
f43     moved   0   130  200
f44     moved   0   160  200
f45     ended   0   160  200
f70     began   3   60   100
f71     ended   3   60   100
f73     began   3   60   100
f74     ended   3   60   100
f100    began   2   400  260
f101    ended   2   400  260
f150    began   1   460  40
f165    ended   1   460  40
f200    began   1   460  40
f224    ended   1   460  40
TOUCHES

# Bad input: twenty fingers at once over both halves and the pad, touches outside the screen, a finger that ends
# without beginning and phases out of order; the run must go on without an exception or an error.
{
    for finger in $(seq 0 19); do
        echo "f30     began   $finger   $((20 + finger * 22))   $((40 + finger * 12))"
    done
    for finger in $(seq 0 19); do
        echo "f32     moved   $finger   $((25 + finger * 22))   $((10 + finger * 14))"
    done
    for finger in $(seq 0 19); do
        echo "f34     ended   $finger   $((25 + finger * 22))   $((10 + finger * 14))"
    done
    echo "f40     began   3   -50   500"
    echo "f42     moved   3   900   -40"
    echo "f44     ended   3   900   -40"
    echo "f50     ended   7   100   100"
    echo "f52     moved   8   400   260"
    echo "f53     began   8   400   260"
    echo "f54     cancelled 8   400   260"
    echo "f55     ended   8   400   260"
    echo "f56     ended   8   400   260"
} >"$work/bad_touches.txt"

# Planned damage: a hit of a quarter (the full health is the first rank's 1), a second during the hurt blink, a raised
# shield's two hits, a hit past the health (the death's slide), a swipe after the death and the flow's revive; the
# HUD's player bar after each. A planned shot projectile flies across the stage.
cat >"$work/damage_touches.txt" <<'TOUCHES'
f170    began   0   40   200
f171    moved   0   70   200
f172    moved   0   100  200
f173    moved   0   130  200
f174    moved   0   160  200
f175    ended   0   160  200
TOUCHES
fighter="Player PlayerFighter"
{
    for reading in "position Player" "field $fighter GetHealth" "field $fighter IsShieldActive" \
        "field $fighter IsBusy" "field PlayerBar sp2dSlicedSprite panelSize" "renderer PlayerBar" \
        "position ShotProjectile(Clone)"; do
        echo "every $reading"
    done
    # A shot flying right above the stage, clear of the boss's boxes.
    echo "at 20 instantiate Abilities/ShotProjectile 100 250 0"
    echo "at 21 read field ShotProjectile(Clone) SpawnValueCarrier floatValue"
    echo "at 21 read field ShotProjectile(Clone) ShotProjectile baseDamage"
    echo "at 5 read field $fighter GetMaxHealth"
    echo "at 5 read field $fighter defence"
    echo "at 10 invoke $flow DamagePlayer false 0.25 0"
    echo "at 12 invoke $flow DamagePlayer false 0.25 0"
    echo "at 60 invoke $fighter RaiseShield"
    echo "at 61 invoke $flow DamagePlayer false 0.25 0"
    echo "at 95 invoke $flow DamagePlayer false 0.25 0"
    echo "at 130 invoke $flow DamagePlayer false 100000 0"
    echo "at 190 invoke $flow RevivePlayer"
} >"$work/plan_damage.txt"

# A double tap on the left half, outside the panel, while the pause menu is open: the menu's guard takes both
# presses, so the fighter stays in its lane through the pause and after it (the fight's clock stands still in the
# pause, so any two taps there would be a double tap).
{
    echo "every position Player"
    echo "at 20 invoke $flow OpenPauseMenu"
    echo "at 25 read active PauseMenu(Clone)"
    echo "at 60 invoke $flow ClosePauseMenu"
} >"$work/plan_pause.txt"
cat >"$work/pause_touches.txt" <<'TOUCHES'
f30     began   3   40   300
f31     ended   3   40   300
f33     began   3   40   300
f34     ended   3   40   300
TOUCHES

no_exceptions() {
    grep -v "^FightProbe: " "$work/$1.log" | grep -B2 -A6 "Exception" | head -30 | grep . &&
        fail "an exception in run $1"
    return 0
}

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in s1 s1again s3; do
    screen=480x320@1
    [ "$run" = s3 ] && screen=568x320@2
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    quiet_attacks "$bundle/home_$run"
    play "$bundle/home_$run" "$work/$run.log" "$frames" "$screen" "$work/touches.txt" \
        --screenshot-at "120:$work/$run.png"
    no_exceptions "$run"
done
write_fight_plan "$bundle/home_damage" <"$work/plan_damage.txt"
quiet_attacks "$bundle/home_damage"
: >"$work/no_touches.txt"
play "$bundle/home_damage" "$work/damage.log" 230 480x320@1 "$work/damage_touches.txt"
no_exceptions damage
write_fight_plan "$bundle/home_pause" <"$work/plan_pause.txt"
quiet_attacks "$bundle/home_pause"
play "$bundle/home_pause" "$work/pause.log" 90 480x320@1 "$work/pause_touches.txt"
no_exceptions pause
write_fight_plan "$bundle/home_bad" <"$work/plan.txt"
quiet_attacks "$bundle/home_bad"
play "$bundle/home_bad" "$work/bad.log" 80 480x320@1 "$work/bad_touches.txt"
no_exceptions bad
for run in s1 s1again; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " \
        -e "^tavix-player: presented frame 120 written to " "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/s1.compared" "$work/s1again.compared" ||
    { diff "$work/s1.compared" "$work/s1again.compared" | head -20; fail "two runs of one session differ"; }
cmp -s "$work/s1.png" "$work/s1again.png" || fail "two runs of one session drew different screenshots"

python3 - "$work" "$names" "$frames_text" "$config" "$scene" <<'PY' || fail "the player's readings are not the computed ones"
import json, re, sys
import prefs_lib, probe_frames
from fight_description import Description, Placement
from single_text import f32
from tween_steps import linear_steps
import xml.etree.ElementTree as ET
work, names, frames_file, config, scene = sys.argv[1:6]
t = prefs_lib.registry(names)
FRAME = f32(0.0333333)

def nums(text):
    return [float(v) for v in text.split()]

# The tap attack's table, frame by frame: offset, size, live.
root = ET.parse(frames_file).getroot()
tap = [[(float(f.get("x")), float(f.get("y")), float(f.get("width")), float(f.get("height")),
         f.get("live") == t["TrueFlagText"]) for f in a if f.tag != ET.Comment] for a in root][0]

def charge_frames(held):
    """The frames of a press held for `held` frames (release on the next) that show the charge effect, and whether
    the power fires: the right zone's counter in singles, the press frame counting its own delta."""
    hold, charging, playing, shown, fired = f32(0), True, False, 0, False
    for _ in range(held):
        if playing:
            hold = f32(hold + FRAME)
            if hold > f32(0.7):
                playing, fired = False, True
        if charging:
            hold = f32(hold + FRAME)
            if hold > f32(0.3):
                charging, playing = False, True
        shown += playing
    return shown, fired

def lane_tween(start, dx, seconds=0.15):
    """The x a lane tween writes on each of its frames that moves the fighter."""
    return linear_steps(start, dx, seconds, FRAME)

# The lanes by screen class: (right, left).
LANES = {1: (270, 80), 3: (380, 95)}
for run, screen_class in (("s1", 1), ("s3", 3)):
    right, left = LANES[screen_class]
    lines = [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightProbe: frame ")]
    def every(reading):
        return probe_frames.frames_of(lines, reading)
    xs = every("position Player")
    frames = sorted(xs)
    assert frames == list(range(frames[0], frames[-1] + 1)), (run, "a frame without the player's position")
    seq = [f32(nums(xs[f])[0]) for f in frames]
    # The swipe's move from the scene's 120 to the class's right lane, then the double tap's switch from the right
    # lane (past the middle of 240) to the left one: on every frame of each the x the tween engine's steps give,
    # then the lane's x until the next move.
    swipe = lane_tween(120, f32(right - 120))
    switch = lane_tween(right, f32(left - right))
    assert seq[0] == 120, (run, seq[0])
    first = next(i for i, x in enumerate(seq) if x != 120)
    assert seq[first:first + len(swipe)] == swipe, (run, seq[first:first + len(swipe)], swipe)
    second = next(i for i in range(first + len(swipe), len(seq)) if seq[i] != right)
    assert all(x == right for x in seq[first + len(swipe):second]), run
    # The swipe fires on the first of its touch frames whose distance from the press passes the class's distance at
    # more than the scaled speed; the switch on the double tap's second press, at touch frame 73. Each tween's first
    # moving step comes as many frames after its call.
    scale, distance = (1, 60) if screen_class == 1 else (2, 120)
    swipe_points = [(40, 40), (41, 70), (42, 100), (43, 130), (44, 160)]
    fired = next(f for f, x in swipe_points[1:]
                 if (x - 40) * scale > distance and (x - 40) * scale / ((f - 40) * FRAME) > 400 * scale)
    assert frames[second] - frames[first] == 73 - fired, (run, frames[first], frames[second], fired)
    assert seq[second:second + len(switch)] == switch, (run, seq[second:second + len(switch)], switch)
    assert all(x == left for x in seq[second + len(switch):]), (run, "a move after the double tap's")
    # The tap attack: the strike box's states over the clip, consecutive repeats merged, are the table's rows.
    clips = every("sprite FighterSprite")
    boxes, colliders = every("position AttackHitBox"), every("collider AttackHitBox")
    playing = [f for f in frames if clips.get(f, "").endswith("clip " + t["AttackClip0"])]
    assert playing, (run, "no tap attack")
    states = []
    for f in range(playing[0], playing[-1] + 3):
        c = colliders[f].split()
        state = (tuple(nums(boxes[f])), c[1] == "true", tuple(float(v) for v in c[7:10]))
        if not states or states[-1] != state:
            states.append(state)
    px, py, pz = nums(xs[playing[0]])
    want = [((px + x, py + y, pz), live, (w, h, 500.0)) for x, y, w, h, live in tap]
    assert states == want or states[1:] == want, (run, states, want)
    # The holds: the charge effect's frames and the power flag.
    shown = every("renderer ChargeEffect")
    runs, current = [], 0
    for f in frames:
        if shown.get(f) == "true":
            current += 1
        elif current:
            runs.append(current)
            current = 0
    short, short_fires = charge_frames(165 - 150)
    long_, long_fires = charge_frames(224 - 200)
    assert not short_fires and long_fires
    assert runs == [short, long_], (run, runs, short, long_)
    power = every(f"field GameFlow GameFlowManager powerUsed")
    assert power[frames[0]] == "false" and power[frames[-1]] == "true", (run, power[frames[0]], power[frames[-1]])
# The damage: health less damage over defence, nothing during the blink or on a raised shield, the death's slide
# of 50 over 1 s, the revive's full health.
lines = [l for l in open(f"{work}/damage.log").read().split("\n") if l.startswith("FightProbe: frame ")]
def at(reading):
    return probe_frames.frames_of(lines, reading)
full = f32(float(at("field Player PlayerFighter GetMaxHealth")[5]))
defence = f32(float(at("field Player PlayerFighter defence")[5]))
health = {f: f32(float(v)) for f, v in at("field Player PlayerFighter GetHealth").items()}
xs = {f: nums(v)[0] for f, v in at("position Player").items()}
assert health[9] == full, (health[9], full)
# The armour's first level is a defence of 1; a defence of 0 would take the damage whole.
after = f32(full - f32(f32(0.25) / (defence if defence > 0 else f32(1))))
assert after > 0, (full, defence)
assert health[10] == after and health[12] == after, (health[10], health[12], after)
assert at("field Player PlayerFighter IsBusy")[11] == "true"
shield = at("field Player PlayerFighter IsShieldActive")
assert health[61] == after and shield[61] == "true", health[61]
# The shield of strength 2 drops at its second hit, the health still untouched.
assert health[95] == after and shield[95] == "false", (health[95], shield[95])
assert health[130] <= 0
assert xs[129] - xs[170] == 50, (xs[129], xs[170])
assert health[190] == full, (health[190], full)
# The death shut the left zone: the swipe of frames 170 to 175 leaves the fighter where the slide ended.
assert all(xs[f] == xs[165] for f in range(165, 190)), [xs[f] for f in range(165, 190)]
# The HUD's player bar: on every frame the width of the health over the full health (none below 0) of the bar's
# 100, the last health the flow showed; shown while above 0. The planned values: full, a quarter less, kept in the
# blink and on the shield, none at the death, full again after the revive.
bars = {f: nums(v) for f, v in at("field PlayerBar sp2dSlicedSprite panelSize").items()}
shown = at("renderer PlayerBar")
def bar_width(h):
    return f32(f32(max(h, 0) / full) * 100)
for f in range(5, 230):
    assert bars[f] == [bar_width(health[f]), 8], (f, bars[f], health[f])
    if health[f] / full > 0.2:
        assert shown[f] == "true", (f, shown[f])
want = {9: 100, 10: f32(f32(after / full) * 100), 12: f32(f32(after / full) * 100), 61: f32(f32(after / full) * 100),
        95: f32(f32(after / full) * 100), 130: 0, 190: 100}
assert {f: bars[f][0] for f in want} == want, ({f: bars[f][0] for f in want}, want)
assert want[10] < 100
# The shot: its damage on its carrier is its base times the stored damage level's value of the items; it flies
# right at 300 a second, x rising by the single step of 300 times the frame on each frame, and goes once past 550.
items = json.load(open(f"{config}/items.json"))
prefs = json.load(open(f"{config}/default_prefs.json"))
level = items[t["kItemUpgradeA"]][t["kCfgLevels"]][prefs[t["kItemUpgradeA"]]]
base = f32(float(at("field ShotProjectile(Clone) ShotProjectile baseDamage")[21]))
carried = f32(float(at("field ShotProjectile(Clone) SpawnValueCarrier floatValue")[21]))
assert carried == f32(base * f32(level[t["kLevelValue"]])), (carried, base, level)
shot = at("position ShotProjectile(Clone)")
flying = sorted(f for f, v in shot.items() if v != "missing")
assert flying == list(range(flying[0], flying[-1] + 1)) and flying[0] in (20, 21), flying
assert all(shot[f] == "missing" for f in range(flying[-1] + 1, 230)), "the shot stays past 550"
shot_xs = [f32(nums(shot[f])[0]) for f in flying]
step = f32(f32(300) * FRAME)
assert shot_xs[0] in (100, f32(100 + step)), shot_xs[0]
assert all(b == f32(a + step) for a, b in zip(shot_xs, shot_xs[1:])), shot_xs
# The probe reads before the shot's own step of the frame: the last x it reads is short of 550, and the step that
# passes 550 destroys the shot before the next reading.
assert all(x <= 550 for x in shot_xs) and f32(shot_xs[-1] + step) > 550, shot_xs[-3:]
assert all(nums(shot[f])[1] == 250 for f in flying)
lines = [l for l in open(f"{work}/pause.log").read().split("\n") if l.startswith("FightProbe: frame ")]
assert probe_frames.frames_of(lines, "active PauseMenu(Clone)")[25] == "self true hierarchy true"
paused = probe_frames.frames_of(lines, "position Player")
assert sorted(paused) == list(range(min(paused), 90)) and min(paused) <= 20, sorted(paused)[:3]
# The open menu pauses the mover and the close at frame 60 resumes it; the fighter's place, inside its arena (spawn
# zone A's box where the zone's anchor puts it on this screen), is kept through both. A lane switch would show as a
# tween's steps on the way, or a lane's x.
main = json.load(open(f"{work}/mainData.json"))["objects"]
d = Description(scene, next(o for o in main if o["class"] == "TagManager")["fields"]["tags"])
zone = t["kSpawnZoneAName"]
box = d.component(zone, "BoxCollider")["fields"]
at = Placement(d).world(zone, Placement(d).extents(480, 320, 1))
def edges(index, axis):
    centre, half = f32(at[index] + box["m_Center"][axis]), f32(box["m_Size"][axis] / 2)
    return f32(centre - half), f32(centre + half)
(left, right), (bottom, top) = edges(0, "x"), edges(1, "y")
start = d.world(t["kPlayerObjectName"])[:2]
assert left < start[0] < right and bottom < start[1] < top, (start, left, right, bottom, top)
for f, v in sorted(paused.items()):
    assert nums(v)[:2] == start, ("the double tap in the pause moved the fighter", f, v, start)
print("player readings as computed")
PY
echo "fight player: lanes, attack frames and charge as computed"
