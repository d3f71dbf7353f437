#!/usr/bin/env bash
# Colour and sound tweens inside tavix-player on a fixed frame clock: E2E.TweenColourProbe launches from its Start
# a linear colour tween on a light whose child is lit too (tests/fixtures/tween_colour), a sound to-tween on one
# audio source and a sound from-tween on another, and logs after each frame's updates both lights' colours, both
# sources' volume and pitch and the registry's count. Every logged value is recomputed here from the description:
# each light and each source runs from its own start (the from-tween's source jumps to the given values at once
# and returns to its own), the progress is the summed delta times over the duration in single precision, the
# linear formula per channel, the last step lands exactly on the end and the tables leave the registry.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 24 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"

python3 - "$output" "${TAVIX_E2E_MAIN_DATA:-$(dirname "$0")/../fixtures/tween_colour/mainData.json}" <<'PY' \
    || fail "a logged value differs from its formula"
import json, re, struct, sys

log, description = sys.argv[1], sys.argv[2]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]
probe = objects["probe"]["fields"]
def rgba(c): return [f32(c[k]) for k in "rgba"]
lamp0, bulb0, goal = rgba(objects["lampL"]["fields"]["m_Color"]), rgba(objects["bulbL"]["fields"]["m_Color"]), rgba(probe["m_Color"])
speaker0 = [f32(objects["speakerA"]["fields"]["m_Volume"]), 1.0]
echo0 = [f32(objects["echoA"]["fields"]["m_Volume"]), 1.0]
speaker_to = [f32(probe["m_Volume"]), f32(probe["m_Pitch"])]
echo_given = [f32(probe["m_EchoVolume"]), f32(probe["m_EchoPitch"])]
colour_d, sound_d = f32(probe["m_ColorDuration"]), f32(probe["m_SoundDuration"])

number = r"(-?[0-9.E+-]+)"
c4 = rf"\({number}, {number}, {number}, {number}\)"
rows = [[float(v) for v in r] for r in re.findall(
    rf"^TweenColour: frame {number} dt {number} lamp {c4} bulb {c4} speaker {number} {number} echo {number} {number} "
    rf"all {number}$", log, re.M)]
assert len(rows) >= 20, len(rows)

def linear(s, e, t): return f32(f32(f32(e - s) * min(max(t, 0.0), 1.0)) + s)

class Run:
    # One tween from start to end over the duration: a step per frame from the first, then the exact end.
    def __init__(self, start, end, duration):
        self.start, self.end, self.d, self.elapsed, self.value, self.done = start, end, duration, 0.0, list(start), False
    def step(self, dt):
        if self.done:
            return
        p = f32(self.elapsed / self.d)
        if p >= 1:
            self.value, self.done = list(self.end), True
        else:
            self.value = [linear(s, e, p) for s, e in zip(self.start, self.end)]
            self.elapsed = f32(self.elapsed + dt)

def model(first):
    runs = [Run(lamp0, goal, colour_d), Run(bulb0, goal, colour_d), Run(speaker0, speaker_to, sound_d),
            Run(echo_given, echo0, sound_d)]
    bad = []
    for row in rows:
        n, dt = int(row[0]), f32(row[1])
        if n >= first:
            for run in runs:
                run.step(dt)
        want = runs[0].value + runs[1].value + runs[2].value + runs[3].value
        if any(abs(g - w) > 1e-5 for g, w in zip(row[2:14], want)):
            bad.append((n, row[2:14], want))
        if row[14] != sum(0 if run.done else 1 for run in runs):
            bad.append((n, "count", row[14]))
    finished = all(run.done for run in runs)
    return bad, finished

# The tweens launched in the probe's Start begin in the first or the second frame; one of the two must explain
# every line.
results = [model(first) for first in (1, 2)]
good = [r for r in results if not r[0]]
assert good, (results[0][0][:4], results[1][0][:4])
assert good[0][1], "a tween never finished"
# The from-tween's source stood on the given values at once, before any step moved it.
assert rows[0][12:14] == echo_given, rows[0]
assert rows[-1][2:6] == goal and rows[-1][6:10] == goal, "the lights did not land exactly on the colour"
PY
echo "PASS"
