#!/usr/bin/env bash
# tavix-player on a level built by tavix-data: a source without a clip whose sound is a SquareWaveGenerator script,
# at the listener's place, the manager's volume 1. The mix is captured: from the first block the source sounds in,
# both sides hold the square wave (100 frames a period, +0.5 then -0.5) to the 16-bit step, for a second.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
run_bundle "$bundle" 90 --virtual-time --frame-clock 0.125 --frames 12 --audio-capture "$work/run.wav"
expect_status "$status" 0 "the run with a generator script"
expect_clean_log

PYTHONPATH="$(dirname "$0")" python3 - "$work/run.wav" <<'PY' || fail "the captured sound is not the generator's square wave"
import sys, sine_wav
left, right = sine_wav.read_stereo_capture(sys.argv[1])
frames = len(left)
start = next((n for n in range(frames) if left[n] != 0), None)
assert start is not None, "the capture is silent"
assert start % 1024 == 0, f"the wave starts at frame {start}, inside a block"
count = 44100
assert frames >= start + count, f"only {frames - start} frames after the start"
step = 1 / 32767
for k in range(count):
    expected = 0.5 if k % 100 < 50 else -0.5
    for name, side in (("left", left), ("right", right)):
        got = side[start + k] / 32767
        assert abs(got - expected) <= step, (name, k, got, expected)
print(f"square wave from frame {start}, {count} frames")
PY
echo "PASS"
