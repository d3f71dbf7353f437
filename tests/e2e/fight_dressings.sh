#!/usr/bin/env bash
# The stage's dressings played from a fixture phase script (the store's downloaded copy) in the game's fight scene,
# through the fight harness on virtual time (480x320@2, mode 0, the tutorial done, the mover resumed, quiet attacks).
# The script's first pattern names the second dressing at its first step, the third at its second and none at its
# third (the rotation); the plan ends each attack step by the controller's StopTimers. Screenshots while each
# dressing stands show the named dressing's spots in their tint times the spot's art where the stage and the camera
# put them (the others' tints nowhere there), and with the second the extra object at (screen width / content scale
# / 2 - 240, the offset's y, 799) with its one shown form's art at its place. The direction pad walks the fighter
# right into the extra object's slow zone and left out of it: each frame's step is the mover's (speed x frame time,
# truncated), at 161 and 105 while the fighter's trigger box meets the zone's and at 230 and 150 otherwise; stood in
# the zone when the third dressing comes, the extra object is gone and the speeds are the normal ones. Two runs give
# the same log and screenshots. A script's dressing that is none of the three keeps the first and logs one line.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
controls="$9"
art="${10}"
atlas_art="${11}"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names/FightNames.h" "$names/ServiceNames.h"; }

second="$(text_of kDressingSecond)" third="$(text_of kDressingThird)"
printf '<phase_script start="0"><pattern id="0"><step phase="attack" dressing="%s"/><step phase="attack" dressing="%s"/><step phase="attack"/></pattern>%s</phase_script>\n' \
    "$second" "$third" "$(for i in 1 2 3 4; do printf '<pattern id="%s"><step phase="attack"/></pattern>' "$i"; done)" \
    >"$work/dressing_phases.xml"

: >"$work/no_touches.txt"
# The steps' ends, the pad's gestures and the screenshots' frames.
third_at=130 rotate_at=190
shots=(20 175 235)
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 1 invoke GameFlow GameFlowManager GetScreenOffset"
    echo "at $third_at invoke Boss FightController StopTimers"
    echo "at $rotate_at invoke Boss FightController StopTimers"
    for reading in "renderer meadow" "renderer harbour" "renderer castle" "named DressingExtra" \
        "position DressingExtra" "active DressingExtra/DressingVariantA" "active DressingExtra/DressingVariantB" \
        "active DressingExtra/DressingVariantC" "position Player" "field Player PlayerMover speed"; do
        echo "every $reading"
    done
    for f in "${shots[@]}"; do
        echo "at $f invoke Stage StageDressingSelector GetCurrentName"
    done
} >"$work/plan.txt"

# The pad's sessions: at 480x320@2 (its buttons spread twice as far from its root, so Left and Down stand off the
# screen) Right into the zone, Up inside it, and Up again once the third dressing stands; at 480x320@1 Right into the
# zone and Left out of it. Each gesture: its first frame, its last, the button.
gestures_d="30 50 Right;60 66 Up;150 160 Up"
gestures_w="30 50 Right;60 80 Left"
python3 - "$controls" "$work" "$gestures_d" "$gestures_w" <<'PY' || fail "cannot write the pad's sessions"
import json, os, sys
objects = json.load(open(os.path.join(sys.argv[1], "MoveButtons.json")))["objects"]
by_id = {o["id"]: o for o in objects}
root = by_id[objects[0]["fields"]["m_Component"][0]["component"][1:]]
rx, ry = root["fields"]["m_LocalPosition"]["x"], root["fields"]["m_LocalPosition"]["y"]
local = {}
for o in objects:
    if o["class"] == "Transform" and o["fields"].get("m_Father") == "@" + root["id"]:
        q = o["fields"].get("m_LocalPosition", {"x": 0, "y": 0})
        local[by_id[o["fields"]["m_GameObject"][1:]]["fields"]["m_Name"]] = (q["x"], q["y"])
