#!/usr/bin/env bash
# The confirm dialog and the menus' small widgets in the player. The game's built Data (its resources: the dialog
# and reward icon prefabs, their art and font, the click sound) plays the fixture scene of
# tests/fixtures/dialog_level in place of the boot scene, with a stand-in of the scene the counting pause leaves for
# as the next level. Under the toolkit camera (one unit a pixel of the 960 x 640 screen) the probe E2E.DialogProbe
# shows the dialog copied from MessagePopupResource as a two-button question; a tap at the confirm button's centre
# answers it. The first screenshot shows the panel, the title and message texts and the confirm and cancel buttons
# where the prefab's description puts them, and no OK button; the confirm callback finds the dialog inactive and the
# click is heard in the capture from its frame on; the second screenshot shows the background there. The same run
# shows the reward icon's look at its box, the bar row's 185 x 40 bar and its number at x 180, the countdown's texts
# for the probe's ticks and its siblings' renderers, the pause clip held by its event (an event beside it that no
# behaviour receives changes nothing), the counting pause's counts up to the load of the next scene, a pooled
# animated-sprite effect (its prefab in a file of its own) playing its clip and sound on each spawn and going back to
# the pool in the frame its clip's length gives, the legacy effect destroyed once its clip is over and the watcher of
# an animation that does not play switched off.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
fixture="$source_dir/tests/fixtures/dialog_level"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"

