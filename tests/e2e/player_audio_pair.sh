#!/usr/bin/env bash
# tavix-player on a level built by tavix-data whose clip "Pair" is stored with sound type 0 and kept in memory
# (its bytes given in place, so the tool reads no type from them): two 2D sources play it on awake at once, "First"
# (volume 0.3, pan -0.5) and "Second" (volume 0.5, pan 0.5). Both must be heard: every captured sample equals the sum
# of the two, computed from the clip's formula, the volumes, the manager's volume 0.8 and the pan law (left
# sqrt((1 - pan) / 2), right sqrt((1 + pan) / 2)), within 1 LSB. A third source ("Far", a looping beep) is started by
# E2E.FarPlayProbe with the largest delay a script can give, Play(ulong.MaxValue) samples: it reports playing (it
# waits) and is never heard.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

PYTHONPATH="$(dirname "$0")" python3 - "$work" "$description" <<'PY' || fail "the level description was not written"
import json, sys, sine_wav
work, description = sys.argv[1], sys.argv[2]
sine_wav.write(f"{work}/pair.wav", 44100, 44100, 1, 440, 0.5)
sine_wav.write(f"{work}/beep.wav", 44100, 44100, 1, 880, 0.5)
level = json.load(open(description))
for entry in level["objects"]:
    if entry.get("fields", {}).get("m_Name") == "Pair":
        entry["fields"]["m_AudioData"] = list(open(f"{work}/pair.wav", "rb").read())
json.dump(level, open(f"{work}/mainData.json", "w"))
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"
dump_file="$work/dump.json"
"$tool" dump "$bundle/Data/mainData" >"$dump_file" || fail "tavix-data could not dump mainData"
python3 - "$dump_file" <<'PY' || fail "the pair clip is not stored with type 0"
import json, sys
clips = {o["fields"]["m_Name"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"] if o["class"] == "AudioClip"}
assert clips["Pair"]["m_Type"] == 0 and clips["Pair"]["m_Stream"] == 1, clips["Pair"]
PY

capture="$work/run.wav"
run_bundle "$bundle" 90 --virtual-time --frame-clock 0.125 --frames 24 --audio-capture "$capture"
expect_status "$status" 0 "the run with the pair of sources"
expect_clean_log
# The audio code's only line is the deprecation warning of Play(delay).
[ "$(grep -cE "\(Filename: [^)]*audio/" <<<"$output")" -eq 1 ] || fail "lines from the audio code besides one warning"
expect_line "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!" \
    "the deprecation warning of Play(delay)"
expect_line "FarPlay: Play(ulong.MaxValue), playing True" "the far source right after its play"
expect_line "FarPlay: later, playing True" "the far source nine frames later"

PYTHONPATH="$(dirname "$0")" python3 - "$work" "$capture" <<'PY' || fail "the captured mix is not the two sources' sum"
import math, sys, sine_wav
work, capture = sys.argv[1], sys.argv[2]
pair = sine_wav.read(f"{work}/pair.wav")
left, right = sine_wav.read_stereo_capture(capture)
frames = len(left)
master = 0.8
def gains(pan):
    return math.sqrt((1 - pan) / 2), math.sqrt((1 + pan) / 2)
first_l, first_r = gains(-0.5)
second_l, second_r = gains(0.5)
gain_l = 0.3 * first_l + 0.5 * second_l
gain_r = 0.3 * first_r + 0.5 * second_r
# The clip is a sine from phase 0: the sources' first frame is silent and their second is the first one heard.
start = next(n for n in range(frames) if left[n] != 0 or right[n] != 0) - 1
assert start < 44100 * 0.125, f"the sources start late, at {start}"
assert frames >= start + 44100 + 4410, f"only {frames} frames captured"
for n in range(frames):
    k = n - start
    sample = pair[k] if 0 <= k < 44100 else 0.0
    l, r = round(sample * gain_l * master * 32767), round(sample * gain_r * master * 32767)
    assert abs(left[n] - l) <= 1 and abs(right[n] - r) <= 1, (n, left[n], l, right[n], r)
print(f"{frames} frames match the two sources from frame {start}; the far source is silent")
PY
echo "PASS"
