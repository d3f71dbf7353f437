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

# A sample rate of 0 is refused by the tool, naming the clip; stored as 0 or NaN (the bytes of "Walk"'s 37.5, stored
# once, edited) the player reads it as 60 with one line naming the clip and the rate, and plays on.
rated="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$bundle" "$rated"' EXIT
rate_description() {
    python3 - "$description" "$2" "$1" <<'PY' || fail "cannot write the description"
import json, sys
d = json.load(open(sys.argv[1]))
next(o for o in d["objects"] if o.get("id") == "walk")["fields"]["m_SampleRate"] = float(sys.argv[3])
json.dump(d, open(sys.argv[2], "w"))
PY
}
rate_description 0 "$rated/zero.json"
refusal="$("$tool" build "$rated/zero.json" "$rated/zero.assets" 2>&1)" && fail "tavix-data accepted a sample rate of 0"
grep -qF 'AnimationClip "Walk"): m_SampleRate 0 is not a positive finite number of frames per second' \
    <<<"$refusal" || fail "the refusal does not name the clip and the rate: $refusal"
rate_description 37.5 "$rated/odd.json"
rm -rf "$bundle"
bundle="$(level_bundle "$player" "$tool" "$rated/odd.json")" || exit 1
for row in "0 0x00000000" "nan 0x7FC00000"; do
    read -r text bits <<<"$row"
    python3 - "$bundle/Data/mainData" "$bits" <<'PY' || fail "sample rate not found"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
key = struct.pack("<f", 37.5)
at = data.find(key)
if at < 0 or data.find(key, at + 1) >= 0:
    sys.exit(1)
data[at:at + 4] = struct.pack("<I", int(sys.argv[2], 16))
open(path + ".edited", "wb").write(data)
PY
    cp "$bundle/Data/mainData" "$bundle/Data/mainData.built"
    mv "$bundle/Data/mainData.edited" "$bundle/Data/mainData"
    run_bundle "$bundle" 60 --frames 3 --virtual-time
    mv "$bundle/Data/mainData.built" "$bundle/Data/mainData"
    expect_status "$status" 0 "the player with a sample rate of $text"
    [ "$(grep -c "has a sample rate of" <<<"$output")" -eq 1 ] || fail "not one line about the rate $text"
    grep -qF "The AnimationClip 'Walk' has a sample rate of $text, which is not a positive number; it is read as 60." \
        <<<"$output" || fail "no line naming the clip and the rate $text"
    expect_line "-> applicationDidBecomeActive()" "the level with a sample rate of $text"
done
echo "PASS"
