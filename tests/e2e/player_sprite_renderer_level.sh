#!/usr/bin/env bash
# tavix-player on a Data folder whose first level holds a game object with a sprite renderer (its sprite, the
# sprite's texture and a tint), built by tavix-data, beside the built-in resource file that holds the default
# sprite shader and material the renderer names: the level loads and runs three frames with no error line, and
# the start-up finds the default sprite material in the built-in file. Without that file the start-up's lookup
# names the material in one line and the player still runs.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
builtin="$4"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
cp "$builtin" "$builtin.resS" "$bundle/Data/" || fail "no built-in resource file (or its pixels) at $builtin"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
"$tool" build "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"

# The level holds the renderer as described; the built-in file holds the material the renderer names.
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
# The built-in file's dump (it carries the default font's bytes) is too long for a command-line argument.
builtinDump="$bundle/builtin-dump.json"
"$tool" dump "$bundle/Data/tavix default resources" >"$builtinDump" || fail "tavix-data could not dump the built-in file"
python3 - "$dump" "$builtinDump" <<'PY' || fail "the renderer or the default sprite material is not as described"
import json, sys
level = json.loads(sys.argv[1])["objects"]
renderers = [o["fields"] for o in level if o["class"] == "SpriteRenderer"]
assert len(renderers) == 1, renderers
renderer = renderers[0]
assert renderer["m_Materials"] == [{"file": 1, "pathID": 10754}], renderer["m_Materials"]
assert renderer["m_Color"] == {"r": 1, "g": 0.5, "b": 0.25, "a": 1}, renderer["m_Color"]
assert renderer["m_CastShadows"] is False
builtin = {o["pathID"]: o for o in json.load(open(sys.argv[2]))["objects"]}
assert builtin[10754]["class"] == "Material" and builtin[10754]["fields"]["m_Name"] == "Sprites-Default"
assert builtin[10754]["fields"]["m_Shader"] == {"file": 0, "pathID": 10753}
assert builtin[10753]["class"] == "Shader" and builtin[10753]["fields"]["m_Name"] == "Sprites-Default"
PY

run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*(render|textures|shaders)/" <<<"$output" && fail "an error line from the render code"
grep -qE "Sprites-Default|couldn't be loaded|Could not produce class|Shader Unsupported" <<<"$output" &&
    fail "an error line about the sprite renderer or its material"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
expect_clean_log

rm "$bundle/Data/tavix default resources"
run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player without the built-in file"
[ "$(grep -c "The resource Sprites-Default.mat could not be loaded from the resource file!" <<<"$output")" -eq 1 ] ||
    fail "the start-up did not look up the default sprite material once"
echo "PASS"
