#!/usr/bin/env bash
# A TextMesh and a GUIText whose stored tab size is NaN or past the int range, in the levels of the text mesh and
# GUI tests built by tavix-data (the tab size of each described as 5.25, stored once, then edited in the bytes):
# tavix-player lays them out with the tab size held to the int range and plays on, with no sanitizer report (the
# conversion aborted the sanitizer build's player at load).
set -uo pipefail
player="$1"
tool="$2"
fixtures="$3"
shader="$4"
resources="$5"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

for row in "text_mesh_level TextMesh" "gui_level GUIText"; do
    read -r level class <<<"$row"
    mkdir -p "$work/$level"
    cp "$fixtures/$level/glyphs.png" "$shader" "$work/$level/" || fail "$level: cannot copy its files"
    python3 - "$fixtures/$level/mainData.json" "$work/$level/mainData.json" "$class" <<'PY' || fail "$level: no $3"
import json, sys
d = json.load(open(sys.argv[1]))
next(o for o in d["objects"] if o["class"] == sys.argv[3])["fields"]["m_TabSize"] = 5.25
json.dump(d, open(sys.argv[2], "w"))
PY
    bundle="$(level_bundle "$player" "$tool" "$work/$level/mainData.json")" || exit 1
    cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"
    cp "$bundle/Data/mainData" "$work/$level/built"
    for value in 0x7FC00000 0x60AD78EC 0xE0AD78EC; do  # NaN, 1e20, -1e20
        python3 - "$work/$level/built" "$bundle/Data/mainData" "$value" <<'PY' || fail "$level: tab size not found"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
key = struct.pack("<f", 5.25)
at = data.find(key)
if at < 0 or data.find(key, at + 1) >= 0:
    sys.exit(1)
data[at:at + 4] = struct.pack("<I", int(sys.argv[3], 16))
open(sys.argv[2], "wb").write(data)
PY
        run_bundle "$bundle" 60 --screen 160x120@1 --frames 3 --virtual-time
        expect_status "$status" 0 "tavix-player on the $class with tab size bits $value"
        grep -q "runtime error:\|ERROR: AddressSanitizer" <<<"$output" && fail "$level, $value: a sanitizer report"
        expect_line "-> applicationDidBecomeActive()" "$level, $value"
    done
    rm -rf "$bundle"
done
echo "PASS"