# make_level [damaged]: the fixture scene in place of the boot scene: the staged mainData's managers and resource
# map, the boot scene's objects left out, the fixture's objects in, their "resource:ID" references made references
# into resources.assets and "effects:ID" into the pooled effect's file. Damaged, the scene also holds two copies of
# the dialog prefab's objects, one without its OK button and one without its title object, the legacy effect loses
# its animation (an effect with neither) and a sprite effect without a pooled object joins; the probe feeds the bad
# input.
make_level() {
python3 - "$stage" "$source_dir" "$fixture" "$bundle" "${1:-}" <<'PY' || fail "no fixture level"
import json, os, re, sys
stage, source, fixture, bundle, damaged = sys.argv[1:6]
sys.path.insert(0, os.path.join(source, "tests/e2e"))
from fixture_scene import resolver, staged_main
main, resources_file, resources, staged = staged_main(stage, source)
menus = open(os.path.join(source, "game/names/MenuNames.h")).read()
next_scene = re.search(r'TEXT\(ScoreResultsNextScene, "([^"]+)"', menus).group(1)
resources.update({"clip:" + o["fields"]["m_Name"]: o["pathID"] for o in staged if o["class"] == "AudioClip"})
effects = {o["id"]: o["pathID"] for o in json.load(open(os.path.join(fixture, "effects.json")))["objects"]}
main["externals"].append({"path": "effects.assets"})
effects_file = len(main["externals"])
resolve = resolver({"resource:": (resources_file, resources), "effects:": (effects_file, effects)})
main["objects"] += resolve(json.load(open(os.path.join(fixture, "scene.json")))["objects"], resources_file)
# The pooled effect's prefab, in a file of its own that reaches the resources as its second external.
description = json.load(open(os.path.join(fixture, "effects.json")))
assert [e["path"] for e in description["externals"]][1] == "resources.assets"
json.dump(dict(description, objects=resolve(description["objects"], 2)), open(os.path.join(bundle, "Data/effects.json"), "w"))
hint_tag = re.search(r'TEXT\(kHintTag, "([^"]+)"', open(os.path.join(source, "game/names/ServiceNames.h")).read()).group(1)
for o in main["objects"]:
    # The services' hint markers look their tag up at start-up; the menu scene that brings it is still to come.
    if o["class"] == "TagManager":
        o.setdefault("fields", {}).setdefault("tags", []).append(hint_tag)
    if o["class"] == "BuildSettings":
        o["fields"]["levels"] = ["Assets/Scenes/DialogFixture.scene", f"Assets/Scenes/{next_scene}.scene"]
if damaged:
    def copied(objects, prefix, keep, local):
        """The objects whose ids keep takes, renamed with prefix; references to the others go through local."""
        ids = {o["id"] for o in objects if keep(o["id"])}
        def ref(value):
            if isinstance(value, str) and value.startswith("@"):
                return "@" + prefix + value[1:] if value[1:] in ids else local(value[1:])
            if isinstance(value, dict):
                return {k: ref(v) for k, v in value.items()}
            if isinstance(value, list):
                return [ref(v) for v in value]
            return value
        # Path IDs are the copies' file's to give.
        return [dict({k: v for k, v in ref(o).items() if k != "pathID"}, id=prefix + o["id"]) for o in objects
                if o["id"] in ids]
    prefab = json.load(open(os.path.join(source, "content/resources/Widgets/ConfirmDialog.json")))["objects"]
    shared = {o["id"] for o in prefab if o["class"] in ("MonoScript", "Shader") or o["id"].startswith(("dialogLooks", "dialogFont"))}
    for prefix, missing in (("noOk", "okButton"), ("noTitle", "titleText")):
        copy = copied(prefab, prefix, lambda i: i not in shared, lambda i: resolve("resource:" + i, resources_file))
        for o in copy:
            if o["id"] == prefix + "dialogD":
                o["fields"][missing] = None
        main["objects"] += copy
    effect = json.load(open(os.path.join(fixture, "effects.json")))["objects"]
    loose = resolve(copied(effect, "loose", lambda i: i.startswith("burst") and i not in ("burstP", "burstC"),
                           lambda i: resolve("effects:" + i, resources_file)), resources_file)
    for o in loose:
        if o["id"] == "looseburst":
            o["fields"]["m_Component"] = [c for c in o["fields"]["m_Component"] if c["component"] in
                                          ["@loose" + o2["id"][len("loose"):] for o2 in loose]]
            o["fields"]["m_Name"] = "LooseBurst"
    main["objects"] += loose
    for o in main["objects"]:
        if o.get("id") == "spark":
            o["fields"]["m_Component"] = [c for c in o["fields"]["m_Component"] if c["component"] != "@sparkA"]
        if o.get("id") == "probeS":
            o["fields"].update(m_BadInput=True, m_NoOk="@noOkdialogD", m_NoTitle="@noTitledialogD")
    main["objects"] = [o for o in main["objects"] if o.get("id") != "sparkA"]
json.dump(main, open(os.path.join(bundle, "mainData.json"), "w"))
PY
"$tool" build "$bundle/Data/effects.json" "$bundle/Data/effects.assets" >/dev/null ||
    fail "tavix-data could not build the pooled effect"
rm -f "$bundle/Data/effects.json"
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the fixture's mainData"
"$tool" build "$fixture/loadout.json" "$bundle/Data/level0" >/dev/null || fail "tavix-data could not build the stand-in level"
}

make_level

cat >"$bundle/touches.txt" <<'TOUCHES'
f20 began 0 205 188
f22 ended 0 205 188
TOUCHES
frame_clock=0.05
run_bundle "$bundle" 120 --screen 480x320@2 --virtual-time --frame-clock "$frame_clock" --frames 120 \
    --touch-script "$bundle/touches.txt" --audio-capture "$bundle/mix.wav" \
    --screenshot-at "10:$bundle/before.png" --screenshot-at "40:$bundle/after.png"
expect_status "$status" 0 "tavix-player on the dialog fixture"
expect_clean_log
grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" <<<"$output" && fail "a sanitizer report"
grep -q "^sp2d" <<<"$output" && fail "a toolkit error line"
grep "^Dialog: " <<<"$output" >"$bundle/probe.txt"