for run, gestures, spread in (("d", sys.argv[3], 2), ("w", sys.argv[4], 1)):
    lines = []
    for gesture in gestures.split(";"):
        begin, end, button = gesture.split()
        x, y = rx + spread * local[button][0], ry + spread * local[button][1]
        assert 0 < x < 480 and 0 < y < 320, (button, x, y)
        lines += [f"f{begin} began 0 {x:g} {320 - y:g}", f"f{end} ended 0 {x:g} {320 - y:g}"]
    open(os.path.join(sys.argv[2], f"touches_{run}.txt"), "w").write("\n".join(lines) + "\n")
PY

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in d dagain w; do
    home="$bundle/home_$run"
    screen=480x320@2 touches="$work/touches_d.txt" frames=250
    [ "$run" = w ] && screen=480x320@1 touches="$work/touches_w.txt" frames=120
    write_preference_file "$home" '{"settings.control_scheme": "DirectionPad", "settings.option_mode": "OptionFirst",
        "settings.scheme_option": "True", "settings.music": "True", "settings.sound": "True"}'
    write_fight_plan "$home" <"$work/plan.txt"
    write_fight_document "$home" phase_script "$work/dressing_phases.xml"
    quiet_attacks "$home"
    shot_args=()
    [ "$run" = w ] || for f in "${shots[@]}"; do shot_args+=(--screenshot-at "$f:$work/${run}_$f.png"); done
    play "$home" "$work/$run.log" "$frames" "$screen" "$touches" "${shot_args[@]}"
    no_exceptions "$run"
done
same_runs d dagain

# The rotation by the stored best progress: a phase script whose first step names the first dressing (shown already,
# so no draw is taken before the plan's), then 16 planned draws without announce at frame 5, each one's name read.
first="$(text_of kDressingFirst)"
printf '<phase_script start="0">%s</phase_script>\n' \
    "$(for i in 0 1 2 3 4; do printf '<pattern id="%s"><step phase="attack" dressing="%s"/></pattern>' "$i" "$first"; done)" \
    >"$work/rotation_phases.xml"
{
    for i in $(seq 16); do
        echo "at 5 invoke Stage StageDressingSelector ShowNext false"
        echo "at 5 invoke Stage StageDressingSelector GetCurrentName"
    done
    for reading in "renderer meadow" "renderer harbour" "renderer castle"; do
        echo "at 6 read $reading"
    done
} >"$work/rotation_plan.txt"
for progress in 5 8 12; do
    home="$bundle/home_p$progress"
    write_preference_file "$home" "{\"prefs.Config\": \"{\\\"$(text_of kPrefBestSteps)\\\": $progress}\"}"
    write_fight_plan "$home" <"$work/rotation_plan.txt"
    write_fight_document "$home" phase_script "$work/rotation_phases.xml"
    quiet_attacks "$home"
    play "$home" "$work/p$progress.log" 8 480x320@2 "$work/no_touches.txt"
    no_exceptions "p$progress"
done
for f in "${shots[@]}"; do
    cmp -s "$work/d_$f.png" "$work/dagain_$f.png" || fail "two runs drew different screenshots at frame $f"
done
# A phase script's dressing that is none of the three (a downloaded script may name anything): the first dressing
# stays, one line names it, the fight goes on; the next step's second dressing comes as the script says.
printf '<phase_script start="0"><pattern id="0"><step phase="attack" dressing="volcano"/><step phase="attack" dressing="%s"/></pattern>%s</phase_script>\n' \
    "$second" "$(for i in 1 2 3 4; do printf '<pattern id="%s"><step phase="attack"/></pattern>' "$i"; done)" \
    >"$work/unknown_phases.xml"
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 20 invoke Boss FightController StopTimers"
    for reading in "renderer meadow" "renderer harbour" "renderer castle" "named DressingExtra"; do
        echo "every $reading"
    done
    echo "at 10 invoke Stage StageDressingSelector GetCurrentName"
    echo "at 60 invoke Stage StageDressingSelector GetCurrentName"
} >"$work/unknown_plan.txt"
home="$bundle/home_u"
write_fight_plan "$home" <"$work/unknown_plan.txt"
write_fight_document "$home" phase_script "$work/unknown_phases.xml"
quiet_attacks "$home"
play "$home" "$work/u.log" 70 480x320@2 "$work/no_touches.txt"
no_exceptions u

