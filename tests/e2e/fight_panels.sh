#!/usr/bin/env bash
# The fight's pause menu and continue offer in the game's fight scene, through the fight harness at 480x320@2 on
# virtual time. The plan makes each panel from the game's resources (the prefabs of content/fight_panels.py) and
# drives it through the probe; a stand-in on an object added to a copy of the scene begins the fight summary and
# logs it on call and when its scene goes.
#
# Run P: the pause menu shown in layout 1 (its three items at the layout's places, each at its own depth, both
# optional plates gone), its screenshot showing the panel, the value's frame and digits and the resume button in
# their art's colours where the camera puts them and the panel's colour where a dropped plate stood; a tap on the
# resume button at the touch point computed from the button's box resumes it: the menu sound starts in that frame
# and the summary's pause milliseconds are the run loop's time between the showing's frame and that one. Run P
# again gives the same log and screenshot to the byte. Run Z: layout 0 shows the value 1234567 on the seven digits
# (each digit's picture, read and in the screenshot, still after the digits' own start) and keeps both plates. Run O:
# the options panel, the settings' pause form, opened by a tap on its button turns the resume and quit buttons off
# (a tap on resume does nothing), shows panels A and C and the stored switches' looks, swaps the music's looks at a
# tap with a click, and a tap on its close button hides it with a click and turns the buttons on again. Run C: the continue offer shows its title, the price of the
# continue's first entry padded to 3 and the stored premium balance padded to 5 (its texts, and glyph pixels of the
# panel's font inside each text's box in the screenshot); a tap on its decline button sets the summary's end reason
# to the death's and plays the menu sound, and the flow's finish takes the fight to the results scene, on to the
# game-over screen; the control popup and the exit overlay load from the resources too.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
stage="$9"
panels_art="${10}"
# The options panel's pictures: the settings screens' art.
settings_art="$names/../../content/art/settings.json"
source "$(dirname "$0")/fight_harness_lib.sh"

# The game's fight scene with one object more, the summary's stand-in; the copy names its generated art through the
# stage's folder.
python3 - "$scene" "$work/fight_with_summary.json" <<'PY' || fail "no scene copy"
import json, sys
scene = json.load(open(sys.argv[1]))
scene["objects"] += [
    {"id": "summaryScript", "class": "MonoScript",
     "fields": {"m_Name": "FightSummaryStandIn", "m_ClassName": "FightSummaryStandIn", "m_Namespace": "E2E",
                "m_AssemblyName": "Assembly-CSharp.dll"}},
    {"id": "summary", "class": "GameObject",
     "fields": {"m_Name": "SummaryStandIn", "m_IsActive": True,
                "m_Component": [{"component": "@summaryT"}, {"component": "@summaryS"}]}},
    {"id": "summaryT", "class": "Transform", "fields": {"m_GameObject": "@summary"}},
    {"id": "summaryS", "class": "MonoBehaviour",
     "fields": {"m_GameObject": "@summary", "m_Enabled": True, "m_Script": "@summaryScript"}}]
json.dump(scene, open(sys.argv[2], "w"), indent=1)
PY
cp -r "$(dirname "$scene")/art" "$work/art"
harness_scenes "$work/fight_with_summary.json"
harness_shared "$(dirname "$scene")/sharedassets1.json"
stage_harness "$(python3 -c 'import json, sys
managers = json.load(open(sys.argv[1]))["objects"]
print(json.dumps(next(o for o in managers if o["class"] == "TagManager")["fields"]["tags"]))' "$managers")"
use_game_resources "$(dirname "$resources")/resources.assets" "$(dirname "$scene")/mainData.json"

# The frames: the probe counts the fight scene's frames, the touch script and the screenshots the player's. The
# panel is made and shown in the fight's first frames and stays until the tap, so the screenshot and the tap need
# only come after the boot's few frames.
show_frame=3
shot_frame=30
tap_frame=40
log_frame=80
frames=100

