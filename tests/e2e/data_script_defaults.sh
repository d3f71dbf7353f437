#!/usr/bin/env bash
# Script fields a description leaves out keep the script class's defaults, through the product: tavix-player writes
# the metadata of the game's classes, tavix-data builds a toolkit camera that gives only its design width, and the
# dump shows every other stored field at the camera's initialisers (among them the full-screen unitRect, which a
# camera left at zero drew black with).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

data="$work/Data"
mkdir -p "$data"
"$player" --write-script-metadata "$data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
cat > "$work/mainData.json" <<'JSON'
{"objects": [{"class": "MonoManager", "fields": {"m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}}]}
JSON
"$tool" build "$work/mainData.json" "$data/mainData" || fail "mainData not built"
cat > "$work/camera.json" <<'JSON'
{"objects": [
  {"id": "script", "class": "MonoScript", "pathID": 1,
   "fields": {"m_Name": "sp2dCamera", "m_ClassName": "sp2dCamera", "m_Namespace": "Game",
              "m_AssemblyName": "Assembly-CSharp.dll"}},
  {"id": "camera", "class": "MonoBehaviour", "pathID": 2,
   "fields": {"m_Enabled": true, "m_Script": "@script", "nativeWidth": 480, "viewportRegion": {"z": 50}}}]}
JSON
"$tool" build "$work/camera.json" "$data/camera.assets" || fail "the camera was not built"
"$tool" dump "$data/camera.assets" > "$work/dump.json" || fail "the camera was not dumped"

python3 - "$work/dump.json" <<'PY' || fail "the dump does not keep the camera's defaults"
import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
fields = next(o["fields"] for o in objects if o["pathID"] == 2)
expected = {
    "nativeWidth": 480,                                     # given
    "nativeHeight": 640,
    "rulesEnabled": True,
    "orthoHalfHeight": 1,
    "viewportClipping": False,
    "viewportRegion": {"x": 0, "y": 0, "z": 50, "w": 100},  # z given, the rest its default
    "zoomFactor": 1,
    "previewResolution": {"x": 960, "y": 640},
    "unitRect": {"x": 0, "y": 0, "width": 1, "height": 1},
    "inheritFrom": {"file": 0, "pathID": 0},                # a reference left out stays null
}
bad = {name: (fields.get(name), value) for name, value in expected.items() if fields.get(name) != value}
for name, (got, want) in bad.items():
    print(f"{name}: {got!r}, expected {want!r}")
sys.exit(1 if bad else 0)
PY
echo "PASS: the toolkit camera's left-out fields keep its defaults"
