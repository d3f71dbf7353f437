#!/usr/bin/env bash
# Script audio filters inside tavix-player, each level built by tavix-data and its mix captured:
# 1. the filtered level (a 2D source looping a 1 kHz sine of amplitude 0.5 through a 500 Hz low-pass) with a
#    HalvingFilter script on the listener: each side's amplitude is 0.5 x the low-pass gain at 1 kHz (from the
#    filter's second-order coefficients) x the centre pan's sqrt(1/2) x the manager's volume 0.8 x the script's 0.5,
#    within 1%;
# 2. a source without a clip whose sound is a SquareWaveGenerator script, at the listener's place, manager volume
#    1: from the first block it sounds in, both sides hold the square wave (100 frames a period, +-0.5) to the
#    16-bit step.
set -uo pipefail
player="$1"
tool="$2"
filtered="$3"
generated="$4"
work="$(mktemp -d)"
bundles=()
trap 'rm -rf "$work" "${bundles[@]}"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$filtered" "$work/mainData.json"
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the sound file was not written"
import sys, sine_wav
sine_wav.write(f"{sys.argv[1]}/tone.wav", 44100, 44100, 1, 1000, 0.5)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle for the filtered level"
bundles+=("$bundle")
run_bundle "$bundle" 90 --virtual-time --frame-clock 0.125 --frames 16 --audio-capture "$work/filtered.wav"
expect_status "$status" 0 "the run with a script filter on the listener"
expect_clean_log

python3 - "$work/filtered.wav" <<'PY' || fail "the captured amplitude is not half the low-pass gain's"
import cmath, math, struct, sys
data = open(sys.argv[1], "rb").read()
channels, rate = struct.unpack("<HI", data[22:28])
assert channels == 2 and rate == 44100, (channels, rate)
at = data.find(b"data")
size = struct.unpack("<I", data[at + 4:at + 8])[0]
frames = size // 4
pcm = struct.unpack("<%dh" % (frames * 2), data[at + 8:at + 8 + frames * 4])

w = 2 * math.pi * 500 / rate
alpha = math.sin(w) / 2
c = math.cos(w)
z1 = cmath.exp(-1j * 2 * math.pi * 1000 / rate)
h = ((1 - c) / 2 + (1 - c) * z1 + (1 - c) / 2 * z1 * z1) / (1 + alpha - 2 * c * z1 + (1 - alpha) * z1 * z1)
expected = 0.5 * abs(h) * math.sqrt(0.5) * 0.8 * 0.5
first = 22050                       # half a second in: the filter has settled
count = 441 * 40                    # 400 whole periods of 44.1 frames
assert frames >= first + count, f"only {frames} frames captured"
for side in (0, 1):
    samples = pcm[side::2][first:first + count]
    amplitude = math.sqrt(2 * sum((s / 32767) ** 2 for s in samples) / count)
    assert abs(amplitude - expected) <= 0.01 * expected, (side, amplitude, expected)
print(f"amplitude {amplitude:.5f}, expected {expected:.5f}")
PY

cp "$generated" "$work/mainData.json"
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle for the generator level"
bundles+=("$bundle")
run_bundle "$bundle" 90 --virtual-time --frame-clock 0.125 --frames 12 --audio-capture "$work/generated.wav"
expect_status "$status" 0 "the run with a generator script"
expect_clean_log

python3 - "$work/generated.wav" <<'PY' || fail "the captured sound is not the generator's square wave"
import struct, sys
data = open(sys.argv[1], "rb").read()
channels, rate = struct.unpack("<HI", data[22:28])
assert channels == 2 and rate == 44100, (channels, rate)
at = data.find(b"data")
size = struct.unpack("<I", data[at + 4:at + 8])[0]
frames = size // 4
pcm = struct.unpack("<%dh" % (frames * 2), data[at + 8:at + 8 + frames * 4])
left, right = pcm[0::2], pcm[1::2]
start = next((n for n in range(frames) if left[n] != 0), None)
assert start is not None, "the capture is silent"
assert start % 1024 == 0, f"the wave starts at frame {start}, inside a block"
count = 44100                        # a second of the wave
assert frames >= start + count, f"only {frames - start} frames after the start"
step = 1 / 32767
for k in range(count):
    expected = 0.5 if k % 100 < 50 else -0.5
    for side, samples in (("left", left), ("right", right)):
        got = samples[start + k] / 32767
        assert abs(got - expected) <= step, (side, k, got, expected)
print(f"square wave from frame {start}, {count} frames")
PY
echo "PASS"
