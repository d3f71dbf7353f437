#!/usr/bin/env bash
# tavix-player on a Data folder whose mainData holds an AudioManager and two audio clips built by tavix-data from
# WAV files (one in place, one streamed from the resource file): with --audio-capture the kit mixes into the file,
# paced by the game's clock, and the run logs no error. The file holds as many frames as the run's game time at
# 44100 Hz, within one mixer buffer. Then the in-place clip's bytes are broken: the player names that clip and the
# kit's text in one line, and still runs.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$description" "$work/mainData.json"
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the sound files were not written"
import sys, sine_wav
sine_wav.write(sys.argv[1] + "/tick.wav", 22050, 2205, 1, 880, 0.3)
sine_wav.write(sys.argv[1] + "/tone.wav", 44100, 44100, 2, 220, 0.3)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"
[ -s "$bundle/Data/mainData.resS" ] || fail "the streamed clip's bytes are not in mainData.resS"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump mainData"
dump_file="$work/dump.json"
printf '%s' "$dump" >"$dump_file"
python3 - "$dump_file" <<'PY' || fail "the clips are not in mainData as described"
import json, sys
clips = {o["fields"]["m_Name"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"] if o["class"] == "AudioClip"}
assert clips["Tick"]["m_Type"] == 20 and clips["Tick"]["m_Format"] == 2, clips["Tick"]["m_Type"]
assert clips["Tone"]["m_Type"] == 20 and clips["Tone"]["m_Stream"] == 2
PY

capture="$work/run.wav"
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 16 --audio-capture "$capture"
expect_status "$status" 0 "the run with audio capture"
expect_clean_log
grep -qE "FMOD|audio clip|audio capture" <<<"$output" && fail "an audio error line"
grep -qE "\(Filename: [^)]*audio/" <<<"$output" && fail "an error line from the audio code"
game_time="$(sed -n 's/^tavix-player: 16 frames ran, game time \([0-9.]*\) s.*/\1/p' <<<"$output")"
[ -n "$game_time" ] || fail "no summary line with 16 frames"
python3 - "$capture" "$game_time" <<'PY' || fail "the capture does not hold the run's game time"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
channels, rate = struct.unpack("<HI", data[22:28])
bits = struct.unpack("<H", data[34:36])[0]
at = data.find(b"data")
size = struct.unpack("<I", data[at + 4:at + 8])[0]
frames = size // (channels * bits // 8)
expected = float(sys.argv[2]) * 44100
assert rate == 44100 and bits == 16, (rate, bits)
# The mix reaches the clock in whole mixer buffers (1024 frames by default).
assert expected <= frames < expected + 1024, (frames, expected)
print(f"captured {frames} frames for {expected:.0f}")
PY

# A long capture goes to the file as it mixes: minutes of game time take no more of the player's memory than
# seconds do (kept whole as floats, every game second would take 44100 x 2 x 4 bytes, 353 KB), and the file still
# holds every frame of the run.
peak_rss_kb() {
    python3 - "$bundle" "$@" <<'PY'
import resource, subprocess, sys
run = subprocess.run(["./tavix-player", "--headless"] + sys.argv[2:], cwd=sys.argv[1], capture_output=True, text=True,
                     timeout=150)
assert run.returncode == 0, run.stdout + run.stderr
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, run.stdout + run.stderr)
PY
}
# As many frames both times, so that only the game time (the sound mixed) differs.
short="$(peak_rss_kb --virtual-time --frame-clock 0.005 --frames 600 --audio-capture "$work/short.wav")" ||
    fail "the short capture run"
long="$(peak_rss_kb --virtual-time --frame-clock 1 --frames 600 --audio-capture "$capture")" ||
    fail "the long capture run"
long_time="$(sed -n 's/.*tavix-player: 600 frames ran, game time \([0-9.]*\) s.*/\1/p' <<<"$long")"
[ -n "$long_time" ] || fail "no summary line of the long run: $long"
python3 - "$capture" "$long_time" "${short%% *}" "${long%% *}" <<'PY' || fail "the long capture is not written as it mixes"
import struct, sys
data = open(sys.argv[1], "rb").read()
game_time, short_kb, long_kb = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
size = struct.unpack("<I", data[40:44])[0]
frames = size // 4
expected = game_time * 44100
assert len(data) == 44 + size, (len(data), size)
assert expected <= frames < expected + 1024, (frames, expected)
kept_as_floats_kb = frames * 2 * 4 // 1024
assert game_time >= 150, f"only {game_time} s of game time"
assert long_kb - short_kb < 24 * 1024, f"peak {long_kb} KB after {game_time} s, {short_kb} KB after 3 s"
print(f"{frames} frames in the file; peak {long_kb} KB against {short_kb} KB (the mix as floats: {kept_as_floats_kb} KB)")
PY

# The in-place clip's WAV header made unreadable: one line names the clip, the run goes on.
python3 - "$bundle/Data/mainData" <<'PY' || fail "the tick clip's bytes were not found"
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.find(b"RIFF")
if at < 0:
    sys.exit(1)
data[at:at + 4] = b"JUNK"
data[at + 8:at + 12] = b"JUNK"
open(path, "wb").write(data)
PY
run_bundle "$bundle" 60 --virtual-time --frames 3
expect_status "$status" 0 "the run with a broken clip"
[ "$(grep -c "could not make its sound" <<<"$output")" -eq 1 ] || fail "not one line about the broken clip"
grep -qF "The audio clip 'Tick' could not make its sound: " <<<"$output" || fail "no line naming the broken clip"

# The resource file cut short: the streamed clip's bytes (the whole of tone.wav, first in the file) lie past its
# end, and its line says that rather than that it holds no audio data.
truncate -s 1000 "$bundle/Data/mainData.resS" || fail "the resource file could not be cut"
tone_bytes="$(stat -c %s "$work/tone.wav")"
run_bundle "$bundle" 60 --virtual-time --frames 3
expect_status "$status" 0 "the run with a short resource file"
expect_line "The audio clip 'Tone' could not make its sound: its $tone_bytes bytes at offset 0 lie outside its resource file 'mainData.resS'" \
    "the streamed clip's line naming its place"
grep -q "it holds no audio data" <<<"$output" && fail "a clip said it holds no audio data"
echo "PASS"