{
    echo "at 2 instantiate FightPanels/PauseMenu"
    echo "at $show_frame invoke PauseMenu(Clone) PauseMenu Show 1234567 1"
    for item in PauseScore PauseBest PauseValue ResumeButton; do
        echo "at 4 read position PauseMenu(Clone)/$item"
    done
    echo "at 4 read active PauseMenu(Clone)/PauseRetry"
    echo "at 4 read active PauseMenu(Clone)/PauseShop"
    echo "every sounds"
    echo "at $log_frame invoke SummaryStandIn FightSummaryStandIn Log"
} >"$work/plan_p.txt"
# Run Z: layout 0 shows the value on the digits, which keep it after their own start.
{
    echo "at 2 instantiate FightPanels/PauseMenu"
    echo "at $show_frame invoke PauseMenu(Clone) PauseMenu Show 1234567 0"
    for index in 0 1 2 3 4 5 6; do
        echo "at 4 read sprite PauseMenu(Clone)/PauseValue/Digit$index"
        echo "at 30 read sprite PauseMenu(Clone)/PauseValue/Digit$index"
    done
    echo "at 4 read active PauseMenu(Clone)/PauseRetry"
    echo "at 4 read active PauseMenu(Clone)/PauseShop"
} >"$work/plan_z.txt"
: >"$work/touches_z.txt"
# Run O: the options panel over the menu, the settings' pause form: opened by its button, the resume and quit
# buttons off while it shows (a tap on resume does nothing); the form's start shows its panels A and C and the
# switches' looks of the stored settings; a tap on the music switch's on-look turns it to the off-look with a click;
# the form's own close button hides it with a click and announces it, which turns the menu's buttons on again.
form="PauseMenu(Clone)/PauseOptions"
{
    echo "at 2 instantiate FightPanels/PauseMenu"
    echo "at $show_frame invoke PauseMenu(Clone) PauseMenu Show 1234567 1"
    echo "every sounds"
    for frame in 20 50 80; do
        echo "at $frame read active $form"
        for button in ResumeButton QuitButton OptionsButton; do
            echo "at $frame read field PauseMenu(Clone)/$button sp2dButton get_enabled"
        done
    done
    for frame in 35 50; do
        for part in PausePanelA PausePanelB PausePanelC PausePanelD MusicSwitch/MusicOnLook MusicSwitch/MusicOffLook \
            SoundSwitch/SoundOnLook SoundSwitch/SoundOffLook; do
            echo "at $frame read active $form/$part"
        done
    done
    echo "at 50 read field $form SettingsScreen fullForm"
} >"$work/plan_o.txt"
# form_at CHILD: the design position of a child of the options panel (a path below it).
form_at() {
    python3 "$(dirname "$0")/form_places.py" "$names/../../content/resources/FightPanels/PauseMenu.json" "$1"
}
read -r ox oy < <(button_at PauseMenu OptionsButton)
read -r rx ry < <(button_at PauseMenu ResumeButton)
read -r mx my < <(form_at MusicSwitch/MusicOnLook)
read -r cx cy < <(form_at PanelClose)
{
    echo "f25 began 0 $(points "$ox" "$oy")"
    echo "f27 ended 0 $(points "$ox" "$oy")"
    echo "f40 began 0 $(points "$rx" "$ry")"
    echo "f42 ended 0 $(points "$rx" "$ry")"
    echo "f44 began 0 $(points "$mx" "$my")"
    echo "f46 ended 0 $(points "$mx" "$my")"
    echo "f60 began 0 $(points "$cx" "$cy")"
    echo "f62 ended 0 $(points "$cx" "$cy")"
} >"$work/touches_o.txt"
{
    echo "f$tap_frame began 0 $(points "$rx" "$ry")"
    echo "f$((tap_frame + 2)) ended 0 $(points "$rx" "$ry")"
} >"$work/touches_p.txt"

