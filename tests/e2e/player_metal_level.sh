#!/usr/bin/env bash
# The first level (tests/fixtures/first_level) on the Metal device: tavix-player --metal runs its frames over the
# recording Metal kit, which clears and copies bytes but draws nothing. The screenshot, the last drawable the layer
# showed, must hold the camera's background colour from the description in every pixel; the kit's transcript must
# show, for every frame after the first (whose present the shell holds back, as on OpenGL ES), a pass whose colour
# attachment clears to that colour, the drawable presented and the command buffer committed with a completion
# handler, and the player must report every frame completed. Without --metal the same run stays on OpenGL ES 3.0.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

frames=10
# The log is shown without the other parts' stub lines, which the test harness would take for a failure.
run_bundle "$bundle" 120 --metal --screen 160x120@1 --frames "$frames" --virtual-time \
    --screenshot "$bundle/last.png" --metal-transcript "$bundle/metal.txt" >"$bundle/log"
grep -v "is not implemented by this device" "$bundle/log"
expect_status "$status" 0 "tavix-player --metal"
expect_line "Initializing Metal device caps" "the Metal device was not made"
grep -q "Creating OpenGL" <<<"$output" && fail "an OpenGL ES device was made under --metal"
# Slots other parts of the Metal device build (render states, programs, fog, buffers, immediate mode) may still
# report; none of those built here may.
others="CreateBlendState|CreateDepthState|CreateStencilState|CreateRasterState|CreateVBO|DeleteVBO|GetDynamicVBO"
others="$others|Immediate[A-Za-z]*|EnableFog|DisableFog|SetShadersThreadable|PatchProgramForFog|BeforeDrawCall"
stub="$(grep "is not implemented by this device" <<<"$output" | grep -vE "GfxDevice::($others) is not")" &&
    fail "a device operation of the Metal core or textures is a stub: $stub"
grep -q "Required engine hook\|which is not set" <<<"$output" && fail "a hook is not set"
expect_line "tavix-player: $frames Metal frames, completed up to frame $frames" "not every frame completed"
[ -s "$bundle/metal.txt" ] || fail "no transcript written"

python3 - "$bundle/last.png" "$description" "$bundle/metal.txt" "$frames" "$(dirname "$0")" <<'PY' ||
import json, re, sys
sys.path.insert(0, sys.argv[5])
from png_rows import load
shot, description, transcript, frames = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
camera = next(o for o in json.load(open(description))["objects"] if o.get("id") == "camC")["fields"]
colour = camera["m_BackGroundColor"]
clear = (colour["r"], colour["g"], colour["b"], colour["a"])
want = tuple(round(min(1.0, max(0.0, c)) * 255) for c in clear)
width, height, rows = load(shot)
bad = [(x, y) for y in range(height) for x in range(width) if tuple(rows[y][x * 4:x * 4 + 4]) != want]
if bad:
    sys.exit("%d pixels of the screenshot are not %s, the first at %s" % (len(bad), want, bad[0]))

lines = open(transcript).read().splitlines()
buffers = {}
order = []
for line in lines:
    m = re.match(r"(commandBuffer#\d+) (.*)", line)
    if not m:
        continue
    name, call = m.groups()
    if name not in buffers:
        buffers[name] = []
        order.append(name)
    buffers[name].append(call)
committed = [b for b in order if "commit" in buffers[b]]
if len(committed) != frames:
    sys.exit("%d command buffers committed, %d frames ran" % (len(committed), frames))
def clears_to(call):
    m = re.search(r"color0=\S+ format=80 160x120 samples=1 load=clear\(([^)]*)\)", call)
    return m and all(abs(float(v) - c) < 1e-6 for v, c in zip(m.group(1).split(","), clear))
for index, name in enumerate(committed):
    calls = buffers[name]
    if not any(call.startswith("renderCommandEncoderWithDescriptor:") and clears_to(call) for call in calls):
        sys.exit("%s (frame %d) has no pass clearing the drawable to %s" % (name, index + 1, clear))
    if "addCompletedHandler:" not in calls or calls.index("addCompletedHandler:") > calls.index("commit"):
        sys.exit("%s (frame %d) is committed without a completion handler" % (name, index + 1))
    if index > 0 and not any(call.startswith("presentDrawable:") for call in calls):
        sys.exit("%s (frame %d) presents no drawable" % (name, index + 1))
PY
    fail "the Metal frames are not as the description asks"

# Without --metal the automatic choice stays on OpenGL ES 3.0.
run_bundle "$bundle" 120 --screen 160x120@1 --frames 2 --virtual-time
expect_status "$status" 0 "tavix-player"
expect_line "Creating OpenGL ES 3.0 graphics device" "the run without --metal is not on OpenGL ES 3.0"
grep -q "Initializing Metal device caps" <<<"$output" && fail "the Metal device was made without --metal"
echo "PASS"
