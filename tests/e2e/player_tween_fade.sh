#!/usr/bin/env bash
# The camera fade inside the player: in a level described by hand (tests/fixtures/tween_fade) a camera with a GUI
# layer clears to a known colour, and E2E.TweenFadeProbe creates the fade overlay and fades it linearly to the alpha
# of its fields over their duration, logging the overlay's colour after each frame's updates. The player runs twice,
# stopped at two frame counts. Every logged alpha is recomputed here: the frame that begins the tween shows the
# start alpha 0, each later frame the time its earlier frames added up over the duration. Each screenshot
# is the clear colour under the overlay's black texture at its last alpha, through the GUI texture's colour formula
# (2 x tint x texel, the tint packed to bytes) and the source-alpha blend. A second probe tweens the colour of a
# renderer of three materials and of its child's renderer: every logged material colour is recomputed from its own
# start, and the run of 10 frames outlasts the tween, so its last frames show the end colour exactly.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

for frames in 6 10; do
    run_bundle "$bundle" 120 --screen 96x64@1 --frames "$frames" --virtual-time --frame-clock 0.05 \
        --screenshot "$bundle/frame$frames.png"
    expect_status "$status" 0 "tavix-player"
    expect_clean_log
    expect_graphics_api
    grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"

    E2E_DIR="$(dirname "$0")" python3 - "$output" "${TAVIX_E2E_MAIN_DATA:-$(dirname "$0")/../fixtures/tween_fade/mainData.json}" \
        "$bundle/frame$frames.png" "$frames" <<'PY' || fail "the fade after $frames frames is not what the formula gives"
import json, os, re, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

log, description, shot, frame_count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]

probe = objects["probe"]["fields"]
target, duration = f32(probe["m_Alpha"]), f32(probe["m_Duration"])
assert re.search(r"^TweenFade: created yes time ", log, re.M), "the overlay was not created"
number = r"(-?[0-9.E+-]+)"
frames = [tuple(float(v) for v in g) for g in re.findall(
    rf"^TweenFade: frame {number} dt {number} time {number} colour \({number}, {number}, {number}, {number}\) "
    rf"tweens {number}$", log, re.M)]
assert len(frames) == frame_count, (len(frames), frame_count)

# The tween is launched from the probe's Start and begins within the first frames: up to then the created alpha 0.
bad, running, elapsed = [], False, 0.0
for frame, dt, time, r, g, b, a, tweens in frames:
    if (r, g, b) != (0.5, 0.5, 0.5):
        bad.append((frame, "grey changed", (r, g, b)))
    if not running:
        if a != 0:
            bad.append((frame, "alpha before the tween began", a))
        # The frame that begins the tween steps at progress 0, shows alpha 0 and adds its own delta.
        running = tweens == 1
        if running:
            elapsed = f32(elapsed + dt)
        continue
    # A step applies the time its earlier frames added up, then adds its own.
    expected = f32(target * f32(elapsed / duration))
    elapsed = f32(elapsed + dt)
    if abs(a - expected) > 1e-5 or tweens != 1:
        bad.append((frame, a, expected, tweens))
assert running and frames[0][0] == 1 and frames[-1][0] == frame_count, frames
assert not bad, bad
last_alpha = frames[-1][6]
assert 0 < last_alpha < 0.5, ("pick frame counts where the blend shows the alpha", last_alpha)

# Black texel x the tint: the colour is black; the alpha 2 x the tint's alpha byte, clamped.
shown = min(1.0, 2 * round(255 * last_alpha) / 255)
clear = [round(255 * objects["camC"]["fields"]["m_BackGroundColor"][c]) for c in "rgb"]
want = [round(c * (1 - shown)) for c in clear]
width, height, rows = load(shot)
points = [(1, 1), (width - 2, 1), (1, height - 2), (width - 2, height - 2), (width // 3, height * 2 // 3)]
wrong = []
for x, y in points:
    got = list(rows[y][x * 4:x * 4 + 3])
    if max(abs(p - q) for p, q in zip(got, want)) > 2:
        wrong.append(((x, y), got, want))
assert not wrong, (last_alpha, wrong)

# The tiles: a renderer of three materials and its child's of one, launched from Start in the same first frame;
# each material runs linearly from its own start colour to the probe's, and the step that reaches the duration
# writes the end colour exactly.
tiles = objects["tilesProbe"]["fields"]
end = [f32(tiles["m_Color"][c]) for c in "rgba"]
tile_duration = f32(tiles["m_Duration"])
def start_of(material):
    return [f32(objects[material.lstrip("@")]["fields"]["m_SavedProperties"]["m_Colors"][0]["second"][c]) for c in "rgba"]
starts = [start_of(m) for m in objects["tilesR"]["fields"]["m_Materials"] + objects["tileChildR"]["fields"]["m_Materials"]]
colour = r"\(" + r", ".join([number] * 4) + r"\)"
tile_lines = re.findall(rf"^TweenTiles: frame {number} tiles {colour} {colour} {colour} child {colour}$", log, re.M)
assert len(tile_lines) == frame_count, (len(tile_lines), frame_count)
wrong, elapsed, done = [], 0.0, False
for (line, fade_line) in zip(tile_lines, frames):
    values = [f32(float(v)) for v in line]
    frame, got = values[0], [values[1 + 4 * i:5 + 4 * i] for i in range(4)]
    progress = f32(elapsed / tile_duration)
    if progress >= 1:
        done = True
        want = [end] * 4
    else:
        want = [[f32(s + f32(f32(e - s) * progress)) for s, e in zip(start, end)] for start in starts]
    elapsed = f32(elapsed + fade_line[1])
    for i, (g, w) in enumerate(zip(got, want)):
        exact = done and g != w
        if exact or any(abs(p - q) > 1e-5 for p, q in zip(g, w)):
            wrong.append((frame, i, g, w))
assert not wrong, wrong
assert done or frame_count < 10, "the tiles' tween did not finish in the longer run"
print("tiles finished" if done else "tiles running", "after", frame_count, "frames")
PY
done
echo "PASS"
