#!/usr/bin/env bash
# A clip shot inside tavix-player on a fixed frame clock: in a level built by tavix-data around a generated WAV
# clip (tests/fixtures/tween_clip), E2E.TweenClipProbe calls PlayClipShot with a start delay on an object that has
# no audio source. Recomputed here: no source until the delay wait ends (the first frame whose time reaches the
# start plus the delay); then the object carries one added source (not playing on awake: the one-shot does not make
# it report playing) and the tween lasts the clip's length (frames over the sample rate) over the default pitch of
# 1, after which it is gone while the source stays.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

rate=22050
frames=6615
cp "$description" "$work/mainData.json"
PYTHONPATH="$(dirname "$0")" python3 - "$work" "$rate" "$frames" <<'PY' || fail "the sound file was not written"
import sys, sine_wav
sine_wav.write(sys.argv[1] + "/tick.wav", int(sys.argv[2]), int(sys.argv[3]), 1, 440, 0.3)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"
run_bundle "$bundle" 60 --frames 20 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"

python3 - "$output" "$work/mainData.json" "$rate" "$frames" <<'PY' || fail "the clip shot is not where its timing puts it"
import json, re, struct, sys
log, description, rate, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]
probe = {o.get("id"): o for o in json.load(open(description))["objects"]}["probe"]["fields"]
delay = f32(probe["m_Delay"])
length = f32(count / rate)
number = r"(-?[0-9.E+-]+)"
began_at = float(re.search(rf"^TweenClip: start time {number}$", log, re.M).group(1))
rows = re.findall(rf"^TweenClip: frame {number} time {number} dt {number} sources {number} tweens {number} "
                  rf"(playing|silent) duration {number}$", log, re.M)
assert len(rows) >= 18, len(rows)
state, elapsed, bad, first_wait = "waiting", 0.0, [], None
for frame, time, dt, sources, tweens, sound, duration in rows:
    frame, time, dt = int(frame), f32(float(time)), f32(float(dt))
    sources, tweens, duration = float(sources), float(tweens), float(duration)
    if first_wait is None:
        first_wait = time  # the tween's own start runs in the first frame and begins its delay wait
    if state == "waiting" and time >= f32(first_wait + delay):
        state = "running"  # the wait ends in this frame: the preparation adds the source and the clip starts
        elapsed = 0.0
    elif state == "running":
        if f32(elapsed / length) >= 1:
            state = "done"
        else:
            elapsed = f32(elapsed + dt)
    # (sources, tweens, duration): a one-shot does not make the source report that it plays.
    want = {"waiting": (0, 1, -1), "running": (1, 1, length), "done": (1, 0, -1)}[state]
    if (sources, tweens) != want[:2] or abs(duration - want[2]) > 1e-6 or sound != "silent":
        bad.append((frame, time, (sources, tweens, duration, sound), want))
assert state == "done", ("the shot never ended", state)
assert not bad, bad[:6]
PY
echo "PASS"