E2E_DIR="$script_dir" python3 - "$source_dir" "$fixture" "$bundle" "$frame_clock" <<'PY' || fail "the fixture scene did not show, answer or count as described"
import json, math, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import dialog_pixels
from dialog_pixels import hex8, local, objects
import sine_wav
from countdown_text import remaining

source, fixture, bundle = sys.argv[1:4]
frame_clock = float(sys.argv[4])
content = os.path.join(source, "content")
lines = open(os.path.join(bundle, "probe.txt")).read().splitlines()
names = {}
for header in ("MenuNames.h", "ServiceNames.h"):
    for name, text in re.findall(r'TEXT\((\w+), "([^"]*)"', open(os.path.join(source, "game/names", header)).read()):
        names[name] = text

dialog = objects(os.path.join(content, "resources/Widgets/ConfirmDialog.json"))
reward = objects(os.path.join(content, "resources/Widgets/RewardIcon.json"))
scene = objects(os.path.join(fixture, "scene.json"))
art = {i["name"]: i for i in json.load(open(os.path.join(content, "art/widgets.json")))["images"]}

# The screen is the toolkit camera's native size (960 x 640 pixels), so a unit is a pixel and the world's origin is
# the screen's lower-left corner: the pixel column of x is x, its row 640 - y.
camera = scene["camS"]["fields"]
width, height = camera["nativeWidth"], camera["nativeHeight"]
clear = tuple(round(scene["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb")

def Shot(name):
    return dialog_pixels.Shot(os.path.join(bundle, name + ".png"), width, height)

def look_colour(objs, sprite_id, collection):
    sprite = objs[sprite_id]["fields"]
    image = collection["spriteCollection"]["sprites"][sprite["spriteIndex"]]["name"]
    return art[image]

before, after = Shot("before"), Shot("after")
# The dialog: its root, the panel centred on it, the two texts from their points down and right, the buttons
# centred on theirs.
layout = dialog_pixels.Dialog(content)
px0, py0, px1, py1, fill, edge = layout.px0, layout.py0, layout.px1, layout.py1, layout.fill, layout.edge
for shot, inside, border in ((before, fill, edge), (after, clear, clear)):
    layout.expect_panel(shot, inside, border, clear)
# Where the dialog stood the second shot shows the background alone.
assert all(after.at(x, y) == after.at(px0, py0) for y in range(py0, py1, 3) for x in range(px0, px1, 3)), "the dialog is still drawn"
buttons = {key: layout.button(key) for key in ("Ok", "Confirm", "Cancel")}
for key in ("Confirm", "Cancel"):
    x0, y0, x1, y1, colour = buttons[key]
    for x, y in ((x0 + 2, y0 + 2), (x1 - 3, y0 + 2), (x0 + 2, y1 - 3), (x1 - 3, y1 - 3)):
        before.expect(f"the {key} button", x, y, colour)
    for x, y in ((x0 - 2, (y0 + y1) // 2), (x1 + 1, (y0 + y1) // 2)):
        before.expect(f"the panel beside the {key} button", x, y, fill)
# No OK button: the part of its box between the two others shows the panel.
ok_x0, ok_y0, ok_x1, ok_y1, ok_colour = buttons["Ok"]
for x in range(buttons["Confirm"][2] + 1, buttons["Cancel"][0] - 1):
    for y in range(ok_y0 + 1, ok_y1 - 1):
        before.expect("the panel where OK would be", x, y, fill)
for key in ("Title", "Message"):
    layout.expect_text(before, key)
    y, size = layout.text_origin(key)[1], layout.font_size
    assert after.ink(px0, px1, y - 2 * size, y) == 0, f"the {key} text after the answer"

def need(pattern):
    found = [l for l in lines if re.fullmatch(pattern, l)]
    assert len(found) == 1, f"{len(found)} lines {pattern!r}"
    return re.fullmatch(pattern, found[0])
T = r" t=([0-9.]+)"
need(r"Dialog: shown ok False confirm True cancel True" + T)
need(r"Dialog: title 'Connection lost' message 'Try again now\?'" + T)
# The scene has no main camera (its one camera is untagged): the buttons get the one the scene loader's fallback finds.
assert "m_TagString" not in scene["cam"]["fields"]
need(r"Dialog: confirm camera " + re.escape(scene["cam"]["fields"]["m_Name"]) + T)
confirm = need(r"Dialog: confirm frame (\d+) dialog active False" + T)
assert not any(l.startswith("Dialog: cancel") for l in lines), "the cancel callback ran"

# The answer cases on the prefab's copy, each shown (its object on first) and pressed as its button would: the
# buttons each show switches on, the handlers heard with the object's state then, the state after and the title.
one, two = "ok True confirm False cancel False", "ok False confirm True cancel True"
for case, buttons, heard, active, title in (
        ("reset", one, "", "False", "a"),                    # destroy-on-close reset: hidden, not destroyed
        ("ok", one, " ok False", "False", "a"),               # once, after the dialog was hidden
        ("kept", one, " ok False", "False", "b"),             # a plain message keeps the stored OK handler
        ("cancel", two, " cancel False", "False", "a"),       # cancel only
        ("combined", one, " first False second False", "False", "a"),  # in combine order
        ("retry", two, " retry True", "True", "Retry")):      # the callback shows it again
    need(rf"Dialog: case {case} {buttons} heard{heard} active {active} title '{title}'" + T)
destroyed = need(r"Dialog: case destroy frame (\d+) heard confirm True alive True" + T)
need(rf"Dialog: case destroy frame {int(destroyed.group(1)) + 1} alive False" + T)

# The click: silent until the confirm frame began (the frame before it ended), the recipe's tone from then on, by
# the mixer buffer after the frame's time at the latest.
recipe = next(s for s in json.load(open(os.path.join(content, "sounds/menus.json")))["sounds"]
              if s["name"] == names["MenuSoundFolder"] + "/" + names["ClickSoundName"])
left, right = sine_wav.read_stereo_capture(os.path.join(bundle, "mix.wav"))
BUFFER = 1024
start, end = round((float(confirm.group(2)) - frame_clock) * 44100), round(float(confirm.group(2)) * 44100) + BUFFER
assert max(abs(v) for v in left[:start]) <= 2, "sound before the answer"
first = next(i for i, v in enumerate(left) if abs(v) > 2)
assert first <= end, f"the click starts at sample {first}, after {end}"
peak = recipe["voices"][0]["amplitude"] * math.sqrt(0.5) * 32767
heard = left[first:first + round(recipe["duration"] * 44100)]
assert max(abs(v) for v in heard) > 0.8 * peak, f"no click after the answer: {max(abs(v) for v in heard)} of {peak}"

# The reward icon: the look of the shown kind, by the field table, over its whole box but the label's middle.
shown = need(r"Dialog: reward kind (\d) at ([0-9.]+) ([0-9.]+) looks (.*)" + T)
kind, ix, iy = int(shown.group(1)), float(shown.group(2)), float(shown.group(3))
assert shown.group(4).split() == ["True" if k == kind else "False" for k in range(5)], shown.group(4)
look = reward["rewardI"]["fields"][f"kind{kind}Look"][1:]
image = look_colour(reward, look + "S", reward["rewardLooks"])
for dx in (-image["width"] // 2 + 4, image["width"] // 2 - 5):
    for dy in range(-10, 10, 4):
        for shot in (before, after):
            shot.expect(f"the reward look of kind {kind}", int(ix + dx), int(iy + dy), hex8(image["background"]))

# The bar row: the bar at 185 x 40 from its lower-left point, whatever the scene gave, and the number from x 180.
bar = need(r"Dialog: bar size 185.0000 40.0000 number at 180.0000 ([-0-9.]+) ([-0-9.]+) label '(.*)' number '(.*)'" + T)
nx, ny = local(scene, "barNumberT")
nz = scene["barNumberT"]["fields"]["m_LocalPosition"]["z"]
assert (float(bar.group(1)), float(bar.group(2))) == (ny, nz), "the number's y and z changed"
assert bar.group(3) == "Power" + names["BarLabelSuffix"] and bar.group(4) == "-25", bar.groups()
bx, by = local(scene, "barT")
bx, by = int(bx), int(by)
for shot in (before, after):
    for x, y in ((bx + 1, by + 20), (bx + 184, by + 20), (bx + 90, by + 1), (bx + 90, by + 38)):
        shot.expect("the bar's edge", x, y, edge)
    for x, y in ((bx - 2, by + 20), (bx + 186, by + 20), (bx + 90, by - 2), (bx + 90, by + 41)):
        shot.expect("beside the bar", x, y, clear)
    shot.expect("the bar's fill", bx + 20, by + 20, fill)
    number_y = int(ny)
    assert shot.ink(180, 230, number_y - 30, number_y) > 20, "no number at x 180"
    assert shot.ink(bx + 4, 179, number_y - 30, number_y) == 0, "ink left of x 180"

# The countdown: each tick's text by the two-unit rule (floats in their shortest text), the siblings off once the
# count is not above 0.
count = None
for frame, start in ((1, 9999), (2, 90061), (3, 60.5), (4, 2), (5, None), (6, None), (7, None)):
    count = (start if start is not None else count) - 1
    hidden = "False" if not count > 0 else "True"
    need(f"Dialog: countdown frame {frame} '{re.escape(remaining(count, names))}' siblings" + f" {hidden}" * 4 + T)

# The pause clip: its event's time held from the event on; the counting pause: each count in its text, resumed at
# speed 1 five times, then the next scene loaded and the clip left paused.
hold = [e for e in scene["holdClip"]["fields"]["m_Events"] if e["functionName"] == "PauseAnimation"][0]["time"]
pauses = [l for l in lines if l.startswith("Dialog: pause ")]
assert len(pauses) == 2 and all(f"speed 0.0000 time {hold:.4f}" in l for l in pauses), pauses
assert pauses[1].startswith("Dialog: pause frame 30 "), pauses
for n in range(1, 7):
    need(rf"Dialog: count {n} frame \d+ text '{n}{names['CountSuffixText']}' speed 0.0000" + T)
    need(rf"Dialog: resume count {n} speed {'1' if n <= 5 else '0'}.0000" + T)
leave = need(rf"Dialog: level {names['ScoreResultsNextScene']} frame (\d+)" + T)
assert float(leave.group(2)) > float(need(r"Dialog: resume count 6 speed 0.0000" + T).group(1))

# The legacy effect: destroyed once its clip is over, within the two frames its update and the probe's take.
length = scene["sparkClip"]["fields"]["m_PositionCurves"][0]["curve"]["m_Curve"][-1]["time"]
gone = float(need(r"Dialog: effect destroyed frame \d+" + T).group(1))
assert length < gone <= length + 3 * frame_clock, f"the effect went at {gone}, its clip lasts {length}"
# The pooled sprite effect: one copy, spawned twice; each spawn plays its clip and its sound, and the copy goes back
# to the pool in the first frame its update finds the sprite still: the animator steps the clip from the frame after
# the spawn, ceil(frames / fps / frame clock) steps, and the effect sees the last of them in the frame after it (a
# clip that does not start: the first frame after the spawn).
effect = objects(os.path.join(fixture, "effects.json"))
clip = effect["clipsL"]["spriteAnimation"]["clips"][effect["burstA"]["fields"]["legacyClipIndex"]]
steps = math.ceil(round(len(clip["frames"]) / clip["fps"] / frame_clock, 6))
sound = next(s for s in json.load(open(os.path.join(content, "sounds/menus.json")))["sounds"]
             if "resource:clip:" + s["name"] == effect["burstC"]["fields"]["soundClip"])
clone = re.search(r'#define GAME_NAMES_CLONE_SUFFIX "([^"]+)"', open(os.path.join(source, "game/names/MenuNames.h")).read()).group(1)
copy = effect["burst"]["fields"]["m_Name"] + clone + "0"
for frame in (30, 45):
    spawn = need(rf"Dialog: burst spawn frame {frame} {re.escape(copy)} animating True" + T)
    need(rf"Dialog: burst despawn frame {frame + steps + 1} {re.escape(copy)}" + T)
    at = float(spawn.group(1))
    a, b = round((at - frame_clock) * 44100), round(at * 44100) + BUFFER
    assert max(abs(v) for v in left[a - 2 * BUFFER:a]) <= 2, f"sound before the spawn at {at}"
    loud = max(abs(v) for v in left[a:b + round(sound["duration"] * 44100)])
    assert loud > 0.25 * sound["voices"][0]["amplitude"] * 32767, f"no spawn sound at {at}: {loud}"
# The watcher of an animation that does not play is off after its first frame.
assert not scene["watcherA"]["fields"]["m_PlayAutomatically"]
need(r"Dialog: watcher frame 1 enabled False" + T)
PY

# The damaged run: each dialog without a part raises the null reference at that step, in the frame the probe shows
# it; the sprite effect without a pooled object raises it at start-up; the frames go on. Null texts show as empty
# and switch OK on, a reward kind of -1 shows no look, a count of NaN, +infinity or -infinity writes the float's text
# forms and leaves the siblings' renderers as "not above 0" gives, and an effect with neither animation stays.
make_level damaged
run_bundle "$bundle" 120 --screen 480x320@2 --virtual-time --frame-clock "$frame_clock" --frames 30
expect_status "$status" 0 "tavix-player on the damaged dialog fixture"
grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" <<<"$output" && fail "a sanitizer report (damaged)"
grep -q "tavix-player: 30 frames ran" <<<"$output" || fail "the damaged run stopped early"
printf '%s\n' "$output" >"$bundle/damaged.txt"
E2E_DIR="$script_dir" python3 - "$source_dir" "$bundle/damaged.txt" <<'PY' || fail "the damaged fixture did not fail as described"
import math, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from countdown_text import remaining
source, log = sys.argv[1:3]
text = open(log).read()
lines = [l for l in text.splitlines() if l.startswith("Dialog: ")]
names = dict(re.findall(r'TEXT\((\w+), "([^"]*)"', open(os.path.join(source, "game/names/MenuNames.h")).read()))
# Three null references, each between the steps that raise it: the loose effect's start-up, then each dialog's show.
assert len(re.findall(r"NullReferenceException", text)) == 3, f"{len(re.findall('NullReferenceException', text))} null references"
def first(step):
    at = text.find(step)
    assert at >= 0, f"no {step!r}"
    return at
no_ok, no_title = first("Dialog: show without OK"), first("Dialog: show without title")
references = [m.start() for m in re.finditer(r"NullReferenceException", text)]
assert references[0] < no_ok < references[1] < no_title < references[2], "the null references are not at their steps"
assert "EffectAutoDespawn" in text[references[0]:no_ok], "the loose effect's start-up does not raise"
assert "ConfirmDialog" in text[references[1]:no_title] and "ConfirmDialog" in text[references[2]:], "the dialogs' steps"
def need(line):
    assert any(l.startswith(line + " t=") for l in lines), f"no line {line!r}"
need("Dialog: null texts title '' message '' ok True")
need("Dialog: reward kind -1 looks" + " False" * 5)
for frame, start in ((6, math.nan), (7, math.inf), (8, -math.inf)):
    count = start - 1
    shown = "True" if count > 0 else "False"
    need(f"Dialog: countdown frame {frame} '{remaining(count, names)}' siblings" + f" {shown}" * 4)
need("Dialog: frame 20 effect True")
PY
echo "PASS"
