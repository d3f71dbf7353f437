#!/usr/bin/env bash
# A shot projectile clearing a walker of the boss's attack in the game's fight scene through the fight harness
# (virtual time, mode 0, the tutorial done, the fixture documents of tavix_fight_attack_phase) at 480x320@1: a shot
# placed by plan in the released walker's lane flies right at 300 a second; on the frame after the first frame whose
# readings put the shot's box over the walker's, the walker goes back to its pool (one boss unit fewer) and the
# shot's own hit effect shows at the shot's place of that frame, gone once its clip has played. A shot 30 above the
# lane passes the walker, which walks on, and leaves no effect. Two runs of the clearing give the same log. With the
# walkers' group prompted, the combo row shows an icon for each; the clearing ticks the walker's icon in the frame it
# resolves (its clip and the hit sound of the row's first of two), the row staying open for the second.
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

frames=200
shot_frame=120
screen=480x320@1
fixture_home='{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
               "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
# run NAME LINE...: the fixture fight with the plan's readings and the extra plan lines, its probe lines kept.
run() {
    harness_bundle "$1" "$fixture_home"
    { cat "$work/plan.txt"; printf '%s\n' "${@:2}"; } | write_fight_plan "$bundle/home_$1"
    write_fight_document "$bundle/home_$1" phase_script "$work/phase_script.xml"
    # The combo run plays the walkers' group prompted.
    local document="$work/attack_script.xml"
    [ "$1" = combo ] && document="$work/attack_combo.xml"
    write_fight_document "$bundle/home_$1" attack_script "$document"
    play "$bundle/home_$1" "$work/$1.log" "$frames" "$screen" "$work/touches.txt"
    no_exceptions "$1"
    grep "^FightProbe: " "$work/$1.log" >"$work/$1.lines"
}
: >"$work/touches.txt"
# A first run finds the first step's walker (the one unit of the first frame) and its lane: its height on the frame
# before the shot, once it walks on its own.
echo "every tag BossUnit" >"$work/plan.txt"
echo "every position FootMelee(Clone)5" >>"$work/plan.txt"
run lane
walker=$(grep -m1 "^FightProbe: frame 1 tag BossUnit: 1 " "$work/lane.lines" | sed 's/.*: 1 //')
[ -n "$walker" ] || fail "no single walker placed by the first step"
echo "every tag BossUnit" >"$work/plan.txt"
echo "every position $walker" >>"$work/plan.txt"
run lane
lane_y=$(grep -m1 "^FightProbe: frame $((shot_frame - 1)) position $walker: " "$work/lane.lines" | awk '{print $(NF-1)}')
[ -n "$lane_y" ] || fail "the walker $walker has no place on frame $((shot_frame - 1))"
{
    echo "every tag BossUnit"
    echo "every position $walker"
    echo "every position ShotProjectile(Clone)"
    echo "every named ShotHitEffect(Clone)"
    echo "every position ShotHitEffect(Clone)"
} >"$work/plan.txt"
run hit "at $shot_frame instantiate Abilities/ShotProjectile 100 $lane_y 0"
run again "at $shot_frame instantiate Abilities/ShotProjectile 100 $lane_y 0"
cmp -s "$work/hit.lines" "$work/again.lines" || { diff "$work/hit.lines" "$work/again.lines" | head; fail "two runs differ"; }
python3 - "$work/attack_script.xml" "$work/attack_combo.xml" <<'PY' || fail "no prompted walker document"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
tree.getroot().find("groups/group").set("prompted", "true")
tree.write(sys.argv[2])
PY
{
    for reading in "field Boss ComboChallenge active" "field Boss ComboChallenge done" \
        "field Boss ComboChallenge remaining" "field Boss ComboChallenge key" \
        "field ComboAnchor/ComboIcon(Clone) ComboIcon state" "field ComboAnchor/ComboIcon(Clone) ComboIcon serial" \
        "legacy ComboAnchor/ComboIcon(Clone)" "field $walker BossUnit serial" "field $walker BossUnit groupNumber" \
        sounds; do
        echo "every $reading"
    done
} >>"$work/plan.txt"
run combo "at $shot_frame instantiate Abilities/ShotProjectile 100 $lane_y 0"
run above "at $shot_frame instantiate Abilities/ShotProjectile 100 $(python3 -c "print($lane_y + 30)") 0"

python3 - "$work" "$config/.." "$walker" "$shot_frame" "$frames" "$names" <<'PY' || fail "the shot's clearing is not the computed one"
import glob, json, sys
import prefs_lib, probe_frames
from single_text import f32
work, content, walker, shot_frame, frames = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
dt = f32(0.0333333)
t = prefs_lib.registry(sys.argv[6])

def objects_of(path):
    return {o["id"]: o for o in json.load(open(path))["objects"]}

def named(objects, name):
    return next(o for o in objects.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)

def part(objects, owner, cls):
    for c in owner["fields"]["m_Component"]:
        record = objects.get(c["component"][1:])
        if record is not None and record["class"] == cls:
            return record["fields"]
    raise SystemExit("no %s on %s" % (cls, owner["fields"]["m_Name"]))

def half_box(objects, name):
    size = part(objects, named(objects, name), "BoxCollider")["m_Size"]
    return size["x"] / 2, size["y"] / 2

