#!/usr/bin/env bash
# tavix-player on a Data folder whose first level holds readable 4x4 RGBA32 and RGB565 textures and whose shared
# assets hold non-readable ones, all built by tavix-data with their pixels in resource files: the level loads, its
# textures go to the device and it runs three frames with no error line. Then the same files with the level's RGBA32
# texture claiming a wrong image size: the player names that texture in one line and still runs.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
descriptions="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
for file in mainData sharedassets0.assets; do
    "$tool" build "$descriptions/$file.json" "$bundle/Data/$file" || fail "tavix-data could not build $file"
    [ -s "$bundle/Data/$file.resS" ] || fail "no resource file beside $file"
done
dump="$("$tool" dump "$bundle/Data/sharedassets0.assets")" || fail "tavix-data could not dump the shared assets"
grep -qF '"m_Name": "SkyDeviceOnly"' <<<"$dump" || fail "the shared RGB565 texture is not in the file"

run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*textures/" <<<"$output" && fail "an error line from the texture code"
grep -qE "^Texture |No Texture memory|TextureFormat is invalid" <<<"$output" && fail "an error line about a texture"
grep -qE "could not be read|Could not produce class" <<<"$output" && fail "a file or object of the level was not read"
expect_line "-> applicationDidBecomeActive()" "the player"
expect_clean_log

# The level's RGBA32 texture ("Crate", then width 4, height 4, image size 64, format 4) claiming 60 bytes.
python3 - "$bundle/Data/mainData" <<'PY' || fail "the stored texture was not found"
import struct
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.find(b"Crate\0\0\0" + struct.pack("<4i", 4, 4, 64, 4))
if at < 0:
    sys.exit(1)
data[at + 16:at + 20] = struct.pack("<i", 60)
open(path, "wb").write(data)
PY
run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player with a refused texture"
[ "$(grep -c "keeps no pixels" <<<"$output")" -eq 1 ] || fail "not one refusal line"
expect_line "Texture 'Crate' keeps no pixels: image size does not match width, height and format" "the refused texture"
echo "PASS"
