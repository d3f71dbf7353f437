#!/usr/bin/env bash
# Sprite animation in the player: tests/fixtures/sprite_animation_level holds a collection of six flat-colour
# images, a library of four clips (Repeat, PlayOnce, BackAndForth, RepeatTail; some frames raise events) built by
# tavix-data's animation form, an animated sprite playing its legacy clip and two plain sprites with auto-play
# animators, under an orthographic camera that maps one unit to one pixel. E2E.SpriteAnimationProbe logs each frame's
# delta time and every frame event and finish it hears. Three taps: the first plays the probe's clip on the animated
# sprite, the second sets AllPaused, the third clears it. Here every animator is played again from the description:
# the clip's rate times the logged frame times, summed in single precision, its mode's frame, the events it passes;
# on every presented frame each sprite's rectangle must hold the colour of that frame's image and the log's events
# and finishes must be those of the same walk, frame by frame. A run stopped at a frame of the pause gives the same
# picture as the long run at that frame. Then the same level again with every frame naming a collection of another
# file of the Data folder, whose sprites of the same names show other colours: the same walk in those colours.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
fixture="$5"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=36
cat >"$bundle/taps.txt" <<'TOUCHES'
f8 began 0 10 10
f9 ended 0 10 10
f12 began 0 10 10
f13 ended 0 10 10
f20 began 0 10 10
f21 ended 0 10 10
TOUCHES
common=(--screen 160x120@1 --virtual-time --frame-clock 0.05 --touch-script "$bundle/taps.txt")
shots=()
for ((k = 1; k < frames; ++k)); do shots+=(--screenshot-at "$k:$bundle/shot$k.png"); done
run_bundle "$bundle" 120 "${common[@]}" --frames "$frames" "${shots[@]}"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "^sp2d" <<<"$output" && fail "a toolkit error line"
log="$output"

# check.py FIXTURE BUNDLE FRAMES LOG [COLLECTION-DESCRIPTION]: the run's log and screenshots against the fixture's
# clips; the frames' colours are those of the images of the collection the library's frames name (the fixture's own,
# or the one of the given description).
cat >"$bundle/check.py" <<'PY'
import json, os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle, frames, log = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
colours = sys.argv[5] if len(sys.argv) > 5 else os.path.join(fixture, "mainData.json")
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]

lines = [l.split(" ") for l in log.splitlines() if l.startswith(("AnimFrame: ", "AnimEvent: ", "AnimDone: ", "AnimTap: "))]
deltas = [struct.unpack("f", struct.pack("i", int(l[2])))[0] for l in lines if l[0] == "AnimFrame:"]
assert [int(l[1]) for l in lines if l[0] == "AnimFrame:"] == list(range(frames)), "one frame line per frame"
taps = [int(l[1]) for l in lines if l[0] == "AnimTap:"]
assert len(taps) == 3 and taps == sorted(taps), taps
heard = {}
for l in lines:
    if l[0] in ("AnimEvent:", "AnimDone:"):
        heard.setdefault((int(l[1]), l[2]), []).append(" ".join(l[3:]))

# The library and the colours of its sprites, from the description.
colour_of = {}
collection = next(o for o in json.load(open(colours))["objects"] if "spriteCollection" in o)
for s in collection["spriteCollection"]["sprites"]:
    _, _, rows = load(os.path.join(os.path.dirname(colours), s["image"]))
    colour_of[s["name"]] = list(rows[0][0:3])
clips = objects["library"]["spriteAnimation"]["clips"]
modes = ["Repeat", "RepeatTail", "PlayOnce", "BackAndForth"]

