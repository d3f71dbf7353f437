#!/usr/bin/env bash
# tavix-player on a level built by tavix-data: a camera carrying the listener, and a 2D source looping a 1 kHz sine
# of amplitude 0.5 through a low-pass filter at 500 Hz (resonance 1) on its game object. The mix is captured: once
# the filter has settled, each side's amplitude is 0.5 x the low-pass gain at 1 kHz (from the filter's
# second-order coefficients) x the centre pan's sqrt(1/2) x the manager's volume 0.8 x FACTOR, within 1%. FACTOR
# (1 by default) is what the level's script filters do to every sample.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
factor="${4:-1}"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$description" "$work/mainData.json"
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the sound file was not written"
import sys, sine_wav
sine_wav.write(f"{sys.argv[1]}/tone.wav", 44100, 44100, 1, 1000, 0.5)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"

capture="$work/run.wav"
run_bundle "$bundle" 90 --virtual-time --frame-clock 0.125 --frames 16 --audio-capture "$capture"
expect_status "$status" 0 "the run with a filtered source"
expect_clean_log

PYTHONPATH="$(dirname "$0")" python3 - "$capture" "$factor" <<'PY' || fail "the captured amplitude is not the low-pass gain's"
import cmath, math, sys, sine_wav
left, right = sine_wav.read_stereo_capture(sys.argv[1])
factor = float(sys.argv[2])
rate = 44100
frames = len(left)

w = 2 * math.pi * 500 / rate
alpha = math.sin(w) / 2
c = math.cos(w)
z1 = cmath.exp(-1j * 2 * math.pi * 1000 / rate)
h = ((1 - c) / 2 + (1 - c) * z1 + (1 - c) / 2 * z1 * z1) / (1 + alpha - 2 * c * z1 + (1 - alpha) * z1 * z1)
expected = 0.5 * abs(h) * math.sqrt(0.5) * 0.8 * factor
first = 22050                       # half a second in: the filter has settled
count = 441 * 40                    # 400 whole periods of 44.1 frames
assert frames >= first + count, f"only {frames} frames captured"
for side in (left, right):
    samples = side[first:first + count]
    amplitude = math.sqrt(2 * sum((s / 32767) ** 2 for s in samples) / count)
    assert abs(amplitude - expected) <= 0.01 * expected, (amplitude, expected)
print(f"amplitude {amplitude:.5f}, expected {expected:.5f} (low-pass gain {abs(h):.4f}, factor {factor})")
PY
echo "PASS"
