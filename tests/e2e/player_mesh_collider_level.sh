#!/usr/bin/env bash
# Mesh colliders in tavix-player. The level (tests/fixtures/mesh_collider_level) has gravity -10 and a fixed step of
# 0.02 s; its floor is a static MeshCollider at (1, 0, 0) of the two-triangle quad FloorQuad, which tavix-data builds
# from its description; a unit Box with a body falls onto it from y = 3, and Octa, a body whose convex MeshCollider is
# the octahedron |x| + |y| + |z| <= 0.6, falls from y = 1.5 turned so that one face looks down. Both meshes ask to be
# cooked while loading (m_MeshUsageFlags). E2E.ContactProbe logs both heights every fixed step; E2E.MeshRayProbe
# casts down from (3.5, 10, -1.5) in Start and logs the triangle it hit and the hit's (u, v).
set -uo pipefail
player="$1"
data="$2"
description="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 120 --virtual-time --frames 150
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "\(Filename: [^)]*physics/" <<<"$output" && fail "a line from the physics code or its kit"

heights="$(grep -E "^Contact: (Box|Octa) fixed " <<<"$output")"
[ "$(grep -c "^Contact: Box" <<<"$heights")" -ge 100 ] || fail "fewer than 100 fixed steps of Box were logged"
python3 - "$heights" <<'PYTHON' || fail "a body does not rest where its shape says"
import math, struct, sys
last = {}
for line in sys.argv[1].splitlines():
    words = line.split()
    last[words[1]] = struct.unpack("<f", struct.pack("<I", int(words[4])))[0]
# The box rests at half its height; the octahedron on a face, whose distance from the centre is r / sqrt 3.
expected = {"Box": 0.5, "Octa": 0.6 / math.sqrt(3.0)}
for name, height in expected.items():
    if name not in last or abs(last[name] - height) > 0.01:
        sys.exit(f"{name}: last height {last.get(name)}, expected {height}")
PYTHON

hit="$(grep "^MeshRay: " <<<"$output")"
python3 - "$hit" "$description" <<'PYTHON' || fail "the ray down onto the floor reports another triangle or place: $hit"
import json, struct, sys
words = sys.argv[1].split()
# MeshRay: hit NAME face F u BITS v BITS distance BITS
if len(words) != 11 or words[2] != "Floor":
    sys.exit("expected a hit on Floor")
f = lambda w: struct.unpack("<f", struct.pack("<I", int(w)))[0]
level = json.load(open(sys.argv[2]))["objects"]
quad = next(o for o in level if o.get("id") == "quad")["geometry"]
floor = next(o for o in level if o.get("id") == "floorT")["fields"]["m_LocalPosition"]
origin = (3.5, 10.0, -1.5)
# The hit point in the floor's frame, on its plane y = 0.
px, pz = origin[0] - floor["x"], origin[2] - floor["z"]
points, triangles = quad["vertices"], quad["triangles"]
for face in range(len(triangles) // 3):
    p0, p1, p2 = (points[triangles[3 * face + k]] for k in range(3))
    # p = p0 + u (p1 - p0) + v (p2 - p0) in x and z.
    a, b = p1[0] - p0[0], p2[0] - p0[0]
    c, d = p1[2] - p0[2], p2[2] - p0[2]
    det = a * d - b * c
    u = ((px - p0[0]) * d - b * (pz - p0[2])) / det
    v = (a * (pz - p0[2]) - c * (px - p0[0])) / det
    if u >= 0 and v >= 0 and u + v <= 1:
        break
else:
    sys.exit("the probe's point lies on no triangle")
if int(words[4]) != face:
    sys.exit(f"face {words[4]}, expected {face}")
if abs(f(words[6]) - u) > 1e-4 or abs(f(words[8]) - v) > 1e-4:
    sys.exit(f"(u, v) ({f(words[6])}, {f(words[8])}), expected ({u}, {v})")
if abs(f(words[10]) - origin[1]) > 1e-4:
    sys.exit(f"distance {f(words[10])}, expected {origin[1]}")
PYTHON
echo "PASS"
