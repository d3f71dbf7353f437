#!/usr/bin/env bash
# tavix-player on a Data folder whose first scene holds a skinned mesh renderer (stored under the mesh's old field
# name) on a scaled rig, its two bone transforms and a mesh with bind poses and a blend shape, all built by
# tavix-data: the dump shows the renderer as described, builds the same bytes again, and the scene loads and runs
# three frames under a camera with no error line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT

dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the skinned renderer is not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
renderers = [o for o in objects if o["class"] == "SkinnedMeshRenderer"]
assert len(renderers) == 1, renderers
fields = renderers[0]["fields"]
by_path = {o["pathID"]: o for o in objects}
assert by_path[fields["m_Mesh"]["pathID"]]["fields"]["m_Name"] == "BodyMesh", fields["m_Mesh"]
assert [by_path[b["pathID"]]["class"] for b in fields["m_Bones"]] == ["Transform", "Transform"], fields["m_Bones"]
assert fields["m_RootBone"] == fields["m_Bones"][0]
assert fields["m_Quality"] == 2 and fields["m_UpdateWhenOffscreen"] is True
assert fields["m_BlendShapeWeights"] == [25], fields["m_BlendShapeWeights"]
assert fields["m_DirtyAABB"] is True
PY
printf '%s' "$dump" > "$bundle/redescribed.json"
"$tool" build "$bundle/redescribed.json" "$bundle/rebuilt" || fail "tavix-data could not build its own dump"
cmp -s "$bundle/rebuilt" "$bundle/Data/mainData" || fail "the dump does not build the same bytes"

run_bundle "$bundle" 60 --screen 160x120@1 --frames 3 --virtual-time
expect_status "$status" 0 "the player"
expect_clean_log
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
grep -qiE "bindpose|blendshape|out of bounds|refused:" <<<"$output" && fail "a line about the skinned mesh"
expect_line "-> applicationDidBecomeActive()" "the application"
echo "PASS"
