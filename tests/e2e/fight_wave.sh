#!/usr/bin/env bash
# The boss's minion wave in the game's fight scene through the fight harness (virtual time, mode 0, the tutorial
# done, the player's mover resumed at frame 1): a fixture phase script whose first pattern goes from an attack step
# (quiet, no groups; the plan ends it at frame 3 by the controller's StopTimers, as its timers do) to a wave step,
# a fixture wave document (one level of 5 s, one group on the template DropRain) as the store's downloaded copy. On
# 480x320@1, 568x320@2 (screen class 3) and 512x384@2 (class 4), frame by frame: the countdown state from the
# frame the transition begins the wave; each group's three drops at the template's places plus the class's offset
# (twice for the drops on class 3) in the frame they are spawned; the marker's clock text the countdown's time each
# frame; a new group in the first frame that finds the field clear while time remains; after the time is out the
# step waiting until the last drop is gone and ending in the next frame (the attack step's transition); the
# barrier's box off from the wave's start until its end, on again after it. Two runs give the same log. A wave of
# the template MixedSquad (two sub-groups of walkers and a trap) places its five minions at their places below the
# sub-groups plus the class's offset, the trap's twice, on 480x320@1 and 568x320@2.
# The screenshot of a 480x320@1 run (two runs, the same picture) shows the first group's drops waiting at their places:
# each its fall clip's picture at its picture's read place, and the extra shown on the first variant's.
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

source "$(dirname "$0")/fight_wave_fixture.sh"
wave_fixture_documents "$config"

# The drop pools' copies, each one's place read every frame.
read -r -a copies < <(python3 - "$scene" <<'PY'
import sys
from fight_description import pools
scene = sys.argv[1]
held = dict(pools(scene, scene.rsplit("/", 1)[0] + "/sharedassets1.json"))
print(" ".join(f"{name}(Clone){k}" for name in ("DropFall", "DropHeavy") for k in range(held[name])))
PY
) || fail "no drop pools in the scene"
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 3 invoke Boss FightController StopTimers"
    echo "every field Boss FightController stateMachine.currentState"
    echo "every tag BossUnit"
    echo "every collider WaveBarrier"
    echo "every text ClockMarker(Clone)/ClockText"
    for copy in "${copies[@]}"; do
        echo "every position $copy"
    done
    # The drops' pictures for the screenshot.
    for copy in "${copies[@]}"; do
        for part in DropSprite DropExtra DropShadow; do
            echo "every position $copy/$part"
            echo "every renderer $copy/$part"
        done
        echo "every sprite $copy/DropSprite"
        echo "every sprite $copy/DropExtra"
    done
} >"$work/plan.txt"
: >"$work/touches.txt"

frames=250
# The screenshot's frame (the player's): the first group out and waiting at its places (its first drop's delay is
# 1.5 s).
shot_at=10
for run in a1 b1 a3 a4; do
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                            "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    write_fight_document "$bundle/home_$run" phase_script "$work/wave_phases.xml"
    write_fight_document "$bundle/home_$run" wave_script "$work/wave_script.xml"
    quiet_attacks "$bundle/home_$run"
    screen=480x320@1
    [ "${run#?}" = 3 ] && screen=568x320@2
    [ "${run#?}" = 4 ] && screen=512x384@2
    shot=()
    [ "${run#?}" = 1 ] && shot=(--screenshot-at "$shot_at:$work/$run.png")
    play "$bundle/home_$run" "$work/$run.log" "$frames" "$screen" "$work/touches.txt" "${shot[@]}"
    no_exceptions "$run"
    grep "^FightProbe: " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/a1.lines" "$work/b1.lines" || { diff "$work/a1.lines" "$work/b1.lines" | head; fail "two runs differ"; }
cmp -s "$work/a1.png" "$work/b1.png" || fail "two runs drew different screenshots"

