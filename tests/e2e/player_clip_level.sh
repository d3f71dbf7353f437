#!/usr/bin/env bash
# tavix-player on a Data folder whose first scene holds two animation clips built by tavix-data, one of them stored
# compressed: the level loads and runs three frames with no error line. Then the same file with one key time made
# NaN: the player drops that curve with one line naming the clip and the curve's path, and still runs.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
"$tool" build "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the clips are not in the level as described"
import json, sys
objects = {o["pathID"]: o for o in json.loads(sys.argv[1])["objects"]}
walk, sway = objects[61], objects[62]
assert walk["class"] == "AnimationClip" and walk["fields"]["m_Name"] == "Walk", walk
assert len(walk["fields"]["m_Events"]) == 1 and walk["fields"]["m_FloatCurves"][0]["attribute"] == "speed"
assert sway["fields"]["m_Compressed"] is True and sway["fields"]["m_RotationCurves"] == [], sway
assert sway["fields"]["m_CompressedRotationCurves"][0]["m_Path"] == "Body", sway
PY

output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -qE "\(Filename: [^)]*(animation|serialize|object)/" <<<"$output" && fail "an error line from the clip's code"
grep -qE "Could not produce class|AnimationClip|corrupted|Mismatched serialization" <<<"$output" && fail "a line about a clip"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"

# The second scale key's time of "Sway" (0.625, stored once in the file) made NaN.
python3 - "$bundle/Data/mainData" <<'PY' || fail "key time not found"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
key = struct.pack("<f", 0.625)
at = data.find(key)
if at < 0 or data.find(key, at + 1) >= 0:
    sys.exit(1)
data[at:at + 4] = struct.pack("<I", 0x7FC00000)
open(path, "wb").write(data)
PY
output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status with a dropped curve, expected 0"
[ "$(grep -c "drops its curve" <<<"$output")" -eq 1 ] || fail "not one line about the dropped curve"
grep -qF "The AnimationClip 'Sway' drops its curve 'Body/Tail' of m_ScaleCurves: key 1: time is not finite." \
    <<<"$output" || fail "no line naming the clip and the curve"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active with a dropped curve"
echo "PASS"
