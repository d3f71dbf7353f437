#!/usr/bin/env bash
# The touch UI in the player: tests/fixtures/ui_touch_level holds toolkit sprites, each a plain square with a flat
# box collider and a UI item whose messages go to the probe, under the toolkit camera (one unit a pixel, the origin
# at the bottom left) which is the UI manager's pick camera: A (with a sound item playing a click clip), B, a child
# C inside its parent P that accepts child presses, M under a UI mask drawn with the depth-only shader, a stacked
# pair N in front of F, 0.001 apart, and two UI audio managers. Played on touch scripts at a fixed frame clock: two
# taps on A give down, up, click and release each; a slide off B cancels it when the finger leaves and still
# releases it; a tap on C presses and clicks C then P; a tap on the pair reaches N only; a tap on M reaches nothing.
# The second audio manager removed itself; the two clicks overlap in the capture from their release frames, and the
# screenshot shows the background where the mask covers M (which shows when the mask is not drawn). With the probe
# switching to multi-touch and pausing the game, two fingers press A and B at once and the UI clock still steps;
# the pick camera destroyed raises its null reference once a frame and the frames go on; twenty fingers at once and
# a touch far off the screen are taken in stride. Toggles on A and B in a group show the group's selection, and a tap
# on B moves it. A scale tween on A shows it at half size about its centre while held.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
resources="$4"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$fixture/mainData.json" "$work/mainData.json"
mkdir -p "$work/images"
E2E_DIR="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the images and the click were not written"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import sine_wav
from png_rows import write_flat as png
work = sys.argv[1]
# Each square's size and colour; the tests below read them from here.
squares = {"a": ((20, 20), (220, 40, 40, 255)), "b": ((20, 20), (40, 40, 220, 255)),
           "c": ((12, 12), (230, 230, 40, 255)), "p": ((40, 40), (40, 200, 60, 255)),
           "m": ((20, 20), (220, 40, 220, 255)), "n": ((16, 16), (40, 220, 220, 255)),
           "f": ((16, 16), (250, 250, 250, 255))}
for name, (size, rgba) in squares.items():
    png(os.path.join(work, "images", name + ".png"), size, rgba)
sine_wav.write(os.path.join(work, "click.wav"), 44100, 13230, 1, 1000, 0.25)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json" "$resources")" || fail "no bundle"
# variant NAME CODE: a bundle of the level with its description changed by the Python statements CODE (over doc, the
# description, and objects, its objects by id); prints the bundle's folder.
variant() {
    python3 - "$work/mainData.json" "$work/$1.json" "$2" <<'PY' >&2 || return 1
import json, sys
doc = json.load(open(sys.argv[1]))
objects = {o.get("id"): o for o in doc["objects"]}
exec(sys.argv[3])
json.dump(doc, open(sys.argv[2], "w"))
PY
    level_bundle "$player" "$tool" "$work/$1.json" "$resources"
}

frames=(--screen 160x120@1 --frames 30 --virtual-time --frame-clock 0.05)
# The probe's lines "UITap: <frame> <method>", in order.
messages() { grep -E '^UITap: [0-9]+ [A-Za-z-]+$' <<<"$output"; }

# Points from the top left: world (x, 120 - y). A at (30, 90), B at (130, 90), C in P at (30, 35), the pair at
# (80, 35), M under its mask at (130, 35); (80, 90) is empty.
cat >"$work/taps.txt" <<'TOUCHES'
f3 began 0 30 30
f5 ended 0 30 30
f6 began 0 30 30
f7 ended 0 30 30
f8 began 1 130 30
f10 moved 1 80 30
f12 ended 1 80 30
f14 began 2 30 85
f16 ended 2 30 85
f18 began 3 80 85
f20 ended 3 80 85
f22 began 4 130 85
f24 ended 4 130 85
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$work/taps.txt" --audio-capture "$work/taps.wav" \
    --screenshot "$work/taps.png" >/dev/null
