#!/usr/bin/env bash
# The left half's movement controls walking the fighter: the game's fight scene through the fight harness (mode 0,
# tutorial done) at 480x320@1, once per control scheme stored in the settings preferences (the direction pad, the
# floating joystick, the fixed joystick). The player's mover runs from the start; the plan reads the fighter's
# position, its sprite's clip and the control's kind every frame. The fighter stands at the scene's (120, 112), inside
# spawn zone A, the arena (the zone's place as read, its box from the scene's description). A left-half session then
# drives the control: the finger's points come from the control prefab's
# description (the pad's buttons and the sticks' places); the direction each gives (right, then up-right for the pad)
# walks the fighter (the pad's also on a screen of scale 2, its buttons spread twice as far, its ray from the
# touch's world point; both sticks too, the fixed one's reach twice as far) at 230 and 150 units a second times the frame time, with full speed along the arena's edges for
# inputs past 0.2, clamped to the arena and truncated toward zero each frame, the walking clip while it moves and the
# idle clip once the finger lifts, the footsteps alternating the two step clips, each once the last has ended. A
# session of twenty fingers on the left half and touches off the screen runs clean on each control. The control
# popup, opened by plan, carries the settings panel, its grids on the stored kind and the stored second option's
# cell. A planned SetMoveStyle of the glide and a short drag give the smoothed steps (half the new step joined to the
# last, a tenth off each frame) and the glide after the lift. The floating stick's base and knob are read every frame
# and drawn at their computed places in a screenshot while dragged, hidden before the press and 0.25 s after the lift.
# The popup opened by the flow shows the panel's grids in the default GUI skin at their rectangles; taps on the pad's
# cell, the third option cell and apply switch the control under the touch controls to the pad, store the choice and
# log the applied settings once; a kind of 7 set on the panel and applied is named and the fixed stick kept; a bundle
# without the control prefabs (or with a sound under one's path) names the path and the fighter stands. The floating
# stick's walk heard in an audio capture (less a still run's): each step clip where the probe saw it given, for its
# duration. Two runs of the floating stick give the same log.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
prefabs_folder="$9"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"

frames=120
{
    echo "at 1 read position SpawnZoneA"
    for reading in "position Player" "sprite FighterSprite"; do
        echo "every $reading"
    done
    echo "at 8 read field MoveButtons(Clone) DirectionPad GetKind"
    echo "at 8 read field MoveJoystick(Clone) FloatingJoystick GetKind"
    echo "at 8 read field MovePad(Clone) FixedJoystick GetKind"
    echo "every field Player AudioSource get_clip"
    echo "every field Player AudioSource get_isPlaying"
} >"$work/plan.txt"

# The sessions' points from the prefabs' descriptions: the pad's Right and UpRight buttons, a press left of the
# floating stick and a drag of 25 to the right, a press and a drag of 20 for the fixed stick (points: the origin at
# the top left, one a world unit at scale 1).
python3 - "$prefabs_folder" "$work" <<'PY' || fail "cannot write the sessions"
import json, os, sys
folder, work = sys.argv[1:3]
def root_of(name):
    objects = json.load(open(os.path.join(folder, name + ".json")))["objects"]
    by_id = {o["id"]: o for o in objects}
    root = objects[0]
    transform = by_id[root["fields"]["m_Component"][0]["component"][1:]]
    p = transform["fields"]["m_LocalPosition"]
    children = {}
    for o in objects:
        if o["class"] == "Transform" and o["fields"].get("m_Father") == "@" + transform["id"]:
            child = by_id[o["fields"]["m_GameObject"][1:]]
            q = o["fields"].get("m_LocalPosition", {"x": 0, "y": 0})
            children[child["fields"]["m_Name"]] = (p["x"] + q["x"], p["y"] + q["y"])
    return (p["x"], p["y"]), children
def point(world):
    return "%g   %g" % (world[0], 320 - world[1])
(_, buttons) = root_of("MoveButtons")
(stick, _) = root_of("MoveJoystick")
(fixed, _) = root_of("MovePad")
press = (stick[0] + 20, stick[1] + 30)
sessions = {
    "pad": ["f30     began   0   " + point(buttons["Right"]), "f60     moved   0   " + point(buttons["UpRight"]),
            "f80     ended   0   " + point(buttons["UpRight"])],
    "floating": ["f30     began   0   " + point(press), "f31     moved   0   " + point((press[0] + 25, press[1])),
                 "f70     ended   0   " + point((press[0] + 25, press[1]))],
    "glide": ["f30     began   0   " + point(press), "f31     moved   0   " + point((press[0] + 25, press[1])),
              "f35     ended   0   " + point((press[0] + 25, press[1]))],
    # A drag of 10 first: past the fixed stick's 7 units at scale 1, within its 14 at scale 2.
    "fixed": ["f30     began   0   " + point(fixed), "f31     moved   0   " + point((fixed[0] + 10, fixed[1])),
              "f40     moved   0   " + point((fixed[0] + 20, fixed[1])),
              "f70     ended   0   " + point((fixed[0] + 20, fixed[1]))],
}
# On a screen of scale 2 a touch's pixel is half a world unit and the sticks stay where their prefabs put them: the
# same points (one a world unit) drive them.
sessions["floating2"] = sessions["floating"]
sessions["fixed2"] = sessions["fixed"]
# On a screen of scale 2 (960 x 640 pixels) the pad spreads its buttons twice as far from its root: the same
# gestures on the buttons' new places.
root, _ = root_of("MoveButtons")
def spread(name):
    x, y = buttons[name]
    return (root[0] + 2 * (x - root[0]), root[1] + 2 * (y - root[1]))