# A group of sub-groups and a trap (the template MixedSquad): its minions in their spawn frame on classes 1 and 3.
cp "$work/wave_script.xml" "$work/rain_script.xml"
WAVE_TEMPLATE=MixedSquad wave_fixture_documents "$config"
python3 - "$scene" "$names" >"$work/squad_plan.txt" <<'PY' || fail "no squad plan"
import sys
from fight_description import pools
from wave_template import leaves
scene, names = sys.argv[1:3]
held = dict(pools(scene, scene.rsplit("/", 1)[0] + "/sharedassets1.json"))
print("at 1 invoke Player PlayerMover Resume")
print("at 3 invoke Boss FightController StopTimers")
print("every tag BossUnit")
for pool in sorted({name for name, _ in leaves(f"{names}/../../content/resources/Waves/MixedSquad.json")}):
    for k in range(held[pool]):
        print(f"at 3 read position {pool}(Clone){k}")
PY
for run in s1 s3; do
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                            "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
    write_fight_plan "$bundle/home_$run" <"$work/squad_plan.txt"
    write_fight_document "$bundle/home_$run" phase_script "$work/wave_phases.xml"
    write_fight_document "$bundle/home_$run" wave_script "$work/wave_script.xml"
    quiet_attacks "$bundle/home_$run"
    screen=480x320@1
    [ "$run" = s3 ] && screen=568x320@2
    play "$bundle/home_$run" "$work/$run.log" 6 "$screen" "$work/touches.txt"
    no_exceptions "$run"
done
python3 - "$work" "$scene" "$names" <<'PY' || fail "the squad's minions are not at the computed places"
import sys
import probe_frames
from fight_description import Description
from single_text import f32
from wave_template import leaves
work, scene, names = sys.argv[1:4]
flow = Description(scene, []).component("GameFlow", "GameFlowManager")["fields"]
dx = float(flow.get("offsetScreenClass3", {"x": 55})["x"])
# Every leaf of the template names a pool: the sub-groups' children one level down, the trap at the top.
template = leaves(f"{names}/../../content/resources/Waves/MixedSquad.json")
assert len(template) == 5 and any(n == "GroundTrap" for n, _ in template), template
for run, screen_class in (("s1", 1), ("s3", 3)):
    lines = open(f"{work}/{run}.log").read().split("\n")
    out = probe_frames.frames_of(lines, "tag BossUnit")[3]
    names_out = out.split()[1].split(",")
    assert int(out.split()[0]) == 5, (run, out)
    got = sorted((n.split("(Clone)")[0],) + tuple(f32(float(v)) for v in
                 probe_frames.frames_of(lines, f"position {n}")[3].split()[:2]) for n in names_out)
    # The class's offset once, and once more for the trap on class 3.
    def place(name, x, y):
        times = 2 if screen_class == 3 and name == "GroundTrap" else 1 if screen_class == 3 else 0
        return (name, f32(x + times * dx), f32(y))
    want = sorted(place(n, x, y) for n, (x, y) in template)
    assert got == want, (run, got, want)
print("the squad's minions are at the computed places")
PY

python3 - "$work" "$scene" "$work/rain_script.xml" "$frames" "$names" <<'PY' ||
import math, sys, xml.etree.ElementTree as ET
import probe_frames
from fight_description import Description
from single_text import f32
from wave_template import leaves
work, scene, document, frames, names = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
dt = f32(0.0333333)
level = ET.parse(document).getroot().find("levels")[0].attrib
duration = f32(float(level["duration"]))
template_name = ET.parse(document).getroot().find("groups")[0].attrib["template"]
# The template's children: the pool each names and its place.
children = leaves(f"{names}/../../content/resources/Waves/{template_name}.json")
assert [c[0] for c in children] == ["DropFall", "DropHeavy", "DropFall"], children
# The flow's offsets by screen class as the scene gives them, else the class's own (55, 0) and (0, 32).
flow = Description(scene, []).component("GameFlow", "GameFlowManager")["fields"]
def offset(screen_class):
    if screen_class not in (3, 4):
        return (0.0, 0.0)
    v = flow.get("offsetScreenClass%d" % screen_class, {3: {"x": 55, "y": 0}, 4: {"x": 0, "y": 32}}[screen_class])
    return (float(v["x"]), float(v["y"]))