expect_status "$status" 0 "tavix-player (the taps)"
expect_clean_log
# Of the scene's two UI audio managers the second to wake removed itself.
expect_line "UITap: audio managers 1, current on UISoundsFirst" "the UI audio managers"
grep -qE "^sp2d[A-Za-z]+: " <<<"$output" && fail "a toolkit error line"
# The taps on A: down on each began frame, then up, click and release on its ended frame. The slide off B: up on the
# frame the finger leaves, release only where it ends. The child's tap presses C then P, and one release clicks C
# then P. The pair: the near item only. The masked item: nothing.
expected="UITap: 3 ADown
UITap: 5 AUp
UITap: 5 AClick
UITap: 5 ARelease
UITap: 6 ADown
UITap: 7 AUp
UITap: 7 AClick
UITap: 7 ARelease
UITap: 8 BDown
UITap: 10 BUp
UITap: 12 BRelease
UITap: 14 CDown
UITap: 14 PDown
UITap: 16 CUp
UITap: 16 CClick
UITap: 16 CRelease
UITap: 16 PUp
UITap: 16 PClick
UITap: 16 PRelease
UITap: 18 NDown
UITap: 20 NUp
UITap: 20 NClick
UITap: 20 NRelease"
[ "$(messages)" = "$expected" ] || fail "the items' messages differ: $(messages)"

# The clicks of A's two releases (frames 5 and 7, 0.1 s apart; the clip lasts 0.3 s): each starts where the mix
# stands when its release frame comes, within two mixer buffers (1024 frames each) before that frame's time, and the
# second adds to the first instead of cutting it: the capture is the clip at one gain from the first start, then the
# sum of two copies, then the second copy alone.
E2E_DIR="$(dirname "$0")" python3 - "$work/taps.wav" "$work/click.wav" <<'PY' || fail "the clicks are not as released"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import sine_wav
left, right = sine_wav.read_stereo_capture(sys.argv[1])
clip = sine_wav.read(sys.argv[2])
heard = [i for i in range(len(left)) if left[i] or right[i]]
assert heard, "the capture is silent"
assert clip[0] == 0 and clip[1] != 0, "the clip starts at a zero crossing"
first = heard[0] - 1
# The gain (the mixer's pan law times the 16-bit scale) fitted over the first buffer, where one copy plays.
gain = sum(left[first + j] * clip[j] for j in range(1024)) / sum(clip[j] ** 2 for j in range(1024))
def copy(start, i):
    return clip[i - start] if 0 <= i - start < len(clip) else 0.0
second = next(i for i in range(first, first + len(clip)) if abs(left[i] - gain * copy(first, i)) > 1) - 1
for frame, start in ((5, first), (7, second)):
    due = frame * 0.05 * 44100
    assert due - 2048 <= start <= due, (frame, start, due)
for i in range(first, second + len(clip) + 1024):
    expected = gain * (copy(first, i) + copy(second, i))
    assert abs(left[i] - expected) <= 1 and abs(right[i] - expected) <= 1, (i, left[i], right[i], expected)
PY

# The screenshot: the background colour all over M's square (the mask, 30 x 30, covers it), N's colour in front of F.
E2E_DIR="$(dirname "$0")" python3 - "$work/taps.png" "$fixture/mainData.json" <<'PY' || fail "the mask does not hide M"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
clear = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
def pixel(x, y):  # world x, y: screen column x, row height - 1 - y
    row = rows[height - 1 - y]
    return list(row[4 * x:4 * x + 3])
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
m = objects["mT"]["fields"]["m_LocalPosition"]
for dx in range(-10, 10):
    for dy in range(-10, 10):
        got = pixel(int(m["x"]) + dx, int(m["y"]) + dy)
        assert near(got, clear), (dx, dy, got)
a = objects["aT"]["fields"]["m_LocalPosition"]
assert near(pixel(int(a["x"]), int(a["y"])), [220, 40, 40]), pixel(int(a["x"]), int(a["y"]))
n = objects["nT"]["fields"]["m_LocalPosition"]
assert near(pixel(int(n["x"]), int(n["y"])), [40, 220, 220]), pixel(int(n["x"]), int(n["y"]))
PY

