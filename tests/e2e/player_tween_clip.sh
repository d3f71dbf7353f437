#!/usr/bin/env bash
# A clip shot inside tavix-player on a fixed frame clock: in a level built by tavix-data around a generated WAV
# clip (tests/fixtures/tween_clip), E2E.TweenClipProbe calls PlayClipShot with a start delay on an object that has
# no audio source. Recomputed here: no source until the delay wait ends (the first frame whose time reaches the
# start plus the delay); then the object carries one added source (not playing on awake: the one-shot does not make
# it report playing) and the tween lasts the clip's length (frames over the sample rate) over the default pitch of
# 1, after which it is gone while the source stays. The mix is captured: the shot is heard from the mix the frame
# before the one whose wait ended had reached (in whole 1024-frame blocks), and every captured frame is the clip
# resampled from its 22050 Hz to the mixer's 44100 Hz by linear interpolation at volume 1 (the added source's
# default), volume scale 1, the manager's volume 1 and centre pan (left = right = sqrt(1 / 2)): the shot sits on
# the listener, so neither a 2D nor a 3D channel is attenuated or panned. Before and after it the mix is silent.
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
capture="$work/run.wav"
run_bundle "$bundle" 60 --frames 20 --virtual-time --frame-clock 0.05 --audio-capture "$capture"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"
grep -qF "Can not play a disabled audio source" <<<"$output" && fail "the added source was left disabled"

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

heard_fault="the clip shot is not heard in the capture where and as loud as its timing and settings put it"
heard_args=("$output" "$work/mainData.json" "$work/tick.wav" "$capture" "$rate")
PYTHONPATH="$(dirname "$0")" python3 - "${heard_args[@]}" <<'PY' || fail "$heard_fault"
import json, math, re, struct, sys, sine_wav
log, description, wav, capture, rate = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]
probe = {o.get("id"): o for o in json.load(open(description))["objects"]}["probe"]["fields"]
delay = f32(probe["m_Delay"])
number = r"(-?[0-9.E+-]+)"
times = [f32(float(t)) for _, t in re.findall(rf"^TweenClip: frame {number} time {number} ", log, re.M)]
# The frame whose wait ends: the first whose time reaches the first frame's time plus the delay.
played = next(i for i, t in enumerate(times) if t >= f32(times[0] + delay))
mix_rate, block = 44100, 1024
def reach(t): return math.ceil(t * mix_rate / block) * block   # an update mixes up to its time in whole blocks
# The shot starts where the mix stands when it plays: the previous frame's reach (one block of slack for a mixer
# still catching up), at most this frame's.
earliest, latest = reach(times[played - 1]) - block, reach(times[played])
clip = sine_wav.read(wav)
left, right = sine_wav.read_stereo_capture(capture)
heard = next((n for n in range(len(left)) if left[n] != 0 or right[n] != 0), None)
assert heard is not None, "the capture is silent: the clip shot was not heard"
# The clip is a sine from phase 0: its first mixed frame is 0 and the next one is the first heard.
start = heard - 1
assert earliest <= start <= latest, (start, earliest, latest, times[played - 1], times[played])
step = rate / mix_rate                             # pitch 1: half a clip frame per mixed frame
gain = math.sqrt(0.5)
mixed = int(math.ceil(len(clip) / step))           # mixed frames: the position runs while below the clip's length
bad = []
for k in range(len(left) - start):
    n = start + k
    position = k * step
    i = int(position)
    if position >= len(clip):
        want = 0                                   # the one-pass clip has run out
    elif position == i:
        want = round(clip[i] * gain * 32767)
    elif i + 1 < len(clip):
        want = round((clip[i] + (clip[i + 1] - clip[i]) * (position - i)) * gain * 32767)
    else:
        continue                                   # the last half step's right-hand neighbour lies past the clip
    if abs(left[n] - want) > 1 or abs(right[n] - want) > 1:
        bad.append((n, k, left[n], right[n], want))
assert not bad, bad[:6]
assert len(left) - start > mixed, ("the capture ends inside the shot", len(left), start, mixed)
print(f"clip shot heard from frame {start} (window {earliest:.0f}..{latest:.0f}), {mixed} frames match")
PY
echo "PASS"
