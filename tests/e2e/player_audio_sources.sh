#!/usr/bin/env bash
# tavix-player on a level built by tavix-data from three WAV clips: a camera carrying the listener at the origin, a
# 2D source ("Music", volume 0.5, pan 0.5) and a 3D source ("Hum", straight ahead at distance 4, logarithmic
# rolloff with minimum 1) playing on awake, and a third source ("Bell") that a probe script starts with the
# deprecated Play(44100). The mix is captured: every sample equals the sum this test computes from the clips'
# formulas, the volumes, the manager's volume 0.8, the pan law (left sqrt((1 - pan) / 2), right sqrt((1 + pan) / 2))
# and the 3D rolloff (1 / 4) and pan (0), within 1 LSB; Bell starts 44100 frames after the mixer clock of the
# update that scheduled it (within one 1024-frame buffer).
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$description" "$work/mainData.json"
# One second of a sine each, so a looping clip wraps without a seam.
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the sound files were not written"
import sys, sine_wav
for name, frequency, amplitude in (("low", 330, 0.4), ("high", 550, 0.6), ("beep", 880, 0.5)):
    sine_wav.write(f"{sys.argv[1]}/{name}.wav", 44100, 44100, 1, frequency, amplitude)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"

capture="$work/run.wav"
run_bundle "$bundle" 90 --virtual-time --frame-clock 0.125 --frames 24 --audio-capture "$capture"
expect_status "$status" 0 "the run with three sources"
expect_clean_log
# The audio code's only lines are the two warnings the probe asks for.
[ "$(grep -cE "\(Filename: [^)]*audio/" <<<"$output")" -eq 2 ] || fail "lines from the audio code besides two warnings"
expect_line "Audio: volume 0.5" "the volume set from the script"
expect_line "Attempt to set pitch to NaN value from script ignored!" "the NaN pitch's warning"
expect_line "Audio: pitch after NaN 1" "the pitch kept after NaN"
expect_line "Audio: one-shot of no clip raised nothing" "a one-shot of no clip"
expect_line "Audio: clip length 1" "the clip's length in seconds"
expect_line "Audio: playing before False" "the delayed source before its play"
expect_line "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!" \
    "the deprecation warning of Play(delay)"
played="$(sed -n 's/^Audio: Play(44100) at time \([0-9.]*\) after \([0-9.]*\), playing True$/\1 \2/p' <<<"$output")"
[ -n "$played" ] || fail "no line of the delayed play, or the source did not report playing"

mix_fault="the captured mix is not the computed one"
PYTHONPATH="$(dirname "$0")" python3 - "$work" "$capture" $played <<'PY' || fail "$mix_fault"
import math, sys, sine_wav
work, capture, played, step = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
low, high, beep = (sine_wav.read(f"{work}/{name}.wav") for name in ("low", "high", "beep"))
left, right = sine_wav.read_stereo_capture(capture)
frames = len(left)

master = 0.8                                   # the AudioManager's m_Volume on the "FX_UseVol" group
def pan_gains(pan):
    return math.sqrt((1 - pan) / 2), math.sqrt((1 + pan) / 2)
music_l, music_r = pan_gains(0.5)
hum_l, hum_r = pan_gains(0.0)                  # straight ahead: the 3D pan is 0
hum_gain = 1.0 / 4.0                           # logarithmic, minimum 1, distance 4: 1 / 4
bell_l, bell_r = pan_gains(0.0)

def expected(n, start_awake, start_bell):
    l = r = 0.0
    if n >= start_awake:
        k = (n - start_awake) % 44100
        l += 0.5 * low[k] * music_l + hum_gain * high[k] * hum_l
        r += 0.5 * low[k] * music_r + hum_gain * high[k] * hum_r
    if start_bell is not None and n >= start_bell:
        k = (n - start_bell) % 44100
        l += 0.5 * beep[k] * bell_l
        r += 0.5 * beep[k] * bell_r
    return round(l * master * 32767), round(r * master * 32767)

# The awake sources start together. Every clip is a sine from phase 0, so a source's first frame is silent and its
# second is the first one heard.
start_awake = next(n for n in range(frames) if left[n] != 0 or right[n] != 0) - 1
assert start_awake < 44100 * 0.125, f"the awake sources start late, at {start_awake}"
# Bell: the first frame the two awake sources do not account for.
start_bell = None
for n in range(start_awake, frames):
    l, r = expected(n, start_awake, None)
    if abs(left[n] - l) > 1 or abs(right[n] - r) > 1:
        start_bell = n - 1
        break
assert start_bell is not None, "Bell never sounded"
# The update that scheduled it read the mixer clock the previous frame's update left: that frame's time in whole
# 1024-frame buffers.
clock_low = (played - step) * 44100
offset = start_bell - 44100
assert clock_low - 1 <= offset <= clock_low + 1024, f"Bell starts at {start_bell}, clock near {clock_low:.0f}"
for n in range(start_awake, frames):
    l, r = expected(n, start_awake, start_bell if n >= start_bell else None)
    assert abs(left[n] - l) <= 1 and abs(right[n] - r) <= 1, (n, left[n], l, right[n], r)
print(f"{frames} frames match; awake at {start_awake}, Bell at {start_bell} (clock {clock_low:.0f} + 44100)")
PY
echo "PASS"
