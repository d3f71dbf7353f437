#!/usr/bin/env bash
# Meshes, textures, sprites, shaders, materials and text assets through the script API inside tavix-player: the
# test script component E2E.RenderApiProbe builds a quad mesh and feeds it bad arrays, makes, fills, applies and
# decodes textures, reads a trimmed and a tightly packed stored sprite, finds the stored shader, makes a material
# of it, refuses a second constructor call on another and reads a stored text asset that holds a zero byte.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 2 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

# The quad mesh refuses a normals array one short, 7 indices and sub-mesh 5, and keeps its quad.
grep -qF "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." \
    <<<"$output" || fail "no out-of-bounds message naming normals"
grep -qF "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3." <<<"$output" ||
    fail "no multiple-of-3 message"
grep -qF "Failed setting triangles. Submesh index is out of bounds." <<<"$output" || fail "no sub-mesh index message"
expect_line "Render: mesh bounds centre (1.0, 2.0, 0.0) extents (1.0, 2.0, 0.0)" "the quad's bounds"

grep -qF "Texture has out of range width / height" <<<"$output" || fail "no range message for width 10001"
expect_line "Render: texture 10001 wide raised TavixEngine.TavixException (Failed to create texture because of invalid parameters.)" \
    "the refused texture"
grep -qF "Array size must be at least width*height" <<<"$output" || fail "no message for too few colours"
# (1.2, -0.5, 0, 1) is stored as bytes 255, 0, 0, 255; the short array changed nothing.
expect_line "Render: texture 2 x 2 texel (0, 0) (1, 0, 0, 1)" "the clamped texel"
expect_line "Render: LoadImage of garbage False, now 8 x 8" "undecodable bytes reported as a failure"
expect_line "Render: after Apply(false, true) SetPixels raised TavixEngine.TavixException (Texture '' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.)" \
    "the texture closed to scripts"

# 100 x 50 trimmed to 90 x 40 at (4, 6); border 10 on every side.
expect_line "Render: sprite padding (4, 6, 6, 4) min size (20.0, 20.0) texture rect width 90 pixels per unit 50" \
    "the trimmed sprite"
expect_line "Render: tight sprite texture rect raised TavixEngine.TavixException (Sprite is not rectangle-packed. TextureRect is invalid.)" \
    "the tightly packed sprite"

expect_line "Render: PropertyToID same True, null -1" "the property IDs"
expect_line "Render: material Tests/Probe Unlit main colour (0.25, 0.5, 0.75, 1), absent colour (0, 0, 0, 0), has _MainTex True" \
    "the material of the stored shader"
expect_line "Render: notes [before]" "the text up to its zero byte"
# m_Material is the one material before; the second constructor call on the new one makes none.
expect_line "Render: materials 1, made 2, constructed again raised System.InvalidOperationException (This TavixEngine.Material was already constructed: a script object gets its engine object once.), then 2" \
    "the second constructor call"
expect_line "Render: materials after DestroyImmediate 1, alive False" "the count after the destruction"
echo "PASS"
