#!/usr/bin/env bash
# The mission pop-ups' texts in screenshots of the game's fight scene, through the fight harness on virtual time
# (480x320@1, the player's mover running from frame 1), with missions documents of the runs' own (downloaded copies).
#
# Run A: level 1's run mission on statistic 31 (target 1) completes at the flow's first untouched step; run B: its
# level mission on statistic 28 (target 2) at the second. Each completion makes one pop-up at the prefab's own place
# (from the shared file's description) with the mission's text, drawn by the text mesh's settings and the font as the
# build baked it: the line laid out by the toolkit's rules for the middle-centre anchor (advances and kerning pairs,
# its left end and baseline snapped down), ink (the white text) in every glyph's quad, none in the columns just
# outside the line; before run B's completion there is no ink there. Two runs of A give the same screenshot and log.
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

mission() {  # mission FILE XML: a missions document of one level holding the mission XML
    printf '<missions>\n  <level id="1">\n    %s\n  </level>\n</missions>\n' "$2" >"$1"
}
mission "$work/missions_a.xml" '<stat31 target="1" text="A clean first step" per_run="True"/>'
mission "$work/missions_b.xml" '<Stat28 target="2" text="Two clean steps, well done!" per_run="false"/>'

flow="GameFlow GameFlowManager"
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 2 set Boss FightController sequencer.patternCount 3"
    echo "at 3 invoke $flow PreparePatterns"
    echo "every named MissionPopup(Clone)"
    echo "at 5 invoke $flow OnStepCompleted"
    echo "at 7 invoke $flow OnStepCompleted"
    echo "at 9 read text MissionPopup(Clone)/MissionText"
    echo "at 9 read position MissionPopup(Clone)"
    echo "at 9 read position MissionPopup(Clone)/MissionText"
} >"$work/plan.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in a again b; do
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    document="$work/missions_${run:0:1}.xml"
    [ "$run" = again ] && document="$work/missions_a.xml"
    write_fight_document "$bundle/home_$run" missions "$document"
    play "$bundle/home_$run" "$work/$run.log" 12 480x320@1 "$work/touches.txt" \
        --screenshot-at "6:$work/${run}_early.png" --screenshot-at "11:$work/$run.png"
    no_exceptions "$run"
done
cmp -s "$work/a.png" "$work/again.png" || fail "two runs of one session drew different screenshots"
same_runs a again

# The pop-up text's font as the build baked it, from the bundle's resources.
"$tool" dump "$bundle/Data/resources.assets" >"$work/resources.json" || fail "tavix-data could not dump the resources"

python3 - "$work" "$(dirname "$scene")/sharedassets1.json" <<'PY' ||
import json, math, sys
import probe_frames
from dialog_pixels import Shot
work, shared = sys.argv[1:3]
checks = probe_frames.RunChecks(work)
expect = checks.expect
texts = {"a": "A clean first step", "b": "Two clean steps, well done!"}
completed = {"a": 5, "b": 7}

# The pop-up's place and its text mesh's settings from the shared file's description.
objects = json.load(open(shared))["objects"]
by_id = {o["id"]: o for o in objects}
def named(name):
    return next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
def component(go, cls):
    return next(by_id[e["component"][1:]] for e in go["fields"]["m_Component"]
                if by_id[e["component"][1:]]["class"] == cls and (cls != "MonoBehaviour" or
                                                                  "settings" in by_id[e["component"][1:]]["fields"]))
def local(go):
    p = component(go, "Transform")["fields"]["m_LocalPosition"]
    return p["x"], p["y"], p["z"]
root, text_go = named("MissionPopup"), named("MissionText")
rx, ry, rz = local(root)
tx, ty, tz = local(text_go)
X, Y = rx + tx, ry + ty
settings = component(text_go, "MonoBehaviour")["fields"]["settings"]
assert settings["anchor"] == 4 and settings["scale"] == {"x": 1, "y": 1, "z": 1}, settings
baked = json.load(open(f"{work}/resources.json"))["objects"]
font = next(o["fields"] for o in baked if o["pathID"] == settings["font"]["pathID"])
glyphs, snap, line_height = font["glyphs"], font["snapUnit"], font["lineHeight"]
kerning = {(k["first"], k["second"]): k["amount"] for k in reversed(font["kerningPairs"])}

def layout(text):
    """Each glyph's quad (x0, x1, y0, y1) in the world and the line's left end and width."""
    pens, pen = [], 0.0
    for i, ch in enumerate(text):
        pens.append(pen)
        pen += glyphs[ord(ch)]["advance"] + settings["spacing"]
        if settings["kerning"] and i + 1 < len(text):
            pen += kerning.get((ord(ch), ord(text[i + 1])), 0)
    left = X + snap["x"] * math.floor(-0.5 * pen / snap["x"])
    base = Y + snap["y"] * math.floor((0.5 * line_height - line_height) / snap["y"])
    quads = []
    for ch, p in zip(text, pens):
        g = glyphs[ord(ch)]
        c0, c1 = g["quadCorner0"], g["quadCorner1"]
        quads.append((ch, left + p + min(c0["x"], c1["x"]), left + p + max(c0["x"], c1["x"]),
                      base + min(c0["y"], c1["y"]), base + max(c0["y"], c1["y"])))
    return quads, left, pen, base

for run in ("a", "b"):
    text = texts[run]
    popups = probe_frames.frames_of(checks.lines(run), "named MissionPopup(Clone)")
    for f in sorted(popups):
        expect(f"run {run}: pop-ups at frame {f}", popups[f], "1" if f >= completed[run] else "0")
    shown = checks.one(run, 9, "text MissionPopup(Clone)/MissionText").split(" colour ")[0]
    expect(f"run {run}: the pop-up's text", shown, text)
    expect(f"run {run}: the pop-up's place", checks.one(run, 9, "position MissionPopup(Clone)"),
           "%g %g %g" % (rx, ry, rz))
    shot = Shot(f"{work}/{run}.png", 480, 320)
    def ink(x0, x1, y0, y1, s=shot):
        return sum(1 for y in range(math.floor(y0), math.ceil(y1)) for x in range(math.floor(x0), math.ceil(x1))
                   if min(s.at(x, y)) > 200)
    quads, left, width, base = layout(text)
    # The whole line on the screen (at the origin, the pop-up's text stood mostly off it).
    expect(f"run {run}: the line on the screen", (left >= 0, left + width <= 480, base >= 0, base + line_height <= 320),
           (True, True, True, True))
    for k, (ch, x0, x1, y0, y1) in enumerate(quads):
        if ch != " ":
            expect(f"run {run}: ink in glyph {k} ({ch}) at {x0}-{x1}, {y0}-{y1}", ink(x0, x1, y0, y1) > 0, True)
    band = (base, base + line_height)
    for what, x0, x1 in (("before", left - 4, left - 1), ("after", left + width + 1, left + width + 4)):
        expect(f"run {run}: ink {what} the line at {x0}-{x1}", ink(x0, x1, *band), 0)
    # The first glyph's left stroke at its quad's left edge: a line laid out further left or right fails here.
    ch, x0, x1, y0, y1 = quads[0]
    expect(f"run {run}: ink at the line's left end {x0}", ink(x0, x0 + 2, y0, y1) > 0, True)
    if run == "b":
        early = Shot(f"{work}/b_early.png", 480, 320)
        expect("run b: no text before the completion", ink(left, left + width, *band, s=early), 0)

sys.exit(checks.finish())
PY
    fail "the pop-ups' texts are not drawn where the layout puts them"
echo "PASS"
