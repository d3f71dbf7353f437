#!/usr/bin/env bash
# tavix-player on a Data folder whose first scene holds two animation clips built by tavix-data, one of them stored
# compressed: the level loads and runs three frames with no error line. Then the same file with one key time made
# NaN: the player drops that curve with one line naming the clip and the curve's path, and still runs.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
source "$(dirname "$0")/lib.sh"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT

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

run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "the player"
expect_clean_log
grep -qE "\(Filename: [^)]*(animation|serialize|object)/" <<<"$output" && fail "an error line from the clip's code"
grep -qE "Could not produce class|AnimationClip|corrupted|Mismatched serialization" <<<"$output" && fail "a line about a clip"
expect_line "-> applicationDidBecomeActive()" "the level"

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
run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "the player with a dropped curve"
[ "$(grep -c "drops its curve" <<<"$output")" -eq 1 ] || fail "not one line about the dropped curve"
grep -qF "The AnimationClip 'Sway' drops its curve 'Body/Tail' of m_ScaleCurves: key 1: time is not finite." \
    <<<"$output" || fail "no line naming the clip and the curve"
expect_line "-> applicationDidBecomeActive()" "the level with a dropped curve"
echo "PASS"