def clock_text(v):
    """The marker's clock text of a time: minutes and seconds, two digits each, none for a time below 0."""
    if not v >= 0 or math.isinf(v):
        return "--:--"
    minutes = math.trunc(v / 60.0)
    rest = min(59, max(0, math.trunc(v - 60.0 * minutes)))
    return "%02d:%02d" % (minutes, rest)

def frame_seconds(f):
    """The game clock's step in the fight's frame f: none in the first, the nominal 0.02 s in the next, then the
    frame clock."""
    return 0.0 if f == 1 else f32(0.02) if f == 2 else dt

for run, screen_class in (("a1", 1), ("a3", 3), ("a4", 4)):
    lines = open(f"{work}/{run}.lines").read().split("\n")
    def every(reading):
        return probe_frames.frames_of(lines, reading)
    state = every("field Boss FightController stateMachine.currentState")
    units = every("tag BossUnit")
    barrier = every("collider WaveBarrier")
    text = every("text ClockMarker(Clone)/ClockText")
    count = {f: int(v.split()[0]) for f, v in units.items()}
    names_out = {f: (v.split()[1].split(",") if count[f] else []) for f, v in units.items()}
    dx, dy = offset(screen_class)
    # The plan's StopTimers at frame 3 comes before the boss's frame (the probe updates first): the transition's
    # first frame ends the attack step and, the attack phase not busy, begins the wave in that frame, its first
    # group out; the countdown runs from the next frame: the time less each frame's step; a frame that finds no minion
    # out (as the last frame left them: the minions update after the boss) spawns a group while time remains, else
    # ends the step.
    begin = min(f for f, v in state.items() if v == "TavixGame.WaveCountdownState")
    assert begin == 3, (run, begin)
    assert all(count[f] == 0 for f in range(1, begin)), (run, "units before the wave")
    assert barrier[begin - 1].startswith("enabled true "), (run, barrier[begin - 1])
    assert barrier[begin].startswith("enabled false "), (run, barrier[begin])
    remaining = duration
    spawns, end, waited = [begin], None, []
    last = max(state)
    for f in range(begin + 1, last + 1):
        remaining = f32(remaining - frame_seconds(f))
        clear = count[f - 1] == 0
        if not clear and not remaining > 0:
            waited.append(f)
        if f > begin + 1:
            # The marker's copy has started: its text is the countdown's (a time past its end shows none).
            assert text[f] == clock_text(remaining), (run, f, text[f], clock_text(remaining))
        if clear and remaining > 0:
            spawns.append(f)
        elif clear:
            end = f
            break
        assert state[f] == "TavixGame.WaveCountdownState", (run, f, state[f])
        assert barrier[f].startswith("enabled false "), (run, f, barrier[f])
    assert end is not None, (run, "the step did not end", count[last])
    assert len(spawns) >= 2, (run, "no second group while time remained", spawns)
    # The step waited past the time for the last minion, up to the frame before its end.
    assert waited and waited[-1] == end - 1, (run, end, waited[-3:])
    # Its end: the transition to the attack step (quiet: no unit), the barrier's box on again.
    assert state[end] == "TavixGame.PhaseTransitionState", (run, end, state[end])
    for f in range(end, last + 1):
        assert barrier[f].startswith("enabled true "), (run, f, barrier[f])
        assert count[f] == 0, (run, f, units[f])
    # Each group's three drops in their spawn frame: the template's places plus the class's offset, twice on class 3.
    times = 2 if screen_class == 3 else 1
    for f in spawns:
        assert count[f] == 3, (run, f, units[f])
        places = sorted((f32(float(x)), f32(float(y))) for x, y, _ in
                        (every(f"position {n}")[f].split() for n in names_out[f]))
        want = sorted((f32(x + times * dx), f32(y + times * dy)) for _, (x, y) in children)
        assert places == want, (run, f, places, want)
        pools_out = sorted(n.split("(Clone)")[0] for n in names_out[f])
        assert pools_out == sorted(c[0] for c in children), (run, f, pools_out)
    print(run, "groups at", spawns, "end at", end)