# The same level with the mask drawn by nothing: M shows, and its collider still takes the tap.
unmasked="$(variant unmasked 'objects["maskR"]["fields"]["m_Enabled"] = False')" || fail "no unmasked bundle"
run_bundle "$unmasked" 120 "${frames[@]}" --touch-script "$work/taps.txt" --screenshot "$work/unmasked.png" >/dev/null
rm -rf "$unmasked"
expect_status "$status" 0 "tavix-player (the unmasked level)"
[ "$(messages)" = "$expected" ] || fail "the unmasked level's messages differ: $(messages)"
E2E_DIR="$(dirname "$0")" python3 - "$work/unmasked.png" <<'PY' || fail "M does not show without its mask's drawing"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
row = rows[height - 1 - 35]
assert all(abs(p - q) <= 2 for p, q in zip(row[4 * 130:4 * 130 + 3], [220, 40, 220])), list(row[4 * 130:4 * 130 + 3])
PY

# Multi-touch from frame 2 and the game paused from frame 8: two fingers press A and B at once, and a tap on B
# while paused is still a click. The UI clock steps one frame clock while the game's time stands.
# Without the placed UI audio managers: the first sound asks for one, and it is made.
multi="$(variant multi 'objects["probe"]["fields"].update(m_MultiTouchFrame=2, m_PauseFrame=8)
doc["objects"] = [o for o in doc["objects"] if not o.get("id", "").startswith("snd")]')" || fail "no multi-touch bundle"
cat >"$work/fingers.txt" <<'TOUCHES'
f4 began 5 30 30
f4 began 6 130 30
f6 ended 5 30 30
f6 ended 6 130 30
f10 began 7 130 30
f12 ended 7 130 30
TOUCHES
run_bundle "$multi" 120 --screen 160x120@1 --frames 14 --virtual-time --frame-clock 0.05 \
    --touch-script "$work/fingers.txt" --audio-capture "$work/fingers.wav" >/dev/null
rm -rf "$multi"
expect_status "$status" 0 "tavix-player (multi-touch)"
expect_clean_log
expect_line "UITap: audio managers 1, current on UIAudioManager" "the UI audio manager made on first use"
expected="UITap: 2 multi-touch
UITap: 4 ADown
UITap: 4 BDown
UITap: 6 AUp
UITap: 6 AClick
UITap: 6 ARelease
UITap: 6 BUp
UITap: 6 BClick
UITap: 6 BRelease
UITap: 8 paused
UITap: 10 BDown
UITap: 12 BUp
UITap: 12 BClick
UITap: 12 BRelease"
[ "$(messages)" = "$expected" ] || fail "the multi-touch messages differ: $(messages)"
python3 - "$output" <<'PY' || fail "the UI clock stopped with the game"
import re, sys
steps = {int(f): float(v) for f, v in re.findall(r"^UITap: (\d+) clock (\S+)$", sys.argv[1], re.M)}
# Every frame after the pause, through the paused tap's last frame (12) at least.
assert sorted(steps) == list(range(9, max(steps) + 1)) and max(steps) >= 12, sorted(steps)
assert all(abs(v - 0.05) < 1e-5 for v in steps.values()), steps
PY
E2E_DIR="$(dirname "$0")" python3 - "$work/fingers.wav" <<'PY' || fail "the made audio manager plays no click"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import sine_wav
left, right = sine_wav.read_stereo_capture(sys.argv[1])
heard = [i for i in range(len(left)) if left[i] or right[i]]
# A's click from its release on frame 6, within two mixer buffers before that frame's time.
assert heard and 6 * 0.05 * 44100 - 2048 <= heard[0] <= 6 * 0.05 * 44100, heard[:1]
PY