shared = next(objects_of(p) for p in glob.glob(content + "/shared/*.json")
              if any(o["class"] == "GameObject" and o["fields"]["m_Name"] == walker.split("(Clone)")[0]
                     for o in json.load(open(p))["objects"]))
shot_file = objects_of(content + "/resources/Abilities/ShotProjectile.json")
walker_half = half_box(shared, walker.split("(Clone)")[0])
shot_half = half_box(shot_file, "ShotProjectile")
# The shot's effect clip: its length is its curves' last key.
animation = part(shot_file, named(shot_file, "ShotHitEffect"), "Animation")
clip = shot_file[animation["m_Animation"][1:]]["fields"]
length = f32(max(k["time"] for kind in ("m_PositionCurves", "m_ScaleCurves") for c in clip.get(kind, [])
                 for k in c["curve"]["m_Curve"]))

def place(value):
    return tuple(f32(float(v)) for v in value.split()[:3])

def overlap(a, b):
    return abs(a[0] - b[0]) < walker_half[0] + shot_half[0] and abs(a[1] - b[1]) < walker_half[1] + shot_half[1]

for run in ("hit", "above", "combo"):
    lines = open(f"{work}/{run}.lines").read().split("\n")
    units = probe_frames.frames_of(lines, "tag BossUnit")
    walkers = probe_frames.frames_of(lines, f"position {walker}")
    shots = probe_frames.frames_of(lines, "position ShotProjectile(Clone)")
    effects = probe_frames.frames_of(lines, "named ShotHitEffect(Clone)")
    effect_at = probe_frames.frames_of(lines, "position ShotHitEffect(Clone)")
    # The shot flies right at 300 a second from its planned place.
    x0, y0, _ = place(shots[shot_frame])
    assert x0 == 100, (run, shots[shot_frame])
    x = x0
    frame = shot_frame
    touched = None
    while touched is None and frame < frames and shots.get(frame + 1, "missing") != "missing":
        here_walker, here_shot = place(walkers[frame]), place(shots[frame])
        assert here_shot[:2] == (x, y0), (run, frame, shots[frame], x)
        if overlap(here_walker, here_shot):
            touched = frame
        x = f32(x + f32(f32(300) * dt))
        frame += 1
    if run == "above":
        # Out of the lane the boxes never meet: the walker walks on, no effect shows.
        assert touched is None, (run, touched)
        assert all(effects[f] == "0" for f in effects), run
        assert walker in units[max(units)].split()[1].split(","), (run, units[max(units)])
        continue
    assert touched is not None, "the shot never reached the walker"
    cleared = touched + 1
    count = lambda f: int(units[f].split()[0])
    # The contact comes in the physics step of the next frame: the walker back to its pool, one unit fewer.
    assert walker in units[touched].split()[1].split(","), (touched, units[touched])
    assert count(cleared) == count(touched) - 1, (units[touched], units[cleared])
    assert walker not in units[cleared].split()[1].split(","), units[cleared]
    # The effect at the shot's place of the touching frame (the step runs before the shot's own move).
    assert effects[touched] == "0" and effects[cleared] == "1", (effects[touched], effects[cleared])
    assert place(effect_at[cleared])[:2] == place(shots[touched])[:2], (effect_at[cleared], shots[touched])
    # It shows while its clip plays and is gone a few frames after its length.
    shown = 0
    while f32(shown * dt) < f32(length - dt):
        assert effects[cleared + shown] == "1", (cleared + shown, effects[cleared + shown])
        shown += 1
    gone = cleared + int(length / dt) + 3
    assert effects[gone] == "0", (gone, effects[gone])
    if run != "combo":
        continue
    # The row of the two walkers: the first icon stands for the cleared walker; the clearing's report ticks it in
    # the frame it resolves, one icon left, and sounds the row's hit sound for two left (5 - 2).
    at = lambda reading: probe_frames.frames_of(lines, reading)
    state, remaining = at("field ComboAnchor/ComboIcon(Clone) ComboIcon state"), at("field Boss ComboChallenge remaining")
    done, active = at("field Boss ComboChallenge done"), at("field Boss ComboChallenge active")
    assert at("field ComboAnchor/ComboIcon(Clone) ComboIcon serial")[5] == at(f"field {walker} BossUnit serial")[5]
    assert at("field Boss ComboChallenge key")[touched] == at(f"field {walker} BossUnit groupNumber")[touched]
    assert all((active[f], done[f], state[f], remaining[f]) == ("true", "false", "0", "2") for f in range(5, cleared)), \
        "the row changed before the clearing"
    assert (active[cleared], done[cleared], state[cleared], remaining[cleared]) == ("true", "false", "1", "1"), \
        (active[cleared], done[cleared], state[cleared], remaining[cleared])
    assert t["kAnimIconHit"] in at("legacy ComboAnchor/ComboIcon(Clone)")[cleared], at("legacy ComboAnchor/ComboIcon(Clone)")[cleared]
    sounds = at("sounds")[cleared].split(",")
    assert t["kComboHitSoundPrefix"] + "3" + t["kComboHitSoundSuffix"] in sounds and t["kSoundComboSuccess"] not in sounds, sounds
print("the shot's clearing is the computed one")
PY
echo PASS
