#!/usr/bin/env bash
# Objects destroyed from inside the camera sequence (tests/fixtures/camera_lifetimes, built by tavix-data, played
# by tavix-player with the e2e test scripts): the main camera's script destroys the lamp's light in "OnPreRender"
# and the spare camera in "OnPostRender", a renderer's script its own renderer in "OnWillRenderObject", and the
# doomed camera's script its own camera in "OnPreCull", all in the first frame. Run under the asan preset, a read
# of any of them would end the player with a report; here the player must run on, say they are gone, and draw the
# last frame without them: the main camera's clear colour everywhere but the lit quad, lit by the ambient light
# alone.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
# A home of its own: the player's program-binary cache is not shared with the players other tests run meanwhile.
export HOME="$bundle/home"
mkdir -p "$HOME"
cp "$(dirname "$description")/"*.png "$bundle/" 2>/dev/null
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 240 --screen 160x120@1 --frames 5 --virtual-time --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"
grep -qE "\(Filename: [^)]*(render|shaders|textures)/" <<<"$output" && fail "an error line from the render code"
for line in "destroyed its own renderer in OnWillRenderObject" "destroyed the lamp's light in OnPreRender" \
            "destroyed the spare camera in OnPostRender" "destroyed its own camera in OnPreCull"; do
    count="$(grep -cxF "CameraLifetimeProbe: $line" <<<"$output")"
    [ "$count" = 1 ] || fail "'$line' logged $count times"
done
expect_line "CameraLifetimeProbe: gone: light yes, spare camera yes, doomed camera yes, renderer yes" "the next frame"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$description" <<'PY' || fail "the last frame does not draw without them"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
def fields(name): return objects[name]["fields"]
camera, eye = fields("MaincameraC"), fields("MaincameraT")["m_LocalPosition"]
units_to_px = height / (2.0 * camera["orthographic size"])
background = tuple(round(camera["m_BackGroundColor"][k] * 255) for k in "rgb")
# The lit quad without its lamp: albedo x ambient (the spherical-harmonics term of the base pass).
albedo = fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"]
ambient = fields("render")["m_AmbientLight"]
slab_colour = tuple(round(albedo[k] * ambient[k] * 255) for k in "rgb")
slab = fields("SlabT")
def screen(t):
    p, s = t["m_LocalPosition"], t["m_LocalScale"]
    return (width / 2 + (p["x"] - s["x"] / 2 - eye["x"]) * units_to_px, height / 2 - (p["y"] + s["y"] / 2 - eye["y"]) * units_to_px,
            width / 2 + (p["x"] + s["x"] / 2 - eye["x"]) * units_to_px, height / 2 - (p["y"] - s["y"] / 2 - eye["y"]) * units_to_px)
rect = screen(slab)
bad, checked = [], 0
for y in range(height):
    for x in range(width):
        cx, cy = x + 0.5, y + 0.5
        if any(abs(cx - e) < 1.5 for e in (rect[0], rect[2])) or any(abs(cy - e) < 1.5 for e in (rect[1], rect[3])):
            continue
        inside = rect[0] < cx < rect[2] and rect[1] < cy < rect[3]
        want = slab_colour if inside else background
        got = tuple(rows[y][x * 4:x * 4 + 3])
        checked += 1
        if max(abs(g - w) for g, w in zip(got, want)) > 2:
            bad.append(((x, y), got, want))
if bad:
    print(f"{len(bad)} of {checked} pixels wrong, first:", bad[:10])
    sys.exit(1)
PY
echo "PASS"
