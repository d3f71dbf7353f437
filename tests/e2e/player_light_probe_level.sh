#!/usr/bin/env bash
# A level lit only by light probes (tests/fixtures/light_probe_level: a camera looking down at a white floor with the
# built-in Lit material and m_UseLightProbes, no light, black ambient, lightmap settings naming a LightProbes asset
# of four probes in one tetrahedron around the floor), built by tavix-data and played by tavix-player. The floor at
# the screen's centre must show the colour its probes' interpolated SH gives at its normal through the Lit shader's
# formula, worked out here from the description; moving the floor in the description moves the colour as the
# barycentric weights of its new position say.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The expected pixel (r g b) at the floor's centre for the floor at position x, y, z of a description.
expected_pixel() {
    python3 - "$1" "$2" "$3" "$4" <<'PY'
import json, math, sys
objects = json.load(open(sys.argv[1]))["objects"]
p = [float(v) for v in sys.argv[2:5]]
probes = next(o for o in objects if o["class"] == "LightProbes")["fields"]
positions = [[q["x"], q["y"], q["z"]] for q in probes["bakedPositions"]]
coefficients = [[c.get("sh[%d]" % k, 0.0) for k in range(27)] for c in probes["bakedCoefficients"]]
cell = probes["tetrahedra"][0]
vertices = [cell["indices[%d]" % i] for i in range(4)]
def sub(a, b): return [a[i] - b[i] for i in range(3)]
def det(a, b, c):
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]))
def volume(a, b, c, d): return det(sub(b, a), sub(c, a), sub(d, a))
corners = [positions[v] for v in vertices]
whole = volume(*corners)
weights = []
for i in range(4):
    moved = list(corners)
    moved[i] = p
    weights.append(volume(*moved) / whole)
assert min(weights) >= 0, weights
L = [sum(weights[i] * coefficients[vertices[i]][k] for i in range(4)) for k in range(27)]
# The floor faces up: n = (0, 1, 0). SH(n) per channel = a L0 - b L1 - c L6 - (e / 2) L8.
sp = math.sqrt(math.pi)
a, b, c, e = 1 / (2 * sp), math.sqrt(3) / (3 * sp), math.sqrt(5) / (16 * sp), math.sqrt(15) / (8 * sp)
rgb = []
for ch in range(3):
    value = a * L[ch] - b * L[3 + ch] - c * L[18 + ch] - e / 2 * L[24 + ch]
    rgb.append(round(255 * min(1.0, max(0.0, value))))
print(*rgb)
PY
}

# Plays the description and writes the pixel at the screen's centre to the file named.
played_pixel() {
    local desc="$1" pixel="$2" bundle
    bundle="$(level_bundle "$player" "$tool" "$desc")" || fail "tavix-data could not build $desc"
    # A home of its own: the player's program-binary cache is not shared with the players other tests run meanwhile.
    export HOME="$bundle/home"
    mkdir -p "$HOME"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/last.png" \
        >"$pixel.log"
    expect_status "$status" 0 "tavix-player"
    expect_clean_log
    expect_graphics_api
    grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"
    grep -qE "\(Filename: [^)]*(render|shaders|textures|gfx)/" <<<"$output" && fail "an error line from the render code"
    grep -q "are refused" <<<"$output" && fail "the probes were refused"
    E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" >"$pixel" <<'PY'
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
x, y = width // 2, height // 2
print(*rows[y][x * 4:x * 4 + 3])
PY
    [ $? -eq 0 ] || fail "no screenshot from $desc"
    rm -rf "$bundle"
}

close_to() {
    python3 - "$1" "$2" <<'PY'
import sys
got = [int(v) for v in sys.argv[1].split()]
want = [int(v) for v in sys.argv[2].split()]
sys.exit(0 if len(got) == 3 and max(abs(g - w) for g, w in zip(got, want)) <= 4 else 1)
PY
}

# The floor where the description has it, then moved half a unit along x.
cp "$description" "$work/centred.json"
python3 - "$description" "$work/moved.json" <<'PY' || fail "cannot move the floor"
import json, sys
document = json.load(open(sys.argv[1]))
for o in document["objects"]:
    if o.get("id") == "floorT":
        o["fields"]["m_LocalPosition"] = {"x": 0.5, "y": 0, "z": 0}
json.dump(document, open(sys.argv[2], "w"))
PY
previous=""
for run in "centred 0 0 0" "moved 0.5 0 0"; do
    set -- $run
    want="$(expected_pixel "$work/$1.json" "$2" "$3" "$4")" || fail "no expected colour for $1"
    played_pixel "$work/$1.json" "$work/$1.pixel"
    got="$(cat "$work/$1.pixel")"
    echo "$1 floor: $got, expected $want"
    close_to "$got" "$want" || fail "the $1 floor is $got, its probes give $want"
    [ -n "$previous" ] && [ "$previous" = "$got" ] && fail "moving the floor did not change its colour ($got)"
    previous="$got"
done
echo "PASS"