# The pick camera destroyed by the probe on frame 3: from then on every frame's pick raises the null reference of the
# camera call (a pointer is read each frame: hover follows the mouse until a touch comes), and the frames go on.
cameraless="$(variant cameraless 'objects["probe"]["fields"]["m_DestroyCameraFrame"] = 3')" || fail "no cameraless bundle"
run_bundle "$cameraless" 120 --screen 160x120@1 --frames 10 --virtual-time --frame-clock 0.05 >/dev/null
rm -rf "$cameraless"
expect_status "$status" 0 "tavix-player (the pick camera destroyed)"
expect_line "UITap: 3 camera-destroyed" "the probe's destruction of the pick camera"
# The unscaled time numbers the 10 frames up to 8: the picks of frames 4 to 8 raise, one each.
raised="$(grep -A1 "^NullReferenceException" <<<"$output" | grep -c "at TavixEngine.Camera.ScreenPointToRay")"
[ "$raised" -eq 5 ] || fail "the pick's null reference was not raised once a frame after the destruction: $raised"
grep -q "^tavix-player: 10 frames ran" <<<"$output" || fail "the frames did not go on"

# Twenty fingers at once, 0 and 127 among them, and touches far off the screen: no hit, no error, no crash.
{
    for finger in 0 127 $(seq 100 117); do echo "f3 began $finger $((finger % 150)) 60"; done
    echo "f4 began 50 100000 -100000"
    for finger in 0 127 $(seq 100 117); do echo "f5 ended $finger $((finger % 150)) 60"; done
    echo "f5 ended 50 100000 -100000"
} >"$work/crowd.txt"
run_bundle "$bundle" 120 --screen 160x120@1 --frames 8 --virtual-time --frame-clock 0.05 \
    --touch-script "$work/crowd.txt" >/dev/null