python3 - "$work" "$names" "$scene" "$art" "$atlas_art" "$gestures_d" "$gestures_w" "$third_at" "$rotate_at" \
    "${shots[*]}" <<'PY' || fail "the dressings' readings or pixels are not the computed ones"
import json, math, sys
import prefs_lib
from fight_description import Description, Placement
from png_rows import load
from probe_frames import RunChecks, frames_of
from single_text import f32
work, names, scene, art_file, atlas_file, gestures_d, gestures_w = sys.argv[1:8]
third_at, rotate_at = int(sys.argv[8]), int(sys.argv[9])
shots = [int(f) for f in sys.argv[10].split()]
t = prefs_lib.registry(names)
first, second, third = t["kDressingFirst"], t["kDressingSecond"], t["kDressingThird"]
dressings = (first, second, third)
c = RunChecks(work)
FRAME = f32(0.0333333)
d = Description(scene, [])
shared = Description(scene.rsplit("/", 1)[0] + "/sharedassets1.json", [])

def readings(run, reading):
    return frames_of(c.lines(run), reading)

def shown(run):
    by = {n: readings(run, f"renderer {n}") for n in dressings}
    return lambda f: tuple(by[n].get(f) == "true" for n in dressings)

# The change effect's event 0.4 s into its clip: the first frame whose frame clocks since the call reach it, or the
# one after (the clip's first frame may come before or after the probe's).
event = next(n for n in range(1, 100) if f32(n * FRAME) >= 0.4)

# The steps' dressings in run d: the second from the first frame, the third at the announced change's event, then
# the rotation's draw of a bag of the first dressing only (no stored progress: stage 1, the first twice).
on = shown("d")
c.expect("the script's first step: the second dressing", [on(f) for f in (1, third_at)], [(False, True, False)] * 2)
changed = next((f for f in range(third_at + 1, rotate_at) if on(f) == (False, False, True)), None)
c.expect("the third at the change's event", changed in (third_at + event, third_at + event + 1), True)
c.expect("the second until then", all(on(f) == (False, True, False) for f in range(third_at, changed or third_at)), True)
rotated = next((f for f in range(rotate_at + 1, 250) if on(f) == (True, False, False)), None)
c.expect("the rotation's first dressing at the event", rotated in (rotate_at + event, rotate_at + event + 1), True)
for f, name in zip(shots, (second, third, first)):
    c.expect(f"the current name at {f}", c.one("d", f, "invoke Stage StageDressingSelector GetCurrentName"), name)

# The extra object: one while the second stands, at (960 / 2 / 2 - 240, the offset's y, 799), none once it is gone.
offset_y = float(c.one("d", 1, "invoke GameFlow GameFlowManager GetScreenOffset").split()[1] or 0)
extra_at = [960 / 2 * 0.5 - 240, offset_y, 799.0]
named = readings("d", "named DressingExtra")
c.expect("one extra object with the second", {named.get(f) for f in range(1, changed or 2)}, {"1"})
c.expect("none after the change", {named.get(f) for f in range((changed or 0) + 1, 250)}, {"0"})
c.expect("the extra object's place", [float(v) for v in readings("d", "position DressingExtra")[1].split()], extra_at)
forms = [readings("d", f"active DressingExtra/DressingVariant{v}").get(1, "").split()[1:2] == ["true"] for v in "ABC"]
c.expect("one form shown", forms.count(True), 1)

# The slow zone and the fighter's trigger as boxes in the world.
zone_local = shared.local("DressingSlowZone")
zone_box = shared.component("DressingSlowZone", "BoxCollider")["fields"]
zone_centre = (extra_at[0] + zone_local[0] + zone_box["m_Center"]["x"], extra_at[1] + zone_local[1] + zone_box["m_Center"]["y"])
trigger_local = d.local("PlayerTrigger")
trigger_box = d.component("PlayerTrigger", "BoxCollider")["fields"]

def meets(p):
    cx = p[0] + trigger_local[0] + trigger_box["m_Center"]["x"]
    cy = p[1] + trigger_local[1] + trigger_box["m_Center"]["y"]
    return (abs(cx - zone_centre[0]) < (trigger_box["m_Size"]["x"] + zone_box["m_Size"]["x"]) / 2 and
            abs(cy - zone_centre[1]) < (trigger_box["m_Size"]["y"] + zone_box["m_Size"]["y"]) / 2)

