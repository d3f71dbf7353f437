#!/usr/bin/env bash
# tavix-player on a Data folder whose mainData holds a sprite sheet built by tavix-data from a PNG (pixels in the
# resource file beside it, with mips) and two sprites cut from it: it loads and runs three frames with no error
# line. Then the same file with one stored sprite index moved past the vertices: the player names that sprite in
# one line and still runs.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
"$tool" build "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"
[ "$(stat -c %s "$bundle/Data/mainData.resS")" -eq 684 ] || fail "the sheet's 16x8 RGBA32 mip chain is not in the resource file"
dump="$("$tool" dump "$bundle/Data/mainData" 2>"$bundle/dump.err")" || fail "tavix-data could not dump the level"
# The dump opens the resource file beside the level, as the player does: reading the sheet's pixels logs nothing.
[ ! -s "$bundle/dump.err" ] || fail "the dump logged: $(cat "$bundle/dump.err")"
grep -qF '"m_Name": "Right"' <<<"$dump" || fail "the second sprite is not in the level"
grep -qF '"settingsRaw": 128' <<<"$dump" || fail "the sprites do not take their UVs from their transform"

output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -qE "\(Filename: [^)]*textures/" <<<"$output" && fail "an error line from the texture code"
grep -qE "^Sprite |^Texture |keeps no|couldn't be loaded" <<<"$output" && fail "an error line about the sheet or a sprite"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"

# The last sprite's indices (6: 0 1 2 2 1 3) with the fourth made 9.
python3 - "$bundle/Data/mainData" <<'PY' || fail "sprite indices not found"
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.rfind(bytes([6, 0, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0]))
if at < 0:
    sys.exit(1)
data[at + 10] = 9
open(path, "wb").write(data)
PY
output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status with a refused sprite, expected 0"
[ "$(grep -c "keeps no geometry" <<<"$output")" -eq 1 ] || fail "not one refusal line"
grep -qF "Sprite 'Right' keeps no geometry: index 9 reaches past its 4 vertices" <<<"$output" ||
    fail "no line naming the refused sprite"
echo "PASS"