print("the wave's readings are the computed ones")
PY
    fail "the wave's readings are not the computed ones"
# The screenshot of run a1 (480x320@1), the first group waiting at its places: each drop's picture is its fall clip's
# (the clip the wave's drops play, its frames as the clip library gives them) where its picture's place read at the
# screenshot's frame puts it, just inside its corners its own background; a drop that launched with its extra shown
# (the first variant) shows the extra's own picture (its prefab's, no clip played yet) at the extra's place, its
# background on both sides just past the fall picture's edges (whichever of the two is drawn in front), in its lower
# half (the HUD's boss bar covers the top of a drop at the top right).
python3 - "$work" "$names" "$(dirname "$config")/art/fight_atlas.json" \
    "$names/../../content/resources/Sprites/FightAnimations.json" "$scene" <<'PY' || fail "the wave's drops are not drawn where they stand"
import json, sys
import prefs_lib, probe_frames
from fight_description import prefab_sprites
from fight_pixels import drawn, near, pixel
from png_rows import load
work, names, atlas_file, library_file, scene = sys.argv[1:6]
shared = scene.rsplit("/", 1)[0] + "/sharedassets1.json"
images = json.load(open(atlas_file))["images"]
t = prefs_lib.registry(names)
atlas = {i["name"]: i for i in images}
clips = {c["name"]: c for o in json.load(open(library_file))["objects"] if "spriteAnimation" in o
         for c in o["spriteAnimation"]["clips"]}
fall = [f["sprite"] for f in clips[t["kDropWordB"]]["frames"]]
assert len(set(fall)) == 1, ("a fall clip of more than one picture", fall)
lines = open(f"{work}/a1.log").read().split("\n")
frame = probe_frames.shot_frame(lines)
assert frame is not None, "no screenshot"
def at(reading):
    return probe_frames.frames_of(lines, reading)[frame]
out = at("tag BossUnit").split()
assert int(out[0]) == 3, ("not the group's three drops at the screenshot", out)
_, _, rows = load(f"{work}/a1.png")
misses, shown = [], 0
for drop in out[1].split(","):
    sprite = at(f"sprite {drop}/DropSprite").split()
    assert at(f"renderer {drop}/DropSprite") == "true", (drop, "its picture hidden")
    assert sprite[sprite.index("sprite") + 1] == fall[0] and sprite[sprite.index("clip") + 1] == t["kDropWordB"], \
        (drop, sprite)
    picture = atlas[fall[0]]
    misses += drawn(rows, picture, [float(v) for v in at(f"position {drop}/DropSprite").split()], 3)
    if at(f"renderer {drop}/DropExtra") != "true":
        continue
    shown += 1
    extra_fields = next(f for path, f, _ in prefab_sprites(shared, drop.split("(Clone)")[0]) if path == "DropExtra")
    extra = images[extra_fields["spriteIndex"]]
    sprite = at(f"sprite {drop}/DropExtra").split()
    assert sprite[sprite.index("sprite") + 1] == extra["name"], (drop, sprite, extra["name"])
    x, y = [float(v) for v in at(f"position {drop}/DropExtra").split()][:2]
    assert extra["width"] > picture["width"] + 2, (extra["name"], "no wider than the fall picture")
    for px in (x - picture["width"] / 2 - 1, x + picture["width"] / 2):
        # Its lower half: the boss's bar at the top right lies over the upper rows of a drop there.
        for py in (y - extra["height"] / 2 + 3, y - 3):
            if not near(pixel(rows, px, py), extra["background"]):
                misses.append((drop, extra["name"], px, py, pixel(rows, px, py)))
assert shown > 0, "no drop shows its extra"
assert not misses, (frame, misses)
PY
echo PASS