class Animator:
    """One animator as its rules play it: positions in frames, single precision."""
    def __init__(self, name, clip_index):
        self.name, self.clip, self.playing, self.shown, self.last = name, None, False, None, -1
        self.out = {}
        self.start(clip_index, 0)
    def say(self, frame, text): self.out.setdefault((frame, self.name), []).append(text)
    def raise_event(self, frame, k):
        f = self.clip["frames"][k]
        if "event" in f:
            e = f["event"]
            self.say(frame, f'{self.clip["name"]} {k} {e["text"]} {e["integer"]} {f32(e["number"]):g}')
    def show(self, k):
        if k != self.last:
            self.shown, self.last = self.clip["frames"][k]["sprite"], k
    def walk(self, frame, src, dst, step):
        if src == dst: return
        step = step if (dst - src) * step > 0 else -step
        k = src + step
        while (k <= dst) if step > 0 else (k >= dst):
            self.raise_event(frame, k)
            k += step
    def start(self, clip_index, frame):
        clip = clips[clip_index]
        if self.playing and self.clip is clip: return
        self.index, self.clip, self.playing = clip_index, clip, True
        self.fps = f32(clip.get("fps", 30))
        self.pos = 0.0
        self.shown, self.last = clip["frames"][0]["sprite"], 0
        self.raise_event(frame, 0)
    def advance(self, frame, dt):
        if not self.playing: return
        self.pos = f32(self.pos + f32(self.fps * dt))
        clip, prev, t = self.clip, self.last, int(self.pos)
        n, mode = len(clip["frames"]), clip.get("mode", "Repeat")
        if mode == "Repeat":
            i = t % n
            self.show(i)
            if i < prev:
                self.walk(frame, prev, n - 1, 1); self.walk(frame, -1, i, 1)
            else:
                self.walk(frame, prev, i, 1)
        elif mode == "RepeatTail":
            L = clip.get("loopFromFrame", 0)
            if t < L:
                self.show(t); self.walk(frame, prev, t, 1); return
            i = L + (t - L) % (n - L)
            self.show(i)
            if prev < L:
                self.walk(frame, prev, L - 1, 1); self.walk(frame, L - 1, i, 1)
            elif i >= prev:
                self.walk(frame, prev, i, 1)
            else:
                self.walk(frame, prev, n - 1, 1); self.walk(frame, L - 1, i, 1)
        elif mode == "PlayOnce":
            if t < n:
                self.show(t); self.walk(frame, prev, t, 1); return
            self.show(n - 1)
            self.playing = False
            self.walk(frame, prev, n - 1, 1)
            self.last = -1
            self.finished(frame)
        elif mode == "BackAndForth":
            period = 2 * n - 2
            r = t % period if period else 0
            i = r if r < n else period - r
            self.show(i)
            self.walk(frame, prev, i, 1)

class AnimatedSprite(Animator):
    # Its completion names the clip's place in the library.
    def finished(self, frame): self.say(frame, str(self.index))
class PlainAnimator(Animator):
    def finished(self, frame): self.say(frame, self.clip["name"])

walker = objects["walkerS"]["fields"]
assert walker["legacyAutoPlay"]
animated = AnimatedSprite("Walker", walker["legacyClipIndex"])
plain = [PlainAnimator(objects[o[:-1]]["fields"]["m_Name"], objects[o]["fields"]["defaultClipIndex"])
         for o in ("swayerA", "spinnerA")]
assert all(objects[o]["fields"]["autoPlay"] for o in ("swayerA", "spinnerA"))
tap_clip = next(i for i, c in enumerate(clips) if c["name"] == objects["probe"]["fields"]["m_TapClip"])
assert {c.get("mode", "Repeat") for c in clips} == set(modes)
everyone = [animated] + plain
paused, expected_shown = False, []
for frame in range(frames):
    # Starts at frame 0 before the first update; a tap acts after the frame's updates.
    for a in everyone:
        if not paused: a.advance(frame, deltas[frame])
    if frame == taps[0]: animated.start(tap_clip, frame)
    if frame == taps[1]: paused = True
    if frame == taps[2]: paused = False
    expected_shown.append({a.name: a.shown for a in everyone})
wanted = {}
for a in everyone: wanted.update(a.out)
assert heard == wanted, (sorted(heard.items()), sorted(wanted.items()))
# No event while paused, and the pause is long enough to show it.
assert not any(taps[1] < f <= taps[2] for f, _ in heard), "an event during the pause"
assert any(f > taps[2] for f, _ in heard) and any(v == [str(tap_clip)] for v in heard.values())

