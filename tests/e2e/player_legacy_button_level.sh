#!/usr/bin/env bash
# The toolkit's older button in the player: tests/fixtures/camera_anchor_level holds, beside the toolkit camera and
# its nine anchored sprites, a button on a plain sprite of three 40 x 20 looks (up, down, pressed) at world (300, 200)
# with a down sound, and a probe as its target that logs the button's message and events. On 568x320@2 a touch
# script presses the button and releases it over it, then presses again, slides off and lifts outside. One run keeps
# chosen frames: while the first press is held the down look covers the button scaled 1.1 about its origin, right
# after the release the pressed look, once the 0.3 s wait is over the up look, and after the slide the up look again
# at scale 1. The target hears its message once, for the first press only; the captured mix is silent until the
# press and then holds the down sound. Then the level is damaged after its build so that the button finds no camera
# anywhere (the toolkit camera's object without its engine camera, no main camera): each of the two press attempts
# raises the null-reference error in the button's update, the frames go on and the player exits 0.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
tool="$5"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

# Key-window points: the screen is 1136 x 640 pixels at scale 2 and the extents are (-88, 640, 1136, -640), so the
# world point (x, y) is the point ((x + 88) / 2, (640 - y) / 2). (194, 220) is the button's origin; (197, 222) is
# world (306, 196), on it; (260, 218) is world (432, 204), off it.
cat >"$bundle/touches.txt" <<'TOUCHES'
f10 began 0 194 220
f14 moved 0 197 222
f30 ended 0 197 222
f50 began 0 190 218
f55 moved 0 260 218
f60 ended 0 260 218
TOUCHES
shots=(held:22 pressed:34 up:46 slid:58)
shot_args=()
for shot in "${shots[@]}"; do
    shot_args+=(--screenshot-at "${shot##*:}:$bundle/${shot%%:*}.png")
done
run_bundle "$bundle" 120 --screen 568x320@2 --frames 70 --virtual-time --frame-clock 0.05 \
    --touch-script "$bundle/touches.txt" --audio-capture "$bundle/mix.wav" "${shot_args[@]}"
expect_status "$status" 0 "tavix-player with the button pressed"
expect_clean_log
grep -q "^sp2d" <<<"$output" && fail "a toolkit error line"
grep "^ButtonProbe: " <<<"$output" >"$bundle/probe.txt"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the button does not look, sound or call as pressed"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
import sine_wav

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
button = objects["buttonB"]["fields"]
origin = objects["buttonT"]["fields"]["m_LocalPosition"]
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
looks = {s["name"]: s["image"] for s in objects["looks"]["spriteCollection"]["sprites"]}
left, top = -88, 640

def look(name):
    w, h, rows = load(os.path.join(fixture, looks[name]))
    return w, h, list(rows[0][0:3])

def check(shot, name, scale):
    """The look's colour over its rectangle scaled about the button's origin, the clear colour just outside."""
    w, h, colour = look(name)
    half_w, half_h = w * scale / 2, h * scale / 2
    x0, x1 = round(origin["x"] - half_w - left), round(origin["x"] + half_w - left)
    y0, y1 = round(top - (origin["y"] + half_h)), round(top - (origin["y"] - half_h))
    sw, sh, rows = load(os.path.join(bundle, shot + ".png"))
    assert (sw, sh) == (1136, 640), (shot, sw, sh)
    def at(x, y): return list(rows[y][4 * x:4 * x + 3])
    def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
    for y in range(y0, y1):
        for x in range(x0, x1):
            assert near(at(x, y), colour), (shot, name, x, y, at(x, y), colour)
    for x in range(x0 - 1, x1 + 1):
        for y in (y0 - 1, y1):
            assert near(at(x, y), background), (shot, "outside", x, y, at(x, y))
    for y in range(y0, y1):
        for x in (x0 - 1, x1):
            assert near(at(x, y), background), (shot, "outside", x, y, at(x, y))

check("held", button["downSpriteName"], button["targetScale"])
check("pressed", button["pressedSpriteName"], 1)
check("up", button["upSpriteName"], 1)
check("slid", button["upSpriteName"], 1)

# The probe: the events of both presses in order, the message once, in the first release's frame.
probe = [line.split(": ", 1)[1].rsplit(" at ", 1) for line in open(os.path.join(bundle, "probe.txt")).read().split("\n") if line]
events = [what for what, _ in probe]
assert events == ["down", "message", "up", "pressed", "down", "up"], events
times = [float(t) for _, t in probe]
assert times[1] == times[2] == times[3], probe
assert times[0] < times[1] < times[4] < times[5], probe

# The mix: silence until the first down, then the down clip (a sine from phase 0, so its first frame is 0) at one
# gain on both channels, within 2 LSB. The press frame's update schedules it at the mixer clock the previous frame
# left, that frame's time in whole 1024-frame buffers.
clip = sine_wav.read(os.path.join(fixture, objects["downClip"]["sound"]))
left_mix, right_mix = sine_wav.read_stereo_capture(os.path.join(bundle, "mix.wav"))
first = next(i for i, v in enumerate(left_mix) if v != 0)
start = first - 1
frame_seconds = 0.05
press_clock = (times[0] - frame_seconds) * 44100
assert press_clock - 1 <= start <= press_clock + 1024, (start, press_clock)
peak = max(range(len(clip)), key=lambda n: abs(clip[n]))
gain = left_mix[start + peak] / (clip[peak] * 32768)
assert 0.3 < gain <= 1.0, gain
for n in range(len(clip)):
    expected = gain * clip[n] * 32768
    assert abs(left_mix[start + n] - expected) <= 2 and abs(right_mix[start + n] - expected) <= 2, \
        (n, left_mix[start + n], right_mix[start + n], expected)
print(f"checked four frames of the button, {len(probe)} probe lines, the down sound from sample {start}")
PY

"$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
python3 - "$bundle/dump.json" <<'PY' || fail "the level could not be damaged"
import json, sys
path = sys.argv[1]
document = json.load(open(path))
objects = document["objects"]
camera_object = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == "MainCamera")
engine = next(o for o in objects if o["class"] == "Camera")
camera_object["fields"]["m_Component"] = [c for c in camera_object["fields"]["m_Component"]
                                          if c["component"]["pathID"] != engine["pathID"]]
objects.remove(engine)
json.dump(document, open(path, "w"), indent=1)
PY
cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
"$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build"
run_bundle "$bundle" 120 --screen 568x320@2 --frames 70 --virtual-time --frame-clock 0.05 \
    --touch-script "$bundle/touches.txt"
expect_status "$status" 0 "tavix-player with a button that has no camera"
grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"
button_errors="$(grep -A3 "^NullReferenceException" <<<"$output" | grep -c "at Game.sp2dButton.Update ()")"
[ "$button_errors" -eq 2 ] || fail "$button_errors null-reference errors from the button's update, expected 2"
grep -q "^ButtonProbe: " <<<"$output" && fail "the button without a camera raised an event"
echo "PASS"
