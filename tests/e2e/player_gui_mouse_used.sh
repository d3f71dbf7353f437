#!/usr/bin/env bash
# The GUI taking the mouse: the screen-space GUI level (tests/fixtures/gui_level) under its tap on Front, once as it
# is and once with a game object whose E2E.GUIMouseUser uses every press in its OnGUI. Without it Front's
# E2E.PointerProbe hears "OnPointerPress"; with it the GUI dispatcher reports the mouse as used in the tap's frame
# and the press never reaches the GUI texture.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
shader="$4"
resources="$5"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

# play <folder>: builds the folder's mainData.json and runs it under the tap; the log lands in $output.
play() {
    local source="$1" bundle
    cp "$fixture/glyphs.png" "$shader" "$source/" || fail "cannot copy the glyph sheet and the text shader"
    bundle="$(level_bundle "$player" "$tool" "$source/mainData.json")" || exit 1
    mv "$bundle" "$source/bundle" && bundle="$source/bundle"
    cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"
    run_bundle "$bundle" 60 --screen 160x120@1 --frames 6 --virtual-time --touch-script "$script_dir/data/gui_taps.txt"
    expect_status "$status" 0 "tavix-player"
    grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"
}

mkdir -p "$work/plain" "$work/used"
cp "$fixture/mainData.json" "$work/plain/" || fail "cannot copy the description"
play "$work/plain"
grep -q "^Pointer: Front OnPointerPress$" <<<"$output" || fail "without a GUI the tap did not press Front: $output"

python3 - "$fixture/mainData.json" "$work/used/mainData.json" <<'PY' || fail "cannot add the GUI user"
import json, sys
description = json.load(open(sys.argv[1]))
description["objects"] += [
    {"id": "guiUserScript", "class": "MonoScript", "pathID": 90,
     "fields": {"m_Name": "GUIMouseUser", "m_ClassName": "GUIMouseUser", "m_Namespace": "E2E",
                "m_AssemblyName": "Assembly-CSharp.dll"}},
    {"id": "guiUser", "class": "GameObject", "pathID": 91,
     "fields": {"m_Name": "GUIUser", "m_IsActive": True,
                "m_Component": [{"first": 4, "second": "@guiUserT"}, {"first": 114, "second": "@guiUserS"}]}},
    {"id": "guiUserT", "class": "Transform", "pathID": 92, "fields": {"m_GameObject": "@guiUser"}},
    {"id": "guiUserS", "class": "MonoBehaviour", "pathID": 93,
     "fields": {"m_GameObject": "@guiUser", "m_Enabled": True, "m_Script": "@guiUserScript"}},
]
json.dump(description, open(sys.argv[2], "w"))
PY
play "$work/used"
grep -q "OnPointerPress" <<<"$output" && fail "the press reached Front although the GUI used it"
echo "PASS"