sessions["pad2"] = ["f30     began   0   " + point(spread("Right")), "f60     moved   0   " + point(spread("UpRight")),
                    "f80     ended   0   " + point(spread("UpRight"))]
for name, lines in sessions.items():
    open(os.path.join(work, name + ".txt"), "w").write("\n".join(lines) + "\n")
json.dump({"buttons": buttons, "stick": stick, "fixed": fixed, "press": press}, open(os.path.join(work, "points.json"), "w"))
PY
{
    for finger in $(seq 0 19); do
        echo "f32     began   $finger   $((5 + finger * 11))   $((40 + finger * 12))"
    done
    for finger in $(seq 0 19); do
        echo "f34     moved   $finger   $((8 + finger * 11))   $((10 + finger * 14))"
    done
    for finger in $(seq 0 19); do
        echo "f36     ended   $finger   $((8 + finger * 11))   $((10 + finger * 14))"
    done
    echo "f40     began   3   -50   500"
    echo "f42     moved   3   -90   -40"
    echo "f44     ended   3   -90   -40"
    echo "f46     moved   8   100   260"
    echo "f47     ended   8   100   260"
} >"$work/bad.txt"

# Each play below fails on a script exception or an error in its log (fight_harness_lib.sh).
harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
settings() {
    write_preference_file "$1" "{\"settings.control_scheme\": \"$2\", \"settings.option_mode\": \"${3:-OptionFirst}\",
        \"settings.scheme_option\": \"True\", \"settings.music\": \"True\", \"settings.sound\": \"True\"}"
}
for run in pad floating floating_again fixed; do
    scheme=DirectionPad session=pad
    case "$run" in floating*) scheme=FloatingStick session=floating ;; fixed) scheme=FixedStick session=fixed ;; esac
    settings "$bundle/home_$run" "$scheme"
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/$session.txt"
    settings "$bundle/home_bad_$run" "$scheme"
    write_fight_plan "$bundle/home_bad_$run" <"$work/plan.txt"
    play "$bundle/home_bad_$run" "$work/bad_$run.log" 60 480x320@1 "$work/bad.txt"
done
# The pad on a screen of scale 2: its ray from the touch's world point finds the spread buttons.
settings "$bundle/home_pad2" DirectionPad
write_fight_plan "$bundle/home_pad2" <"$work/plan.txt"
play "$bundle/home_pad2" "$work/pad2.log" "$frames" 480x320@2 "$work/pad2.txt"
# Both sticks on a screen of scale 2.
for run in floating2 fixed2; do
    scheme=FloatingStick
    [ "$run" = fixed2 ] && scheme=FixedStick
    settings "$bundle/home_$run" "$scheme"
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@2 "$work/$run.txt"
done
# The floating stick drawn: its base's and knob's places and shown state every frame, the screen before the press,
# while dragged and after the fade.
{
    cat "$work/plan.txt"
    for part in JoystickBase JoystickKnob; do
        echo "every position $part"
        echo "every field $part MeshRenderer get_enabled"
        echo "at 50 read sprite $part"
    done
} >"$work/plan_drawn.txt"
for run in drawn drawn_again; do
    settings "$bundle/home_$run" FloatingStick
    write_fight_plan "$bundle/home_$run" <"$work/plan_drawn.txt"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/floating.txt" \
        --screenshot-at "20:$work/${run}_before.png" --screenshot-at "50:$work/${run}_held.png" \
        --screenshot-at "90:$work/${run}_after.png"
done
for shot in before held after; do
    cmp -s "$work/drawn_$shot.png" "$work/drawn_again_$shot.png" || fail "two runs drew the $shot screenshot differently"