def place(name):
    t = objects[name + "T"]["fields"]["m_LocalPosition"]
    # Screen pixels from the top-left: the camera's centre is the screen's, one unit a pixel; images are 16 x 16.
    return 80 + t["x"], 60 - t["y"]
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
ids = {"Walker": "walker", "Swayer": "swayer", "Spinner": "spinner"}
for frame in range(1, frames):
    w, h, rows = load(os.path.join(bundle, f"shot{frame}.png"))
    def at(x, y): return list(rows[y][4 * x:4 * x + 3])
    for name, sprite in expected_shown[frame].items():
        cx, cy = place(ids[name])
        for y in range(cy - 6, cy + 6):
            for x in range(cx - 6, cx + 6):
                assert near(at(x, y), colour_of[sprite]), (frame, name, sprite, x, y, at(x, y))
        for x, y in ((cx - 10, cy), (cx + 9, cy), (cx, cy - 10), (cx, cy + 9)):
            assert near(at(x, y), background), (frame, name, "outside", x, y, at(x, y))
print(f"checked {frames - 1} frames of three animators and {sum(map(len, heard.values()))} logged callbacks")
PY
E2E_DIR="$(dirname "$0")" python3 "$bundle/check.py" "$fixture" "$bundle" "$frames" "$log" ||
    fail "the animation differs from its clips"

# A run stopped during the pause shows the frame the long run showed there.
pause_frame=$(grep -m2 "^AnimTap: " <<<"$log" | tail -1 | cut -d" " -f2)
stop=$((pause_frame + 3))
run_bundle "$bundle" 120 "${common[@]}" --frames $((stop + 1)) --screenshot "$bundle/stopped.png"
expect_status "$status" 0 "tavix-player stopped at frame $stop"
cmp -s "$bundle/stopped.png" "$bundle/shot$stop.png" || fail "the run stopped at frame $stop shows another picture"
cmp -s "$bundle/shot$((pause_frame + 1)).png" "$bundle/shot$stop.png" || fail "the pause did not keep its frame"

# The library's frames naming a collection of another file: the same sprite names in "sharedassets0.assets", each
# on the image of the next name's colour. The shared file is built beside mainData, then mainData again with every
# frame referring to it through its externals; the same run must show the shared images' colours in the same frames.
mkdir -p "$bundle/cross" && cp -R "$fixture/images" "$bundle/cross/" || fail "no room for the shared collection"
python3 - "$fixture/mainData.json" "$bundle/cross" <<'PY' || fail "the descriptions of the shared collection"
import copy, json, os, sys
source, out = sys.argv[1:3]
document = json.load(open(source))
objects = {o.get("id"): o for o in document["objects"]}
local = objects["colours"]
names = [s["name"] for s in local["spriteCollection"]["sprites"]]
shared = copy.deepcopy(local)
shared["pathID"] = 60
shared["spriteCollection"].update(name="SharedColours", atlas="sharedAtlas", material="sharedMaterial")
for i, s in enumerate(shared["spriteCollection"]["sprites"]):
    s["image"] = f"images/{names[(i + 1) % len(names)]}.png"
shared["fields"]["m_GameObject"] = "@sharedGO"
json.dump({"externals": document["externals"], "objects": [
    copy.deepcopy(objects["collectionScript"]),
    {"id": "sharedGO", "class": "GameObject", "fields": {"m_Name": "SharedColours", "m_Component": [
        {"component": "@sharedT"}, {"component": "@colours"}]}},
    {"id": "sharedT", "class": "Transform", "fields": {"m_GameObject": "@sharedGO"}},
    shared]}, open(os.path.join(out, "shared.json"), "w"), indent=1)
document["externals"].append({"path": "sharedassets0.assets"})
external = len(document["externals"])
for clip in objects["library"]["spriteAnimation"]["clips"]:
    for frame in clip["frames"]:
        frame["collection"] = {"file": external, "pathID": 60}
json.dump(document, open(os.path.join(out, "mainData.json"), "w"), indent=1)
PY
"$tool" build "$bundle/cross/shared.json" "$bundle/Data/sharedassets0.assets" || fail "the shared collection does not build"
"$tool" build "$bundle/cross/mainData.json" "$bundle/Data/mainData" || fail "the level of the shared frames does not build"
rm -f "$bundle"/shot*.png
run_bundle "$bundle" 120 "${common[@]}" --frames "$frames" "${shots[@]}"
expect_status "$status" 0 "tavix-player (frames of another file)"
expect_clean_log
grep -q "^sp2d" <<<"$output" && fail "a toolkit error line (frames of another file)"
E2E_DIR="$(dirname "$0")" python3 "$bundle/check.py" "$fixture" "$bundle" "$frames" "$output" "$bundle/cross/shared.json" ||
    fail "the frames of another file differ from their clips"
echo "PASS"