{
    echo "at 2 instantiate FightPanels/ContinueOffer"
    for text in TitleText CostText BalanceText; do
        echo "at 4 read text ContinueOffer(Clone)/$text"
    done
    echo "every sounds"
    # The other two panels the flow makes load from the resources too, each root where its prefab puts it.
    for panel in ControlPopup ExitOverlay; do
        echo "at $((log_frame + 5)) instantiate FightPanels/$panel"
        echo "at $((log_frame + 6)) read position $panel(Clone)"
    done
} >"$work/plan_c.txt"
read -r dx dy < <(button_at ContinueOffer DeclineButton)
# The decline, whose finish leaves the fight.
{
    echo "f$tap_frame began 0 $(points "$dx" "$dy")"
    echo "f$((tap_frame + 2)) ended 0 $(points "$dx" "$dy")"
} >"$work/touches_c.txt"

premium=7
harness_bundle a "{\"m_Mode\": 0, \"m_TutorialDone\": true, \"m_PowerCharges\": 2, \"m_CommonBalance\": 40,
                   \"m_PremiumBalance\": $premium, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\"}"
for run in p pagain c z o; do
    plan="${run:0:1}"
    write_fight_plan "$bundle/home_$run" <"$work/plan_$plan.txt"
    # Run O also draws the open options panel.
    form_shot=()
    [ "$run" = o ] && form_shot=(--screenshot-at "50:$work/o_form.png")
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@2 "$work/touches_$plan.txt" \
        --screenshot-at "$shot_frame:$work/$run.png" "${form_shot[@]}"
    grep -q "Exception" <<<"$output" &&
        { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $run"; }
done
# The engine's unload statistics are timed on the host's clock, the screenshot's line names its own file and the
# analytics' session line, once a process, numbers the session: every other line must be the same.
for run in p pagain; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "^tavix-player: presented frame $shot_frame written to " \
        -e "PelladromeAnalytics: event Session with " "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/p.compared" "$work/pagain.compared" ||
    { diff "$work/p.compared" "$work/pagain.compared" | head -20; fail "two runs of one session differ"; }
cmp -s "$work/p.png" "$work/pagain.png" || fail "two runs of one session drew different screenshots"

python3 - "$work" "$names" "$panels_art" "$config" "$premium" "$show_frame" "$settings_art" <<'PY' ||
import json, os, re, sys
import prefs_lib
from png_rows import load
from single_text import f32, round_trip
work, names, art_file, config, premium, show_frame, settings_art_file = sys.argv[1:8]
premium, show_frame = int(premium), int(show_frame)
t = prefs_lib.registry(names)
content = os.path.join(names, "..", "..", "content")
art = {i["name"]: i for i in json.load(open(art_file))["images"]}

def prefab(name):
    objects = json.load(open(os.path.join(content, "resources", "FightPanels", name + ".json")))["objects"]
    by_id = {o["id"]: o for o in objects}
    def find(child):
        go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == child)
        return next(o for o in objects if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
    def world(child):
        at, transform = [0.0, 0.0, 0.0], find(child)
        while transform is not None:
            p = transform["fields"]["m_LocalPosition"]
            at = [at[0] + p["x"], at[1] + p["y"], at[2] + p["z"]]
            father = transform["fields"].get("m_Father")
            transform = by_id[father[1:]] if father else None
        return at
    def sprite_of(child):
        go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == child)
        for c in go["fields"]["m_Component"]:
            record = by_id[c["component"][1:]]
            if "spriteIndex" in record["fields"]:
                return record["fields"]["spriteIndex"]
    return world, sprite_of
looks = json.load(open(os.path.join(content, "resources", "FightPanels", "PanelLooks.json")))["objects"]
pictures = [s["name"] for s in next(o for o in looks if "spriteCollection" in o)["spriteCollection"]["sprites"]]