done
# A planned glide: the floating stick's short drag with the move style VariantThreeValue.
glide="$(sed -n 's/.*TEXT(VariantThreeValue, "\([^"]*\)".*/\1/p' "$names/MenuNames.h")"
{ cat "$work/plan.txt"; echo "at 4 invoke Player PlayerMover SetMoveStyle $glide"; } >"$work/plan_glide.txt"
settings "$bundle/home_glide" FloatingStick
write_fight_plan "$bundle/home_glide" <"$work/plan_glide.txt"
play "$bundle/home_glide" "$work/glide.log" "$frames" 480x320@1 "$work/glide.txt"
grep -qF "PlayerMover: move style $glide" "$work/glide.log" || fail "no move style line"

# The control popup carries the settings panel: opened by plan over a fight whose stored settings are the fixed stick
# and the third second option, its grids start on kind 2 and, the stored 2 and 1 swapping, on the second cell.
popup="$(sed -n 's/.*TEXT(kControlPopupPrefab, "\([^"]*\)".*/\1/p' "$names/FightNames.h")"
{
    echo "at 5 instantiate $popup"
    echo "at 8 read field ${popup#*/}(Clone) ControlSettingsPanel kindChoice"
    echo "at 8 read field ${popup#*/}(Clone) ControlSettingsPanel optionChoice"
} >"$work/plan_popup.txt"
settings "$bundle/home_popup" FixedStick OptionThird
write_fight_plan "$bundle/home_popup" <"$work/plan_popup.txt"
: >"$work/no_touches.txt"
play "$bundle/home_popup" "$work/popup.log" 12 480x320@1 "$work/no_touches.txt"
grep -qxF "FightProbe: frame 8 field ${popup#*/}(Clone) ControlSettingsPanel kindChoice: 2" "$work/popup.log" ||
    fail "the settings panel's kind is not the stored one"
grep -qxF "FightProbe: frame 8 field ${popup#*/}(Clone) ControlSettingsPanel optionChoice: 1" "$work/popup.log" ||
    fail "the settings panel's option cell is not the stored option's"

# The popup opened by the flow's own operation over the fixed stick and the third second option: its grids drawn in
# the default GUI skin's button style at the panel's rectangles, then taps on the pad's cell of the kind grid, the
# third cell of the option grid and the apply button (the cells from the grid's rule; GUI pixels are touch points at
# scale 1, y down from the top).
python3 - "$(dirname "$0")/../../builtin/DefaultResources.json" "$work" <<'PY' || fail "cannot write the panel's taps"
import json, sys
skin = next(o["fields"] for o in json.load(open(sys.argv[1]))["objects"]
            if o["class"] == "MonoBehaviour" and o["fields"].get("m_Name") == "GameSkin")
margin = skin["m_Button"]["m_Margin"]
# The panel's rectangles (x, y, width, height): the option grid, the kind grid, the apply button.
option_rect, kind_rect, apply_rect = (5, 5, 460, 40), (5, 45, 460, 40), (10, 85, 100, 40)
def cells(rect, count=3):
    """The grid's cells in a row: the width less the gaps between cells (the larger of the touching margins),
    shared; each edge rounded to the nearest pixel."""
    gap = max(margin["m_Right"], margin["m_Left"])
    width = (rect[2] - gap * (count - 1)) / count
    out = []
    for i in range(count):
        left = i * (width + gap)
        x0, x1 = round(rect[0] + left), round(rect[0] + left + width)
        out.append((x0, rect[1], x1 - x0, rect[3]))
    return out
def centre(r):
    return "%g   %g" % (r[0] + r[2] / 2, r[1] + r[3] / 2)
taps = [("f14", cells(kind_rect)[0]), ("f18", cells(option_rect)[2]), ("f22", apply_rect)]
open(f"{sys.argv[2]}/panel_taps.txt", "w").write(
    "".join(f"{when}     began   0   {centre(r)}\n{when}     ended   0   {centre(r)}\n" for when, r in taps))
json.dump({"option": cells(option_rect), "kind": cells(kind_rect), "apply": apply_rect},
          open(f"{sys.argv[2]}/panel_cells.json", "w"))
PY
{
    echo "at 5 invoke GameFlow GameFlowManager OpenControlPopup"
    echo "every field ${popup#*/}(Clone) ControlSettingsPanel kindChoice"
    echo "every field ${popup#*/}(Clone) ControlSettingsPanel optionChoice"
    echo "every field MoveButtons(Clone) DirectionPad GetKind"
    echo "every field MovePad(Clone) FixedJoystick GetKind"
} >"$work/plan_apply.txt"
settings "$bundle/home_apply" FixedStick OptionThird
write_fight_plan "$bundle/home_apply" <"$work/plan_apply.txt"
play "$bundle/home_apply" "$work/apply.log" 30 480x320@1 "$work/panel_taps.txt" \
    --screenshot-at "10:$work/apply_panel.png"
applied="$(sed -n 's/.*TEXT(kSettingsAppliedLog, "\([^"]*\)".*/\1/p' "$names/FightNames.h")"
[ "$(grep -cxF "$applied" "$work/apply.log")" = 1 ] || fail "the apply button did not log the applied settings once"
cp "$(app_home "$bundle/home_apply")/Library/Preferences/tavix-player.plist" "$work/apply.plist" ||
    fail "no preference file after the apply"

# A control type of 7 reaching the mover: the panel's kind choice set to 7 by plan and applied. The mover names the
# type in one line at each scheme it is given and keeps the fixed stick.
{
    echo "at 5 invoke GameFlow GameFlowManager OpenControlPopup"
    echo "at 8 set ${popup#*/}(Clone) ControlSettingsPanel kindChoice 7"
    echo "every field MovePad(Clone) FixedJoystick GetKind"
    echo "every field MoveButtons(Clone) DirectionPad GetKind"
    echo "every field MoveJoystick(Clone) FloatingJoystick GetKind"
} >"$work/plan_seven.txt"
printf 'f12     began   0   60   105\nf12     ended   0   60   105\n' >"$work/seven_taps.txt"
settings "$bundle/home_seven" FixedStick
write_fight_plan "$bundle/home_seven" <"$work/plan_seven.txt"
play "$bundle/home_seven" "$work/seven.log" 24 480x320@1 "$work/seven_taps.txt"

unknown="$(sed -n 's/.*TEXT(kMsgUnknownControlType, "\([^"]*\)".*/\1/p' "$names/FightNames.h")"
# The record reaches the mover twice: from the apply (the flow given the manager) and as the popup closes.
[ "$(grep -cxF "${unknown}7" "$work/seven.log")" = 2 ] || fail "the control type 7 was not named once a scheme"
[ "$(grep -cF "$unknown" "$work/seven.log")" = 2 ] || fail "another control type was named"
grep -qxF "$applied" "$work/seven.log" || fail "the type 7 was not applied"
python3 - "$work/seven.log" <<'PY' || fail "the control type 7 did not keep the fixed stick"
import sys
import probe_frames
lines = [l for l in open(sys.argv[1]).read().split("\n") if l.startswith("FightProbe: frame ")]
read = lambda reading: probe_frames.frames_of(lines, reading)
for frame in range(5, 24):
    got = (read("field MovePad(Clone) FixedJoystick GetKind")[frame],
           read("field MoveButtons(Clone) DirectionPad GetKind")[frame],
           read("field MoveJoystick(Clone) FloatingJoystick GetKind")[frame])
    assert got == ("2", "missing", "missing"), (frame, got)
PY

# A stored control type of 7 is no control scheme: the settings' load refuses it, the defaults (the floating stick)
# are stored and their control comes.
settings "$bundle/home_stored7" 7
write_fight_plan "$bundle/home_stored7" <"$work/plan.txt"
play "$bundle/home_stored7" "$work/stored7.log" 12 480x320@1 "$work/no_touches.txt"
grep -qxF "FightProbe: frame 8 field MoveJoystick(Clone) FloatingJoystick GetKind: 1" "$work/stored7.log" ||
    fail "a stored 7 did not give the default floating stick"
grep -qF "$unknown" "$work/stored7.log" && fail "a stored 7 reached the mover"
python3 - "$(app_home "$bundle/home_stored7")/Library/Preferences/tavix-player.plist" "$names" <<'PY' ||
import plistlib, sys
import prefs_lib
t = prefs_lib.registry(sys.argv[2])
stored = plistlib.load(open(sys.argv[1], "rb"))
assert stored[t["kPrefSettingControlScheme"]] == t["ControlSchemeFloatingStick"], stored
PY
    fail "a stored 7 was not replaced by the defaults"

# A bundle whose resources lack the pad's and the fixed stick's prefabs and map the floating stick's path to a
# sound (no game object): each stored scheme's control is not there, the mover names the path in one line and the
# fighter stands through the floating stick's drag, which walks it with any control.
fight_bundle="$bundle"
cp "$work/mainData.json" "$work/mainData_full.json"
python3 - "$work/mainData.json" "$names" <<'PY' || fail "cannot take the controls out of the resources"
import json, sys
import prefs_lib
t = prefs_lib.registry(sys.argv[2])
main = json.load(open(sys.argv[1]))
container = next(o for o in main["objects"] if o["class"] == "ResourceManager")["fields"]["m_Container"]
def key(constant):
    return t[constant].lower()
sound = next(e["second"] for e in container if e["first"].startswith("sounds/"))
kept = [e for e in container if e["first"] not in (key("ControlPrefab0"), key("ControlPrefab2"))]
for e in kept:
    if e["first"] == key("ControlPrefab1"):
        e["second"] = dict(sound)
assert len(kept) == len(container) - 2
container[:] = kept
json.dump(main, open(sys.argv[1], "w"), indent=1)
PY
harness_bundle lacking '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                         "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
mv "$work/mainData_full.json" "$work/mainData.json"
missing="$(sed -n 's/.*TEXT(kMsgControlPrefabMissing, "\([^"]*\)".*/\1/p' "$names/FightNames.h")"
for scheme in DirectionPad:ControlPrefab0 FloatingStick:ControlPrefab1 FixedStick:ControlPrefab2; do
    path="$(sed -n "s/.*TEXT(${scheme#*:}, \"\\([^\"]*\\)\".*/\\1/p" "$names/FightNames.h")"
    settings "$bundle/home_lacking_${scheme%:*}" "${scheme%:*}"
    write_fight_plan "$bundle/home_lacking_${scheme%:*}" <"$work/plan.txt"
    play "$bundle/home_lacking_${scheme%:*}" "$work/lacking.log" 60 480x320@1 "$work/floating.txt"
    [ "$(grep -cF "$missing" "$work/lacking.log")" = 1 ] && grep -qxF "$missing$path" "$work/lacking.log" ||
        fail "the missing prefab $path was not named once"
    grep "FightProbe: frame [0-9]* position Player: " "$work/lacking.log" | grep -v ": 120 112 " &&
        fail "the fighter moved without its control ($path)"
    grep -q "FightProbe: frame 59 position Player: 120 112 " "$work/lacking.log" || fail "the run with $path did not end"
done
bundle="$fight_bundle"

# The footsteps heard: the floating stick's walk and a run without touches, the music off, each mixed into a capture.
audio_settings() {
    write_preference_file "$1" "{\"settings.control_scheme\": \"FloatingStick\", \"settings.option_mode\": \"OptionFirst\",
        \"settings.scheme_option\": \"True\", \"settings.music\": \"False\", \"settings.sound\": \"True\"}"
}
for run in heard heard_again still; do
    audio_settings "$bundle/home_$run"
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
done
for run in heard heard_again; do
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/floating.txt" --audio-capture "$work/$run.wav"
done
cmp -s "$work/heard.wav" "$work/heard_again.wav" || fail "two runs mixed different captures"
play "$bundle/home_still" "$work/still.log" "$frames" 480x320@1 "$work/no_touches.txt" --audio-capture "$work/still.wav"

grep "^FightProbe: " "$work/floating.log" >"$work/floating.compared"
grep "^FightProbe: " "$work/floating_again.log" >"$work/floating_again.compared"
cmp -s "$work/floating.compared" "$work/floating_again.compared" || fail "two runs of the floating stick differ"

E2E_DIR="$(dirname "$0")" python3 - "$work" "$(dirname "$config")/sounds/fight.json" "$scene" <<'PY' || fail "the fighter's walk is not the computed one"
import json, os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import probe_frames
work, sounds_file, scene = sys.argv[1:4]
def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]
DT = f32(0.0333333)
SPEED = (f32(230), f32(150))
# The arena: zone A's box about its place (the zones' names are the registry's; the place is the same in every run).
objects = json.load(open(scene))["objects"]
zone = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == "SpawnZoneA")
box = next(o["fields"] for o in objects if o["class"] == "BoxCollider" and o["fields"]["m_GameObject"] == "@" + zone["id"])
first_log = [l for l in open(f"{work}/floating.log").read().split("\n") if l.startswith("FightProbe: frame ")]
zx, zy = (float(v) for v in probe_frames.frames_of(first_log, "position SpawnZoneA")[1].split()[:2])
LEFT, RIGHT = zx + box["m_Center"]["x"] - box["m_Size"]["x"] / 2, zx + box["m_Center"]["x"] + box["m_Size"]["x"] / 2
BOTTOM, TOP = zy + box["m_Center"]["y"] - box["m_Size"]["y"] / 2, zy + box["m_Center"]["y"] + box["m_Size"]["y"] / 2
assert LEFT < 120 < RIGHT and BOTTOM < 112 < TOP, (LEFT, RIGHT, BOTTOM, TOP)
def glide_axis(last, v, limit):
    m = f32(last + f32(v / 2))
    m = min(max(m, -limit), limit)
    m = f32(m - f32(0.1)) if m > 0 else f32(m + f32(0.1)) if m < 0 else m
    return 0.0 if abs(m) < f32(0.1) else m
def step(p, d, sv=None):
    """One frame of the mover: the step by the input, the edges' full speed, the glide when sv (the last step) is
    given, the clamp and the truncation."""
    x, y = p
    vx, vy = f32(f32(SPEED[0] * d[0]) * DT), f32(f32(SPEED[1] * d[1]) * DT)
    if (y >= TOP or y <= BOTTOM) and abs(d[0]) > 0.2:
        vx = f32(DT * (1 if d[0] > 0 else -1) * SPEED[0])
    if (x >= RIGHT or x <= LEFT) and abs(d[1]) > 0.2:
        vy = f32(DT * (1 if d[1] > 0 else -1) * SPEED[1])
    if sv is not None:
        vx = glide_axis(sv[0], vx, f32(DT * SPEED[0]))
        vy = glide_axis(sv[1], vy, f32(DT * SPEED[1]))
    nx, ny = f32(x + vx), f32(y + vy)
    nx, ny = min(max(nx, LEFT), RIGHT), min(max(ny, BOTTOM), TOP)
    return (float(int(nx)), float(int(ny))), (vx, vy)
kinds = {"pad": ("MoveButtons(Clone) DirectionPad", "0"), "floating": ("MoveJoystick(Clone) FloatingJoystick", "1"),
         "fixed": ("MovePad(Clone) FixedJoystick", "2")}
for run in list(kinds) + ["pad2", "floating2", "fixed2"]:
    lines = [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightProbe: frame ")]
    control, kind = kinds[run.rstrip("2")]
    # The stored scheme's control, and only it, under the touch controls.
    for other, (name, _) in kinds.items():
        want = kind if other == run.rstrip("2") else "missing"
        assert probe_frames.frames_of(lines, f"field {name} GetKind").get(8) == want, (run, name)
# The pad's ray finds its Right button, then UpRight; the sticks are pushed right.
first_moves = {}
for run, directions in (("pad", [(1, 0), (0.75, 0.75)]), ("pad2", [(1, 0), (0.75, 0.75)]), ("floating", [(1, 0)]),
                        ("fixed", [(1, 0)]), ("floating2", [(1, 0)]), ("fixed2", [(1, 0)])):
    lines = [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightProbe: frame ")]
    at = lambda reading: probe_frames.frames_of(lines, reading)
    positions = at("position Player")
    clips = at("sprite FighterSprite")
    frames = sorted(positions)
    seq = [tuple(float(v) for v in positions[f].split()[:2]) for f in frames]
    # Standing at the scene's place, inside the arena, until the finger moves the stick.
    assert seq[0] == (120, 112), (run, seq[0])
    start = next(i for i, p in enumerate(seq) if p != (120, 112))
    first_moves[run] = frames[start]
    # Each frame from the first move is the mover's step of the control's direction from the frame before: the
    # next direction (the pad's up-right, then the lifted finger's none) takes over where the current one's step
    # is not what the fighter did.
    plan = list(directions) + [(0, 0)]
    k, moved = 0, 0
    for i in range(start, len(seq)):
        p = seq[i - 1]
        want, _ = step(p, plan[k])
        while want != seq[i] and k + 1 < len(plan):
            k += 1
            want, _ = step(p, plan[k])
        assert want == seq[i], (run, frames[i], p, plan[k], want, seq[i])
        if want != p:
            moved += 1
            assert clips[frames[i]].endswith("clip WalkForward"), (run, frames[i], clips[frames[i]])
    assert moved >= 10, (run, moved)
    assert k >= len(directions) - 1, (run, "the pad's up-right never came")
    # After the finger lifts the fighter stands and the idle clip comes back.
    last = frames[-1]
    assert seq[-1] == seq[-5], (run, seq[-5:])
    assert clips[last].endswith("clip Idle"), (run, clips[last])
# The fixed stick's first drag of 10 walks the fighter at scale 1 and leaves it standing at scale 2 (its reach of 7
# times the content scale) until the drag of 20 at frame 40; the floating stick starts alike on both screens.
assert first_moves["fixed"] < 40 <= first_moves["fixed2"], first_moves
assert first_moves["floating"] == first_moves["floating2"] < 40, first_moves
# The footsteps while the floating stick walks the fighter: the source takes the other step clip (B first) only
# once the last one has ended, so each stays at least as many whole frames as the shorter step sound lasts
# (content/sounds/fight.json), and it plays in them.
sounds = {v["name"]: v["duration"] for v in json.load(open(sounds_file))["sounds"] if v["name"].startswith("Sounds/Step")}
least = int(min(sounds.values()) / DT)
lines = [l for l in open(f"{work}/floating.log").read().split("\n") if l.startswith("FightProbe: frame ")]
clip_of = probe_frames.frames_of(lines, "field Player AudioSource get_clip")
playing = probe_frames.frames_of(lines, "field Player AudioSource get_isPlaying")
steps, changes, frames = [], [], sorted(clip_of)
for before, now in zip(frames, frames[1:]):
    if clip_of[now] != clip_of[before]:
        steps.append(clip_of[now])
        changes.append(now)
        assert playing[now] == "true", ("a step that does not play", now)
assert len(steps) >= 4 and steps[0] == "StepB", steps
assert all(b - a >= least for a, b in zip(changes, changes[1:])), ("a step cut short", changes, least)
assert all(a != b and {a, b} == {"StepA", "StepB"} for a, b in zip(steps, steps[1:])), steps
# The glide: each frame half the new step joins the last one, within the full speed, less a tenth; released, the
# step of each frame is the last one less a tenth until it falls below a tenth and stops.
lines = [l for l in open(f"{work}/glide.log").read().split("\n") if l.startswith("FightProbe: frame ")]
positions = probe_frames.frames_of(lines, "position Player")
frames = sorted(positions)
seq = [tuple(float(v) for v in positions[f].split()[:2]) for f in frames]
start = next(i for i, p in enumerate(seq) if p != (120, 112))
def glide_walk(release):
    """The positions from the first move with the stick held until the frame release, and the last step."""
    out, p, sv = [], seq[start - 1], (0.0, 0.0)
    for i in range(start, len(seq)):
        p, sv = step(p, (1, 0) if i < release else (0, 0), sv)
        out.append(p)
    return out, sv
# The frame the finger lifts is where the walk the rules give is the fighter's (truncation hides it for a frame or
# two, so the first that fits is taken).
release = next((r for r in range(start + 1, len(seq)) if glide_walk(r)[0] == seq[start:]), None)
assert release is not None, ("no release gives the glide", seq[start:])
walk, sv = glide_walk(release)
glided = [p for p, q in zip(walk[release - start - 1:], walk[release - start:]) if q != p]
assert len(glided) >= 3, ("no glide after the release", release, glided)
assert sv == (0.0, 0.0), sv
PY
# The floating stick drawn (content/art/fight_atlas.json's joystick art at the content scale 1): before the press both
# parts stand at the prefab's place and hide once 0.25 s of frames pass untouched; the press puts the base under the
# finger, the drag of 25 moves the knob with the finger and the base the 10 past the radius of 15; the lift returns
# the knob to the base and both hide 0.25 s after it. The probe reads a frame's state after the frame before's
# update, where the session's frame fN is the input of update N.
E2E_DIR="$(dirname "$0")" python3 - "$work" "$(dirname "$config")/art/fight_atlas.json" <<'PY2' || fail "the floating stick is not drawn where and when computed"
import json, os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import probe_frames
from fight_pixels import pixel, near
from png_rows import load
work, atlas = sys.argv[1:3]
def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]
DT = f32(0.0333333)
art = {i["name"]: i for i in json.load(open(atlas))["images"]}
points = json.load(open(f"{work}/points.json"))
rest, press = tuple(points["stick"]), tuple(points["press"])
# The updates a left-half touch's 0.25 s lasts: the timer, less each frame's time, falls below zero in the last.
fade, timer = 0, f32(0.25)
while timer >= 0:
    timer, fade = f32(timer - DT), fade + 1
began, moved, ended = 30, 31, 70
held_base, held_knob = (press[0] + 25 - 15, press[1]), (press[0] + 25, press[1])
def want(frame):
    """(base place, knob place, shown) the probe reads at the frame."""
    done = frame - 1
    if done < began:
        return rest, rest, done < fade
    if done < moved:
        return press, press, True
    if done < ended:
        return held_base, held_knob, True
    return held_base, held_base, done < ended + fade - 1
lines = [l for l in open(f"{work}/drawn.log").read().split("\n") if l.startswith("FightProbe: frame ")]
at = lambda reading: probe_frames.frames_of(lines, reading)
for frame in range(2, 120):
    base, knob, shown = want(frame)
    for part, place in (("JoystickBase", base), ("JoystickKnob", knob)):
        got = at(f"position {part}")[frame].split()
        assert (float(got[0]), float(got[1])) == place, (frame, part, got, place)
        assert at(f"field {part} MeshRenderer get_enabled")[frame] == ("true" if shown else "false"), (frame, part)
sprite = {part: at(f"sprite {part}")[50].split(" sprite ")[1].split()[0] for part in ("JoystickBase", "JoystickKnob")}
base_art, knob_art = art[sprite["JoystickBase"]], art[sprite["JoystickKnob"]]
def colour(image):
    fill = image["shapes"][0]["colour"].lstrip("#")
    rgb = [int(fill[i:i + 2], 16) for i in (0, 2, 4)]
    return rgb, (int(fill[6:8], 16) if len(fill) == 8 else 255) / 255
def over(src, alpha, dst):
    return "".join("%02x" % round(s * alpha + d * (1 - alpha)) for s, d in zip(src, dst))
(base_rgb, base_alpha), (knob_rgb, knob_alpha) = colour(base_art), colour(knob_art)
assert knob_alpha == 1 and base_alpha < 1, (base_alpha, knob_alpha)
shots = {name: load(f"{work}/drawn_{name}.png")[2] for name in ("before", "held", "after")}
# Within the base's circle and outside the knob's: the base's half-clear colour over what the screen shows without it.
base_r, knob_r = base_art["width"] / 2, knob_art["width"] / 2
ring = [(held_base[0] + dx, held_base[1] + dy) for dx, dy in ((0, base_r - 8), (0, -(base_r - 8)), (-(base_r - 8), 0))]
inside = [(held_knob[0] + dx, held_knob[1]) for dx in (0, knob_r / 2, -knob_r / 2)]
for x, y in ring:
    assert ((x - held_knob[0]) ** 2 + (y - held_knob[1]) ** 2) ** 0.5 > knob_r + 2, (x, y)
    under = pixel(shots["before"], x, y)
    assert near(pixel(shots["held"], x, y), over(base_rgb, base_alpha, under)), (x, y, pixel(shots["held"], x, y))
for x, y in inside:
    # Both parts stand at z -700: the knob's colour, with the base's drawn over it at that equal depth or not.
    got = pixel(shots["held"], x, y)
    assert near(got, over(knob_rgb, 1, knob_rgb)) or near(got, over(base_rgb, base_alpha, knob_rgb)), (x, y, got)
    assert not near(pixel(shots["before"], x, y), over(knob_rgb, 1, knob_rgb)), (x, y)
# Hidden before the press and after the fade: the screen there is the same in both, without either part's colour.
for x, y in ring + inside + [rest]:
    assert pixel(shots["before"], x, y) == pixel(shots["after"], x, y), (x, y)
PY2
# The panel drawn, its taps and the apply: before the taps the kind grid's third cell (the stored fixed stick) and the
# option grid's second (the stored third option, swapped) are the skin's "on" button, the others and the apply
# button its plain one, the fight showing in the gaps between the cells; the taps choose the pad and the third
# cell, the apply puts the pad under the touch controls, closes the popup and stores the pad and the second option.
E2E_DIR="$(dirname "$0")" python3 - "$work" "$(dirname "$0")/../../builtin/GameSkin" "$names" <<'PY' || fail "the settings panel is not the computed one"
import json, os, plistlib, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import prefs_lib, probe_frames
from png_rows import load
work, skin, names = sys.argv[1:4]
t = prefs_lib.registry(names)
cells = json.load(open(f"{work}/panel_cells.json"))
def middle(name):
    w, h, rows = load(f"{skin}/{name}.png")
    return list(rows[h // 2][(w // 2) * 4:(w // 2) * 4 + 3])
plain, on = middle("button"), middle("button on")
assert plain != on
_, _, shot = load(f"{work}/apply_panel.png")
def at(x, y):
    return list(shot[y][x * 4:x * 4 + 3])
def near(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
def inner(r):
    # Inside the image's border, away from the centred label.
    x, y, w, h = r
    return [(x + 6, y + 6), (x + w - 7, y + 6), (x + 6, y + h - 7), (x + w - 7, y + h - 7)]
bad = []
for grid, chosen in (("kind", 2), ("option", 1)):
    for i, r in enumerate(cells[grid]):
        for x, y in inner(r):
            if not near(at(x, y), on if i == chosen else plain):
                bad.append((grid, i, x, y, at(x, y)))
    for a, b in zip(cells[grid], cells[grid][1:]):
        gap = ((a[0] + a[2] + b[0]) // 2, a[1] + a[3] // 2)
        if near(at(*gap), plain) or near(at(*gap), on):
            bad.append((grid, "gap", gap, at(*gap)))
for x, y in inner(cells["apply"]):
    if not near(at(x, y), plain):
        bad.append(("apply", x, y, at(x, y)))
assert not bad, bad
lines = [l for l in open(f"{work}/apply.log").read().split("\n") if l.startswith("FightProbe: frame ")]
read = lambda reading: probe_frames.frames_of(lines, reading)
panel = "field " + t["kControlPopupPrefab"].split("/")[-1] + "(Clone) ControlSettingsPanel "
kinds, options = read(panel + "kindChoice"), read(panel + "optionChoice")
pad, fixed = read("field MoveButtons(Clone) DirectionPad GetKind"), read("field MovePad(Clone) FixedJoystick GetKind")
# The session's fN is the input of update N, which the probe reads at frame N + 1; the GUI takes a tap's release in
# the update after its press.
kind_tap, option_tap, apply_tap = 14, 18, 22
for frame in range(5, 30):
    done = frame - 1
    if done <= apply_tap:
        assert kinds[frame] == ("2" if done <= kind_tap else "0"), (frame, kinds[frame])
        assert options[frame] == ("1" if done <= option_tap else "2"), (frame, options[frame])
        assert (pad[frame], fixed[frame]) == ("missing", "2"), (frame, pad[frame], fixed[frame])
    else:
        assert kinds[frame] == "missing" and options[frame] == "missing", (frame, "the popup stays")
        assert (pad[frame], fixed[frame]) == ("0", "missing"), (frame, pad[frame], fixed[frame])
stored = plistlib.load(open(f"{work}/apply.plist", "rb"))
assert stored[t["kPrefSettingControlScheme"]] == t["ControlSchemeDirectionPad"], stored
assert stored[t["kPrefSettingOptionMode"]] == t["OptionModeSecond"], stored
PY
# The footsteps in the captures: the walk's capture less the still run's is silent but where a step clip plays; each
# such stretch starts in the mixer buffer (1024 frames) that holds the game time of the update that gave the source
# its clip and lasts the clip's duration (content/sounds/fight.json), in the order the probe read the clips.
E2E_DIR="$(dirname "$0")" python3 - "$work" "$(dirname "$config")/sounds/fight.json" <<'PY' || fail "the footsteps are not heard where computed"
import json, os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import probe_frames
work, sounds_file = sys.argv[1:3]
def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]
DT, RATE, BUFFER = f32(0.0333333), 44100, 1024
durations = {v["name"].split("/")[-1]: v["duration"] for v in json.load(open(sounds_file))["sounds"]}
def samples(path):
    data = open(path, "rb").read()
    channels = struct.unpack("<H", data[22:24])[0]
    at = data.find(b"data")
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    values = struct.unpack("<%dh" % (size // 2), data[at + 8:at + 8 + size])
    return values[::channels]
heard, still = samples(f"{work}/heard.wav"), samples(f"{work}/still.wav")
assert len(heard) == len(still) and any(still), "the captures differ in length or the still run is silent"
# The stretches where the two captures differ; a step's wave has short silent spans of its own, never 200 frames.
stretches, start, last = [], None, None
for i, (a, b) in enumerate(zip(heard, still)):
    if a != b:
        if start is not None and i - last > 200:
            stretches.append((start, last + 1))
            start = None
        if start is None:
            start = i
        last = i
if start is not None:
    stretches.append((start, last + 1))
lines = [l for l in open(f"{work}/heard.log").read().split("\n") if l.startswith("FightProbe: frame ")]
clip_of = probe_frames.frames_of(lines, "field Player AudioSource get_clip")
frames = sorted(clip_of)
# The probe reads at frame F what update F - 1 did; that update runs at the game time of the F - 2 frames before it.
plays = [(now, clip_of[now]) for before, now in zip(frames, frames[1:]) if clip_of[now] != clip_of[before]]
plays = [(frame, clip) for frame, clip in plays if f32((frame - 2) * DT) * RATE < len(heard) - RATE * 0.2]
assert len(plays) >= 4 and len(stretches) == len(plays), (plays, stretches)
for (frame, clip), (begin, end) in zip(plays, stretches):
    played = f32((frame - 2) * DT) * RATE
    assert int(played // BUFFER) * BUFFER <= begin < int(played // BUFFER) * BUFFER + 64, (frame, clip, played, begin)
    assert abs((end - begin) / RATE - durations[clip]) < 0.002, (frame, clip, (end - begin) / RATE)
assert all(a != b for (_, a), (_, b) in zip(plays, plays[1:])), plays
PY
echo "PASS"
