#!/usr/bin/env bash
# The sound player and the settings in the player. tests/fixtures/sound_settings_level holds a probe scene (a
# listener and the probe E2E.SoundProbe), the fight scene "Fight" (a listener and an ObjectPool whose one pool's
# prefab, named as the audio pool, carries PooledObject, PooledAudio and an AudioSource) and the resources: three
# sound clips, a text asset and a clip preloading skips in the sound folder, and a music track. The test writes the
# clips: each sound a sine of its own frequency and length, the track 0.5 s of 220 Hz then 1.5 s of 110 Hz, so its
# start tells a restart from a resumed middle. The probe starts the services, asks for a missing clip, plays two
# sounds, a looping one it stops, a sound while sound is off, and the track; the touch script taps the right half of
# the screen (sound) and the left half (music); the probe then loads the fight scene and plays through the pool.
# Every tone is found in the captured mix at the sample its logged frame time gives (within one mixer buffer and
# half the analysis window), silent while sound was off, the track starting over when turned on; the log holds the
# miss warning and the pool's spawn and return, one clip length apart; the preference file holds the five settings
# texts after the last change, and a second run starts with them.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
names="$4"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$fixture"/*.json "$work/"
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the sound files were not written"
import json, math, struct, sys, sine_wav
work = sys.argv[1]
# Each sound's frequency and length in samples; the checks below read them from here.
sounds = {"hit": (660, 4410), "step": (990, 4410), "hum": (1320, 11025), "crowd": (1500, 4410)}
for name, (frequency, frames) in sounds.items():
    sine_wav.write(f"{work}/{name}.wav", 44100, frames, 1, frequency, 0.5)
# The track: 220 Hz for its first half second, then 110 Hz (both whole cycles, so the loop has no seam).
samples = [0.5 * math.sin(2 * math.pi * (220 if n < 22050 else 110) * n / 44100) for n in range(88200)]
with open(f"{work}/theme.wav", "wb") as out:
    data = b"".join(struct.pack("<h", round(s * 32767)) for s in samples)
    out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
              struct.pack("<IHHIIHH", 16, 1, 1, 44100, 88200, 2, 16) + b"data" + struct.pack("<I", len(data)) + data)
json.dump(sounds, open(f"{work}/sounds.json", "w"))
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"
build_level "$tool" "$work/resources.assets.json" "$bundle/Data/resources.assets" >&2 ||
    fail "tavix-data could not build the resources"
build_level "$tool" "$work/level0.json" "$bundle/Data/level0" >&2 || fail "tavix-data could not build the fight scene"
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

# Right half: sound off, then on; left half: music off, on, and off again for the stored file.
cat >"$work/touches.txt" <<'TOUCHES'
f55 began 0 120 60
f56 ended 0 120 60
f65 began 0 120 60
f66 ended 0 120 60
f80 began 1 40 60
f81 ended 1 40 60
f95 began 1 40 60
f96 ended 1 40 60
f140 began 1 40 60
f141 ended 1 40 60
TOUCHES
run_bundle "$bundle" 120 --screen 160x120@1 --frames 150 --virtual-time --frame-clock 0.02 \
    --audio-capture "$work/run.wav" --touch-script "$work/touches.txt" >"$work/first.log"
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log
first="$output"
prefs="$(find "$HOME" -name '*.plist' -path '*Library/Preferences*' | head -n 1)"
[ -n "$prefs" ] || fail "no preferences file under $HOME"

PYTHONPATH="$(dirname "$0")" python3 - "$names" "$work" "$prefs" <<'PY' || fail "the first run is not the computed one"
import json, math, plistlib, re, sys, sine_wav
names_header, work, prefs_path = sys.argv[1:4]
text = open(names_header).read()
def name(constant):
    found = re.search(r"TEXT\(" + constant + r', "([^"]*)"', text)
    assert found, constant
    return found.group(1)
log = open(f"{work}/first.log").read().splitlines()
sounds = json.load(open(f"{work}/sounds.json"))

# The log: the start, the miss warning in the registry's words, and each step's frame time.
def line(prefix):
    found = [l for l in log if l.startswith(prefix)]
    assert found, f"no line '{prefix}'"
    return found
assert "Sound: settings FloatingStick OptionFirst True music=True sound=True" in log, "not the defaults at first"
assert "Sound: cached 3" in log, "preloading cached other than the three sound clips"
assert name("SoundObjectPrefix") + "ghost" + name("SoundMissSuffix") in log, "no miss warning"
# The clips preloaded are found in the cache, in the fight scene too: the missing one is the only miss.
misses = [l for l in log if l.endswith(name("SoundMissSuffix"))]
assert misses == [name("SoundObjectPrefix") + "ghost" + name("SoundMissSuffix")], misses
def time_of(l):
    return float(re.search(r" t=([0-9.]+)$", l).group(1))
plays = [(re.match(r"Sound: play (\w+)", l).group(1), "volume=0.0000" not in l, time_of(l))
         for l in line("Sound: play ")]