def probe(run):
    return [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightProbe: ")]
def frames_of(run, reading):
    out = {}
    for l in probe(run):
        m = re.match(r"FightProbe: frame (\d+) " + re.escape(reading) + ": (.*)$", l)
        if m:
            out[int(m.group(1))] = m.group(2)
    return out
def vec(v): return " ".join(round_trip(f32(c)) for c in v)
def summary(run):
    # The stand-in's line when the plan asks and when its scene goes: the last one holds the summary's end.
    lines = [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightSummaryStandIn: ")]
    assert lines, run
    return lines[-1]
def sound_frames(run, fragment):
    return sorted(f for f, v in frames_of(run, "sounds").items() if fragment in v)

# The screen is the design screen at the content scale 2: a design point (x, y) is the pixel (2x, 2(320 - y)).
def pixel(rows, x, y):
    px, py = int(x * 2), int((320 - y) * 2)
    return list(rows[py][px * 4:px * 4 + 3])
def near(got, colour):
    want = bytes.fromhex(colour.lstrip("#")[:6])
    return all(abs(got[i] - want[i]) <= 2 for i in range(3))
def inside(name, centre, fx, fy):
    """A point of a picture's background just inside its outline, towards the corner (fx, fy)."""
    image = art[name]
    outline = image["shapes"][0]["outline"]
    return (centre[0] + fx * (image["width"] / 2 - outline - 1.5),
            centre[1] + fy * (image["height"] / 2 - outline - 1.5))

# Run P: layout 1's places, each item keeping its depth; the plates gone.
world, sprite_of = prefab("PauseMenu")
moved = {t["kPauseItemA"]: (148, 228), t["kPauseItemB"]: (240, 189), t["kPauseItemC"]: (240, 190)}
for item, (x, y) in moved.items():
    got = frames_of("p", f"position PauseMenu(Clone)/{item}").get(4)
    assert got == vec([x, y, world(item)[2]]), (item, got)
assert frames_of("p", "position PauseMenu(Clone)/ResumeButton")[4] == vec(world("ResumeButton"))
for plate in (t["kPauseOptionalA"], t["kPauseOptionalB"]):
    assert frames_of("p", f"active PauseMenu(Clone)/{plate}")[4] == "self false hierarchy false", plate
width, height, rows = load(f"{work}/p.png")
assert (width, height) == (960, 640), (width, height)
frame_picture = pictures[sprite_of(t["kPauseItemB"])]
checks = [("PauseBack", "panel_back", world("PauseBack"), [(-1, -1), (1, 1)]),
          ("ResumeButton", "panel_resume", world("ResumeButton"), [(-1, -1), (1, -1), (-1, 1), (1, 1)]),
          # The value's frame at its new place, left of the digits it holds.
          (t["kPauseItemB"], frame_picture, moved[t["kPauseItemB"]], [(-1, -1), (-1, 1)])]
# The value's digits at their new place: each still shows the 0 it was made with.
digit_x0 = world("Digit0")[0] - world(t["kPauseItemC"])[0]
for index in range(7):
    centre = (moved[t["kPauseItemC"]][0] + digit_x0 + 14 * index, moved[t["kPauseItemC"]][1])
    checks.append((f"Digit{index}", "panel_digit_0", centre, [(-1, -1)]))
for name, picture, centre, corners in checks:
    for fx, fy in corners:
        x, y = inside(picture, centre, fx, fy)
        got = pixel(rows, x, y)
        assert near(got, art[picture]["background"]), (name, picture, fx, fy, got, art[picture]["background"])
# Where the dropped retry plate stood, the panel's own colour.
got = pixel(rows, *world(t["kPauseOptionalA"])[:2])
assert near(got, art["panel_back"]["background"]), ("retry plate", got)

# Run Z: the value's seven digits, the ones on the rightmost, each its digit's picture after the digits' own start;
# layout 0 keeps both plates.
value = "1234567"
for index in range(7):
    for frame in (4, 30):
        got = frames_of("z", f"sprite PauseMenu(Clone)/PauseValue/Digit{index}").get(frame)
        assert got is not None and f" sprite panel_digit_{value[index]} " in got, (index, frame, got)
for plate in (t["kPauseOptionalA"], t["kPauseOptionalB"]):
    assert frames_of("z", f"active PauseMenu(Clone)/{plate}")[4] == "self true hierarchy true", plate
width, height, rows = load(f"{work}/z.png")
for index in range(7):
    centre = (world(t["kPauseItemC"])[0] + digit_x0 + 14 * index, world(t["kPauseItemC"])[1])
    x, y = inside(f"panel_digit_{value[index]}", centre, -1, -1)
    assert near(pixel(rows, x, y), art[f"panel_digit_{value[index]}"]["background"]), index

# Run O: before the options, while they show and after their close; the one menu sound is the opening's.
for frame, shown in ((20, False), (50, True), (80, False)):
    assert frames_of("o", "active PauseMenu(Clone)/PauseOptions")[frame] == "self %s hierarchy %s" % (
        ("true",) * 2 if shown else ("false",) * 2), frame
    for button, switched in (("ResumeButton", True), ("QuitButton", True), ("OptionsButton", False)):
        want = "false" if shown and switched else "true"
        assert frames_of("o", f"field PauseMenu(Clone)/{button} sp2dButton get_enabled")[frame] == want, (frame, button)
assert len(sound_frames("o", t["kMenuSound"])) == 1, sound_frames("o", t["kMenuSound"])
# The pause form: its start (at the opening) shows panels A and C and hides B and D, and one look a switch, the
# on-looks of the stored settings (both on); the music tap swaps the music's looks only.
form = "active PauseMenu(Clone)/PauseOptions/"
assert frames_of("o", "field PauseMenu(Clone)/PauseOptions SettingsScreen fullForm")[50] == "false"
def on(frame, part):
    return frames_of("o", form + part)[frame] == "self true hierarchy true"
for frame in (35, 50):
    assert [on(frame, "PausePanel" + letter) for letter in "ABCD"] == [True, False, True, False], frame
    assert [on(frame, "SoundSwitch/Sound%sLook" % look) for look in ("On", "Off")] == [True, False], frame
assert [on(35, "MusicSwitch/Music%sLook" % look) for look in ("On", "Off")] == [True, False]
assert [on(50, "MusicSwitch/Music%sLook" % look) for look in ("On", "Off")] == [False, True]
# The clicks: the music tap's (sound still on) and the close's, each in the frames of its tap.
clicks = [f for f in sound_frames("o", t["ClickSoundName"]) if t["ResultsClickSoundName"] not in frames_of("o", "sounds")[f]]
assert len(clicks) == 2 and 44 <= clicks[0] <= 47 and 60 <= clicks[1] <= 63, clicks
# The open form in the screenshot: its parts drawn at half size where their places below the panel put them, in
# their pictures' colours: panels A and C, the sound's on-look and the music's off-look after the tap; where the
# hidden panels B and D would stand, not their colours.
settings_art = {i["name"]: i for i in json.load(open(settings_art_file))["images"]}
from form_places import form_place
pause_prefab = os.path.join(content, "resources", "FightPanels", "PauseMenu.json")
_, _, form_rows = load(f"{work}/o_form.png")
for path, picture, drawn in (("PausePanelA", "pause_panel_a", True), ("PausePanelC", "pause_panel_c", True),
                             ("PausePanelB", "pause_panel_b", False), ("PausePanelD", "pause_panel_d", False),
                             ("SoundSwitch/SoundOnLook", "sound_on", True),
                             ("MusicSwitch/MusicOffLook", "music_off", True)):
    image = settings_art["settings_" + picture]
    (cx, cy), scale = form_place(pause_prefab, path)
    inset = image["shapes"][0]["outline"] + 2
    for fx, fy in ((-1, -1), (1, 1)):
        x = cx + fx * scale * (image["width"] / 2 - inset)
        y = cy + fy * scale * (image["height"] / 2 - inset)
        got = pixel(form_rows, x, y)
        assert near(got, image["background"]) == drawn, (path, x, y, got, image["background"])

# The tap resumes: the menu sound starts in one frame after the showing, and the pause lasted from the showing's
# frame to that one: frames of the run loop's 1/30 s, in whole milliseconds of its nanosecond clock.
menu_sound = t["kMenuSound"]
starts = sound_frames("p", menu_sound)
assert len(starts) == 1 and starts[0] > show_frame, starts
frames_paused = starts[0] - show_frame
m = re.match(r"FightSummaryStandIn: (\S+) (\S+) (\S+) (\S+) (\S+) (\S+)$", summary("p"))
assert m and m.group(1) == t["kPropSummaryA"] and m.group(3) == t["kPropSummaryB"], summary("p")
millis = float(m.group(2))
exact = frames_paused * 1000 / 30
assert millis == int(exact) or (exact == int(exact) and millis == exact - 1), (millis, frames_paused)
assert m.group(4) == "0" and m.group(6) == "absent", summary("p")

# Run C: the offer's texts from the items document and the stored balance.
items = json.load(open(os.path.join(config, "items.json")))
entry = items[t["kItemContinue"]]
price = entry[t["kCfgLevels"]][0][t["kLevelPrice"]]
pad = t["kPadText"]
def padded(value, width):
    text = str(value)
    return pad * max(0, width - len(text)) + text
want = {t["kContinueTitleName"]: entry[t["kItemTitleKey"]], t["kCostTextName"]: padded(price, 3),
        t["kBalanceTextName"]: padded(premium, 5)}
for name, text in want.items():
    got = frames_of("c", f"text ContinueOffer(Clone)/{name}").get(4)
    assert got == text, (name, got, text)
# Each padded text is drawn: white glyph pixels of the panel's font in its box (the text centred on its place, as
# many glyphs wide as it has characters at the font's size 18, at most 11 design units each), none outside it on the
# panel's colour beside it.
world_c, _ = prefab("ContinueOffer")
width, height, rows = load(f"{work}/c.png")
for name in (t["kCostTextName"], t["kBalanceTextName"]):
    cx, cy = world_c(name)[:2]
    half = len(want[name]) * 11 / 2
    white = sum(1 for x in range(int(cx - half), int(cx + half)) for y in range(int(cy - 9), int(cy + 9))
                if min(pixel(rows, x + 0.25, y + 0.25)) >= 200)
    assert white >= 4 * len(want[name]), (name, white)
    assert near(pixel(rows, cx + half + 12, cy), art["panel_back"]["background"]), (name, "beside")
# The decline's and the refused buy's menu sounds; the buy loaded the shop's stand-in over the fight, additively at
# the depth -1200.
starts = sound_frames("c", menu_sound)
assert len(starts) == 1, starts
# The decline's finish: the results scene, on to the game-over screen (the tutorial done, no rank gained), which
# the registry names after the results screen.
results = [l for l in open(f"{work}/c.log").read().split("\n") if l.startswith("FightHarness: results next screen ")]
assert results == ["FightHarness: results next screen " + t["ResultsSceneName"]], results
for run in ("c", "p"):
    assert not [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightHarness: reached ")], run
m = re.match(r"FightSummaryStandIn: (\S+) (\S+) (\S+) (\S+) (\S+) (\S+)$", summary("c"))
assert m and m.group(5) == t["kPropEndReason"] and m.group(6) == t["kReasonDied"], summary("c")
for panel in ("ControlPopup", "ExitOverlay"):
    world_p, _ = prefab(panel)
    got = [l for l in probe("c") if re.match(r"FightProbe: frame \d+ instantiate FightPanels/%s: " % panel, l)]
    assert len(got) == 1 and got[0].endswith(f": {panel}(Clone)"), (panel, got)
    assert list(frames_of("c", f"position {panel}(Clone)").values()) == [vec(world_p(panel))], panel
print("the panels' lines are the computed ones")
PY
    fail "the panels' lines are not the computed ones"
echo "PASS"