expect_status "$status" 0 "tavix-player (a crowd of fingers)"
expect_clean_log
# State widgets on the level: toggles on A (its on object is the near square N) and on B (its on object is the
# parent P with its child C) in a group that selects A at wake. Untouched, N shows and P does not; a tap on B
# switches B on and A off: P shows, and the far square F shows where N was.
toggled="$(variant toggled '
monoManager = next(o for o in doc["objects"] if o["class"] == "MonoManager")
for sid, name in (("toggleScript", "sp2dUIToggleButton"), ("groupScript", "sp2dUIToggleButtonGroup")):
    doc["objects"].append({"id": sid, "class": "MonoScript", "fields": {"m_Name": name, "m_ClassName": name,
                           "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}})
    monoManager["fields"]["m_Scripts"].append("@" + sid)
for owner, on in (("a", "@n"), ("b", "@p")):
    doc["objects"].append({"id": owner + "Tog", "class": "MonoBehaviour", "fields": {
        "m_GameObject": "@" + owner, "m_Enabled": True, "m_Script": "@toggleScript", "item": "@" + owner + "I",
        "offStateObject": None, "onStateObject": on, "toggleOnPress": False, "isOn": True, "inGroup": False}})
    objects[owner]["fields"]["m_Component"].append({"component": "@" + owner + "Tog"})
doc["objects"].append({"id": "grp", "class": "MonoBehaviour", "fields": {
    "m_GameObject": "@b", "m_Enabled": True, "m_Script": "@groupScript", "buttons": ["@aTog", "@bTog"],
    "selectedIndex": 0, "selected": None}})
objects["b"]["fields"]["m_Component"].append({"component": "@grp"})')" || fail "no toggled bundle"
cat >"$work/toggle.txt" <<'TOUCHES'
f3 began 1 130 30
f5 ended 1 130 30
TOUCHES
run_bundle "$toggled" 120 --screen 160x120@1 --frames 3 --virtual-time --frame-clock 0.05 \
    --screenshot "$work/untoggled.png" >/dev/null
expect_status "$status" 0 "tavix-player (the toggles untouched)"
expect_clean_log
run_bundle "$toggled" 120 --screen 160x120@1 --frames 8 --virtual-time --frame-clock 0.05 \
    --touch-script "$work/toggle.txt" --screenshot "$work/toggled.png" >/dev/null
rm -rf "$toggled"
expect_status "$status" 0 "tavix-player (a tap on the second toggle)"
expect_clean_log
grep -qE "^sp2d[A-Za-z]+: " <<<"$output" && fail "a toolkit error line"
E2E_DIR="$(dirname "$0")" python3 - "$work/untoggled.png" "$work/toggled.png" "$fixture/mainData.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
objects = {o.get("id"): o for o in json.load(open(sys.argv[3]))["objects"]}
clear = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
def at(name, dx=0):
    position = objects[name + "T"]["fields"]["m_LocalPosition"]
    return int(position["x"]) + dx, int(position["y"])
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
# Colours of the squares as the images were written above; P is 40 wide, so 15 right of its centre is P alone.
cyan, white, green = [40, 220, 220], [250, 250, 250], [40, 200, 60]
for path, n_shows, p_shows in ((sys.argv[1], cyan, clear), (sys.argv[2], white, green)):
    width, height, rows = load(path)
    def pixel(x, y): return list(rows[height - 1 - y][4 * x:4 * x + 3])
    assert near(pixel(*at("n")), n_shows), (path, pixel(*at("n")))
    assert near(pixel(*at("p", 15)), p_shows), (path, pixel(*at("p", 15)))
PY
    fail "the toggles do not show the group's selection"

# A scale tween on A (down to half its size in 0.1 s of the UI clock): held from frame 3, by frame 8 the square is
# 10 pixels wide about its centre, where the released A of the taps above is 20 wide.
tweened="$(variant tweened '
monoManager = next(o for o in doc["objects"] if o["class"] == "MonoManager")
doc["objects"].append({"id": "tweenScript", "class": "MonoScript", "fields": {"m_Name": "sp2dUIScaleTweenItem",
                       "m_ClassName": "sp2dUIScaleTweenItem", "m_Namespace": "Game",
                       "m_AssemblyName": "Assembly-CSharp.dll"}})
monoManager["fields"]["m_Scripts"].append("@tweenScript")
one = {"x": 1, "y": 1, "z": 1}
doc["objects"].append({"id": "aTween", "class": "MonoBehaviour", "fields": {
    "m_GameObject": "@a", "m_Enabled": True, "m_Script": "@tweenScript", "item": "@aI", "upScale": one,
    "downScale": {"x": 0.5, "y": 0.5, "z": 1}, "duration": 0.1, "holdable": True, "useReleaseForUp": False,
    "tweening": False, "targetScale": one, "startScale": one, "elapsed": 0}})
objects["a"]["fields"]["m_Component"].append({"component": "@aTween"})')" || fail "no tweened bundle"
echo "f3 began 0 30 30" >"$work/hold.txt"
run_bundle "$tweened" 120 --screen 160x120@1 --frames 8 --virtual-time --frame-clock 0.05 \
    --touch-script "$work/hold.txt" --screenshot "$work/held.png" >/dev/null
rm -rf "$tweened"
expect_status "$status" 0 "tavix-player (a hold on the tween item)"
expect_clean_log
E2E_DIR="$(dirname "$0")" python3 - "$work/taps.png" "$work/held.png" "$fixture/mainData.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
objects = {o.get("id"): o for o in json.load(open(sys.argv[3]))["objects"]}
clear = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
a = objects["aT"]["fields"]["m_LocalPosition"]
x, y = int(a["x"]), int(a["y"])
def near(p, q): return all(abs(s - t) <= 2 for s, t in zip(p, q))
red = [220, 40, 40]
# Offsets from the centre: inside a half-size square (under 5) and outside it but inside the full one (5 to 9).
for path, outer in ((sys.argv[1], red), (sys.argv[2], clear)):
    width, height, rows = load(path)
    def pixel(dx, dy): return list(rows[height - 1 - (y + dy)][4 * (x + dx):4 * (x + dx) + 3])
    for d in ((3, 3), (-4, -3)):
        assert near(pixel(*d), red), (path, d, pixel(*d))
    for d in ((7, 0), (0, -7), (-8, 6)):
        assert near(pixel(*d), outer), (path, d, pixel(*d))
PY
    fail "the held tween item is not at its down scale"

echo "PASS"