NORMAL, SLOW = (230.0, 150.0), (161.0, 105.0)
DIRECTION = {"Right": (1, 0), "Left": (-1, 0), "Up": (0, 1)}

def walk(run, gestures, second_until):
    """Each frame's speed: slow when the trigger met the zone where the last frame left the fighter and the second
    dressing still stands; each moving frame's step the pad's direction times the speed's frame step, truncated
    toward zero; the moving frames of a gesture as many as its frames."""
    at = {f: [float(v) for v in p.split()[:2]] for f, p in readings(run, "position Player").items()}
    speed = {f: tuple(float(v) for v in p.split()) for f, p in readings(run, "field Player PlayerMover speed").items()}
    slow_frames = 0
    for f in sorted(at):
        if f - 1 not in at:
            continue
        want = SLOW if f < second_until and meets(at[f - 1]) else NORMAL
        slow_frames += want == SLOW
        c.expect(f"run {run} frame {f}: the speed", speed.get(f), want)
    for gesture in gestures.split(";"):
        begin, end, button = gesture.split()
        begin, end = int(begin), int(end)
        dx, dy = DIRECTION[button]
        moving = 0
        for f in range(begin, end + 4):
            step = (at[f][0] - at[f - 1][0], at[f][1] - at[f - 1][1])
            if step == (0, 0):
                continue
            moving += 1
            v = speed[f]
            # The step and the sum in single precision, as the transform keeps them.
            want = tuple(math.trunc(f32(at[f - 1][i] + f32(FRAME * (dx, dy)[i] * v[i]))) - at[f - 1][i] for i in (0, 1))
            c.expect(f"run {run} frame {f}: the step", step, want)
        c.expect(f"run {run}: moving frames of {gesture}", moving, end - begin)
    return slow_frames

c.expect("run d: slow frames", walk("d", gestures_d, changed or 0) > 10, True)
c.expect("run w: slow frames", walk("w", gestures_w, 10 ** 6) > 10, True)
# Stood in the zone when the third dressing came: the fighter's trigger still where the zone was, the speeds normal.
c.expect("in the zone's place at the change", meets([float(v) for v in readings("d", "position Player")[changed or 1].split()[:2]]), True)

# The screenshots (scale 2 on 480 x 320: two pixels a design unit from the area's top left): each dressing's spots,
# the spot's art times its tint, at the stage's place plus the spot's; only the standing dressing's colour on the
# pixels that show a spot's colour in every shot (the others lie under the HUD and the pad).
x0, y0, width = Placement(d).extents(480, 320, 2)[:3]
spot_art = next(i for i in json.load(open(art_file))["images"] if i["name"] == "fight_spot")
atlas = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
stage_at = d.world(t["kStageSelectorObjectName"])
records = json.load(open(scene))["objects"]
by_id = {o["id"]: o for o in records if "id" in o}
spots = {}
for o in records:
    if o["class"] == "GameObject" and o["fields"]["m_Name"] in dressings:
        parts = [by_id[x["component"][1:]] for x in o["fields"]["m_Component"]]
        p = next(x for x in parts if x["class"] == "Transform")["fields"]["m_LocalPosition"]
        tint = next(x["fields"]["tint"] for x in parts if "tint" in x.get("fields", {}))
        spots.setdefault(o["fields"]["m_Name"], []).append(((stage_at[0] + p["x"], stage_at[1] + p["y"]),
                                                             (tint["r"], tint["g"], tint["b"])))
background = bytes.fromhex(spot_art["background"][1:])
colour = {n: tuple(b * k for b, k in zip(background, spots[n][0][1])) for n in dressings}
pictures = {f: load(f"{work}/d_{f}.png") for f in shots}
scale = pictures[shots[0]][0] / width

def px(rows, wx, wy):
    x, y = int((wx - x0) * scale), int((y0 - wy) * scale)
    return tuple(rows[y][x * 4:x * 4 + 3])

def near(got, want):
    return all(abs(g - w) <= 2 for g, w in zip(got, want))