assert [p[0] for p in plays] == ["hit", "step", "hum", "hit", "step"], plays
assert [p[1] for p in plays] == [True, True, True, False, True], "sound was not off for the fourth play only"
toggles = [(l, time_of(l)) for l in line("Sound: settings FloatingStick OptionFirst True music=") if " t=" in l]
states = [re.search(r"music=(\w+) sound=(\w+)", l).groups() for l, _ in toggles]
assert states == [("True", "False"), ("True", "True"), ("False", "True"), ("True", "True"), ("False", "True")], states
stop_hum = time_of(line("Sound: stop hum")[0])
music_off, music_on = toggles[2][1], toggles[3][1]
# The pool: the spawn at the pooled play's frame, the return one clip length later (whole frames of 0.02 s).
spawn = line("Sound: pool spawn ")
despawn = line("Sound: pool despawn ")
assert len(spawn) == 1 and len(despawn) == 1, (spawn, despawn)
copy = spawn[0].split()[3]
assert copy.startswith(name("AudioPoolName")) and despawn[0].split()[3] == copy, (spawn, despawn)
assert abs(time_of(spawn[0]) - plays[4][2]) < 1e-6, "the pooled copy was not spawned by the last play"
step_length = sounds["step"][1] / 44100
back = time_of(despawn[0]) - time_of(spawn[0])
assert step_length - 0.02 - 1e-6 <= back <= step_length + 0.02 + 1e-6, f"returned {back} s after its spawn"

# The mix: a Hann-windowed single-frequency amplitude over windows of N samples, hop H.
left, _ = sine_wav.read_stereo_capture(f"{work}/run.wav")
x = [v / 32767 for v in left]
N, H, BUFFER = 512, 64, 1024
# The track's two tones lie close: they are told apart over longer windows.
LONG = 2048
windows = {n: [0.5 - 0.5 * math.cos(2 * math.pi * k / (n - 1)) for k in range(n)] for n in (N, LONG)}
def amplitude(frequency, start, n=N):
    window = windows[n]
    w = 2 * math.pi * frequency / 44100
    re_ = sum(x[start + k] * window[k] * math.cos(w * k) for k in range(n))
    im = sum(x[start + k] * window[k] * math.sin(w * k) for k in range(n))
    return math.hypot(re_, im) / (sum(window) / 2)
# A 2D source at full volume: the clip's 0.5 at the centre pan's sqrt(1/2).
full = 0.5 * math.sqrt(0.5)
def onset(frequency, expected):
    lo = max(0, int(expected) - BUFFER - N)
    for s in range(lo, min(len(x) - N, int(expected) + 4 * BUFFER), H):
        if amplitude(frequency, s) > full / 2:
            return s + N / 2
    return None
def heard(frequency, t0, t1, n=N):
    return max(amplitude(frequency, s, n) for s in range(int(t0 * 44100), int(t1 * 44100) - n, H if n == N else 512))
slack = BUFFER + N / 2
for (clip, audible, at), index in zip(plays, range(5)):
    frequency = sounds[clip][0]
    expected = at * 44100
    if audible:
        found = onset(frequency, expected)
        assert found is not None, f"{clip} at {at} never sounded"
        assert abs(found - expected) <= slack, f"{clip} at {at}: heard from {found}, expected {expected:.0f}"
    else:
        loudest = heard(frequency, at, at + sounds[clip][1] / 44100 + 0.05)
        assert loudest < 0.05 * full, f"{clip} at {at} was heard ({loudest:.3f}) with sound off"
hum_at = plays[2][2]
assert heard(1320, hum_at + 0.05, stop_hum) > 0.8 * full, "the looping sound did not play until its stop"
assert heard(1320, stop_hum + (BUFFER + N) / 44100, stop_hum + 0.2) < 0.05 * full, "the loop went on after its stop"
# The track: 220 Hz from the start, 110 Hz after half a second, silent while off, from its start again when on.
assert heard(220, 0.05, 0.4, LONG) > 0.8 * full and heard(110, 0.05, 0.4, LONG) < 0.1 * full, "the track did not start"
assert heard(110, 0.6, music_off - 0.05, LONG) > 0.8 * full, "the track did not play on into its second part"
quiet = (BUFFER + N) / 44100
assert heard(110, music_off + quiet, music_on, LONG) < 0.05 * full, "the track went on while music was off"
assert heard(220, music_off + quiet, music_on, LONG) < 0.05 * full, "the track went on while music was off"
restart = onset(220, music_on * 44100)
assert restart is not None and abs(restart - music_on * 44100) <= slack, f"the track restarted at {restart}"
assert heard(220, music_on + quiet, music_on + 0.45, LONG) > 0.8 * full, "the track did not play its start again"
assert heard(110, music_on + quiet, music_on + 0.45, LONG) < 0.1 * full, "the track resumed its middle, not its start"

# The stored file: the five settings texts after the last change.
prefs = plistlib.load(open(prefs_path, "rb"))
stored = [prefs.get(name(k)) for k in ("kPrefSettingControlScheme", "kPrefSettingOptionMode",
                                       "kPrefSettingSchemeOption", "kPrefSettingMusic", "kPrefSettingSound")]
assert stored == [name("ControlSchemeFloatingStick"), name("OptionModeFirst"), "True", "False", "True"], stored
print("first run matches")
PY

# A second run on the same home starts with the stored record: music off, so the track stays silent.
run_bundle "$bundle" 120 --screen 160x120@1 --frames 20 --virtual-time --frame-clock 0.02 \
    --audio-capture "$work/second.wav" >/dev/null
expect_status "$status" 0 "tavix-player (second run)"
expect_clean_log
expect_line "Sound: settings FloatingStick OptionFirst True music=False sound=True" "the stored record"
PYTHONPATH="$(dirname "$0")" python3 - "$work/second.wav" <<'PY' || fail "the track played although music was off"
import sys, sine_wav
left, right = sine_wav.read_stereo_capture(sys.argv[1])
# The hit at the fifth frame is the only sound: nothing before it.
assert max(abs(v) for v in left[:int(0.06 * 44100)]) == 0, "sound before the first play"
PY
echo "PASS"
