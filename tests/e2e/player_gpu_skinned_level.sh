#!/usr/bin/env bash
# A skinned sheet drawn by the device's skinning. The level is the skinned cloth level's (its rig's root at
# (0.25, 0.5, 0) skins a 2 x 1 sheet of two rows to y = 1 .. 2 and x = -0.75 .. 1.25) without its cloth, and with the
# player setting gpuSkinning: on OpenGL ES 3.0 the sheet is skinned by the device, on 2.0 on the CPU. An orthographic
# camera of size 4 on a 160 x 120 screen looks along +z over a blue background at the red sheet.
set -uo pipefail
player="$1"
tool="$2"
cloth_description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work" "${bundle:-}"' EXIT
python3 - "$cloth_description" "$work/level.json" <<'PY' || fail "the level could not be derived"
import json, sys
level = json.load(open(sys.argv[1]))
objects = []
for o in level["objects"]:
    if o["class"] == "SkinnedCloth":
        continue
    if o["class"] == "PlayerSettings":
        o.setdefault("fields", {})["gpuSkinning"] = True
    if o["class"] == "GameObject":
        o["fields"]["m_Component"] = [c for c in o["fields"]["m_Component"] if c.get("component") != "@bodyCloth"]
    objects.append(o)
level["objects"] = objects
json.dump(level, open(sys.argv[2], "w"))
PY
bundle="$(level_bundle "$player" "$tool" "$work/level.json" "$resources")" || exit 1

run_bundle "$bundle" 120 --screen 160x120@1 --frames 4 --virtual-time --frame-stats --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
expect_graphics_api
if [ "${TAVIX_E2E_API:-es3}" = es3 ]; then where=GPU; else where=CPU; fi
printf '%s\n' "$output" >"$bundle/run.log"
python3 - "$where" "$bundle/run.log" <<'PY' || fail "the sheet was not skinned where expected"
import re, sys
where = sys.argv[1]
stats = [tuple(map(int, m.groups())) for m in
         (re.match(r"frame-stats: frame \d+ .* skinned on the CPU (\d+) on the GPU (\d+)$", l) for l in open(sys.argv[2])) if m]
if not stats:
    sys.exit("no frame statistics")
# No frame skins on the device without it. With it, the first frame draws the sheet before any main skinning pass
# has skinned it, so its draw skins it at once, on the CPU (the immediate skinning asks for no device skinning);
# every later frame skins its one mesh on the device and queues no CPU job.
if where == "GPU":
    ok = len(stats) >= 2 and stats[0] == (1, 0) and all(s == (0, 1) for s in stats[1:])
else:
    ok = all(gpu == 0 for _, gpu in stats)
if not ok:
    sys.exit("skinned (CPU, GPU) per frame %s, skinned on the %s expected" % (stats, where))
PY
# 15 pixels per unit with the camera's orthographic size 4 on 120 rows; world (0, 0) is pixel (80, 60).
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame does not show the skinned sheet"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import check_world_pixels
red, blue = (255, 0, 0), (0, 0, 255)
root_x, root_y = 0.25, 0.5
top, bottom, left, right = root_y + 1.5, root_y + 0.5, root_x - 1.0, root_x + 1.0
cases = []
for x in (left + 0.2, root_x, right - 0.2):
    cases += [((x, top - 0.2), red), ((x, bottom + 0.2), red), ((x, top + 0.2), blue), ((x, bottom - 0.2), blue)]
for y in (bottom + 0.2, top - 0.2):
    cases += [((left - 0.2, y), blue), ((right + 0.2, y), blue)]
check_world_pixels(sys.argv[1], cases)
PY
echo "PASS"