places = [(cx + dx / 2, cy + dy / 2) for (cx, cy), _ in spots[first]
          for dx in range(-spot_art["width"] + 2, spot_art["width"] - 1) for dy in range(-spot_art["height"] + 2, spot_art["height"] - 1)]
c.expect("every dressing's spots at the same places", sorted(p for n in dressings for p, _ in spots[n]),
         sorted(p for p, _ in spots[first] * 3))
seen = [p for p in places if all(any(near(px(pictures[f][2], *p), colour[n]) for n in dressings) for f in shots)]
c.expect("spot pixels uncovered in every shot", len(seen) >= 20, True)
for f, name in zip(shots, (second, third, first)):
    wrong = [p for p in seen if not near(px(pictures[f][2], *p), colour[name])]
    c.expect(f"the shot at {f}: the {name} spots only", wrong[:3], [])

# The extra object's shown form: its picture's colour (the background under its full-size see-through rectangles) 3
# units inside its corners at its place; the other forms' places without their pictures' colours; none after.
def picture_colour(image):
    out = list(bytes.fromhex(image["background"][1:]))
    for shape in image["shapes"]:
        full = shape["kind"] == "rect" and (shape["x"], shape["y"], shape["width"], shape["height"]) == (0, 0, image["width"], image["height"])
        if full and "outline" not in shape:
            rgba = bytes.fromhex(shape["colour"][1:].ljust(8, "f"))
            a = rgba[3] / 255
            out = [o * (1 - a) + n * a for o, n in zip(out, rgba[:3])]
    return out

variants = {}
for letter, shape_of in zip("ABC", ("trap_harbour", "trap_harbour_open", "trap_castle")):
    name = f"DressingVariant{letter}"
    sprite = shared.component(name, "sp2dSprite") or {}
    local = shared.local(name)
    variants[letter] = ((extra_at[0] + local[0], extra_at[1] + local[1]), shape_of)
def corners(centre, image):
    return [(centre[0] + fx * (image["width"] / 2 - 3), centre[1] + fy * (image["height"] / 2 - 3)) for fx in (-1, 1) for fy in (-1, 1)]
shown_letter = "ABC"[forms.index(True)] if True in forms else "A"
for letter, (centre, image_name) in variants.items():
    image = atlas[image_name]
    for f in shots:
        hits = [near(px(pictures[f][2], *p), picture_colour(image)) for p in corners(centre, image)]
        want = [f == shots[0] and letter == shown_letter] * 4
        c.expect(f"the form {letter} at {f}", hits, want)

# The rotations by the stored progress: 16 draws each, in cycles of the bag's size.
def draws(run):
    prefix = "FightProbe: frame 5 invoke Stage StageDressingSelector GetCurrentName: "
    return [l[len(prefix):] for l in c.lines(run) if l.startswith(prefix)]
c.expect("progress 5: the first only", draws("p5"), [first] * 16)
for run, size, counts in (("p8", 4, {first: 3, second: 1}), ("p12", 8, {first: 5, second: 2, third: 1})):
    got = draws(run)
    c.expect(f"{run}: draws", len(got), 16)
    for k in range(0, len(got), size):
        cycle = got[k:k + size]
        c.expect(f"{run}: the cycle from draw {k + 1}", {n: cycle.count(n) for n in set(cycle)}, counts)
    last = got[-1] if got else ""
    c.expect(f"{run}: the last draw's renderers", [c.one(run, 6, f"renderer {n}") for n in dressings],
             ["true" if n == last else "false" for n in dressings])

# The unknown name: the first dressing kept until the next step's second, one line naming it.
on = shown("u")
c.expect("an unknown name keeps the first", [on(f) for f in (1, 10, 20)], [(True, False, False)] * 3)
c.expect("the current name kept", c.one("u", 10, "invoke Stage StageDressingSelector GetCurrentName"), first)
c.expect("the next step's dressing", (on(20 + event + 1), c.one("u", 60, "invoke Stage StageDressingSelector GetCurrentName")),
         ((False, True, False), second))
c.expect("one line for the unknown name", [l for l in c.log("u") if l.startswith(t["kMsgUnknownDressing"])],
         [t["kMsgUnknownDressing"] + "volcano"])
sys.exit(c.finish())
PY
echo "PASS"
