#!/usr/bin/env bash
# tavix-player on a Data folder whose first scene holds a line renderer (stored under the old world-space field
# name) and an autodestructing trail renderer built by tavix-data: the tool's dump shows their fields, and the scene
# loads and runs five frames, the trail updating every frame, with no error line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
build_level "$tool" "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the line and trail are not in the level as described"
import json, sys
objects = {o["pathID"]: o for o in json.loads(sys.argv[1])["objects"]}
line = objects[42]
assert line["class"] == "LineRenderer", line
fields = line["fields"]
assert fields["m_UseWorldSpace"] is True, fields
assert [p["x"] for p in fields["m_Positions"]] == [-2, 0, 2], fields
assert fields["m_Parameters"]["endWidth"] == 0.25 and fields["m_Parameters"]["m_EndColor"]["rgba"] == 4294901760
trail = objects[52]
assert trail["class"] == "TrailRenderer", trail
fields = trail["fields"]
assert fields["m_Time"] == 2 and fields["m_EndWidth"] == 0 and fields["m_Autodestruct"] is True, fields
assert fields["m_Colors"]["m_Color[4]"]["rgba"] == 16777215, fields
PY

run_bundle "$bundle" 60 --screen 160x120@1 --frames 5 --virtual-time
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -qE "\(Filename: [^)]*(render|serialize|object)/" <<<"$output" && fail "an error line from the render, object or serialization code"
grep -qiE "required hook|is not set|corrupted" <<<"$output" && fail "a line about an unset hook or a bad file"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
echo "PASS"
