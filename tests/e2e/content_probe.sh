#!/usr/bin/env bash
# The game's built resources reached from script code: a probe player (the content probe's script class) plays the
# game's build/Data with the probe added to mainData in place of the boot loader. The probe loads the fixture prefab by its resource path and
# copies it (the copy's name and its children, as the prefab's description names them, are logged), reads the
# configuration document as a TextAsset (equal to the source file's bytes) and plays the first menu sound, whose
# captured samples equal its recipe's formula (a sine under a linear attack, as 16-bit samples) times the mix's
# gain for a centred 2D source, sqrt(1/2) on each side, within 2 steps.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$bundle"' EXIT

"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"
python3 - "$stage/mainData.json" "$source_dir" "$bundle/mainData.json" "$bundle/expected.json" <<'PY' || fail "no probe level"
import glob, json, os, re, sys
staged, source, out, expected_out = sys.argv[1:5]
main = json.load(open(staged))
# The probe plays in the boot scene, so the boot loader, which would leave it for the account scene at once, is
# taken out with its object.
loader_scripts = {"@" + o["id"] for o in main["objects"]
                  if o["class"] == "MonoScript" and o.get("fields", {}).get("m_ClassName") == "BootLoader"}
loader_objects = {o["fields"]["m_GameObject"] for o in main["objects"] if o.get("fields", {}).get("m_Script") in loader_scripts}
dropped = {ref[1:] for ref in loader_scripts | loader_objects}
for o in main["objects"]:
    if "@" + o.get("id", "") in loader_objects:
        dropped |= {c["component"][1:] for c in o["fields"]["m_Component"]}
main["objects"] = [o for o in main["objects"] if o.get("id") not in dropped]
content = os.path.join(source, "content")
# The game's prefabs of the fight (the shot, the movement controls, the panels) read the player or the services at
# their start, which the boot scene without its loader does not have: the probe copies the resources' own fixture.
prefab_file = sorted(glob.glob(os.path.join(content, "resources/Fixtures/*.json")))[0]
prefab_path = os.path.splitext(os.path.relpath(prefab_file, os.path.join(content, "resources")))[0]
document_file = sorted(glob.glob(os.path.join(content, "config/*")))[0]
config_folder = re.search(r'TEXT\(kConfigFolder, "([^"]+)"', open(os.path.join(source, "game/names/ServiceNames.h")).read()).group(1)
document_path = config_folder + "/" + os.path.splitext(os.path.basename(document_file))[0]
sound = json.load(open(os.path.join(content, "sounds/menus.json")))["sounds"][0]
main["objects"] += [
    {"id": "probeScript", "class": "MonoScript",
     "fields": {"m_Name": "ContentProbe", "m_ClassName": "ContentProbe", "m_Namespace": "E2E", "m_AssemblyName": "Assembly-CSharp.dll"}},
    {"id": "probe", "class": "GameObject",
     "fields": {"m_Name": "Probe", "m_Component": [{"component": "@probeT"}, {"component": "@probeL"}, {"component": "@probeA"}, {"component": "@probeS"}]}},
    {"id": "probeT", "class": "Transform", "fields": {"m_GameObject": "@probe"}},
    {"id": "probeL", "class": "AudioListener", "fields": {"m_GameObject": "@probe", "m_Enabled": True}},
    {"id": "probeA", "class": "AudioSource", "fields": {"m_GameObject": "@probe", "m_Enabled": True, "m_PlayOnAwake": False}},
    {"id": "probeS", "class": "MonoBehaviour",
     "fields": {"m_GameObject": "@probe", "m_Enabled": True, "m_Script": "@probeScript", "m_Source": "@probeA",
                "m_PrefabPath": prefab_path, "m_DocumentPath": document_path, "m_SoundPath": sound["name"]}}]
json.dump(main, open(out, "w"))
objects = json.load(open(prefab_file))["objects"]
ids = {o["id"]: o for o in objects}
root_transform = ids[objects[0]["fields"]["m_Component"][0]["component"][1:]]
children = [ids[ids[t[1:]]["fields"]["m_GameObject"][1:]]["fields"]["m_Name"] for t in root_transform["fields"]["m_Children"]]
json.dump({"prefab": objects[0]["fields"]["m_Name"], "children": children, "document": open(document_file, encoding="utf-8").read(),
           "sound": sound}, open(expected_out, "w"))
PY
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the probe's mainData"

capture="$bundle/capture.wav"
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 8 --audio-capture "$capture"
expect_status "$status" 0 "the probe player"
expect_clean_log
printf '%s' "$output" >"$bundle/output.txt"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/expected.json" "$bundle/output.txt" "$capture" <<'PY' || fail "the probe did not reach the content as described"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import sine_wav
expected, output, capture = json.load(open(sys.argv[1])), open(sys.argv[2]).read(), sys.argv[3]
lines = output.splitlines()
def need(line):
    assert line in lines, f"no line {line!r}"
need(f"Content: prefab {expected['prefab']}")
need(f"Content: copy {expected['prefab']}(Clone) children {len(expected['children'])}")
for i, child in enumerate(expected["children"]):
    need(f"Content: child {i} {child}")
assert "Content: document " + expected["document"] in output, "the document's text is not the source file's bytes"
sound = expected["sound"]
need(f"Content: sound {sound['name'].rsplit('/', 1)[-1]}")
need("Content: playing True")

# The recipe: one sine voice under a linear attack, written as round(value x 32767).
voice = sound["voices"][0]
assert voice["oscillator"] == "sine" and set(voice["envelope"]) == {"attack"}, "the probe's sound is not a plain sine"
frames = round(sound["duration"] * 44100)
attack = voice["envelope"]["attack"]
def written(n):
    t = n / 44100
    return round(voice["amplitude"] * min(1.0, t / attack) * math.sin(2 * math.pi * voice["frequency"] * t) * 32767)
gain = math.sqrt(0.5)                       # a centred source: sqrt((1 - 0) / 2) on each side; volumes 1
left, right = sine_wav.read_stereo_capture(capture)
start = next(n for n in range(len(left)) if left[n] != 0 or right[n] != 0)
# The first frames are silent under the attack; the sound's first heard frame is the first the formula makes loud.
first = next(n for n in range(frames) if written(n) != 0 and round(written(n) / 32767 * gain * 32767) != 0)
start -= first
assert start >= 0 and start + frames <= len(left), (start, len(left))
for n in range(frames):
    want = written(n) / 32767 * gain * 32767
    assert abs(left[start + n] - want) <= 2 and abs(right[start + n] - want) <= 2, (n, left[start + n], right[start + n], want)
after = [left[start + frames + k] for k in range(min(256, len(left) - start - frames))]
assert all(abs(v) <= 2 for v in after), "the sound goes on past its recipe's end"
print(f"{frames} frames of {sound['name']} match from capture frame {start}")
PY
echo "PASS"
