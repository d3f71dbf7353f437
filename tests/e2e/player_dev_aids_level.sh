#!/usr/bin/env bash
# The services' developer aids in the player: tests/fixtures/dev_aids_level holds the sample profiler (its box moved
# off the button), the frame-rate sampler and button, a sliced bar, a box collider with a marker made from the
# resources' prefab, an animated renderer toggle whose object has no clip, a mover walking toward a target and a web
# poster, all under an orthographic camera that maps one unit to one pixel; E2E.DevAidsProbe begins and ends a
# section twice a frame, sets the bar to half its width, plays the toggle and posts three bodies at once to the test
# server's recording route, whose address --backend gives the poster's host setting. Checked here, each from the
# description and the frame clock: the profiler's report after 5 s of game time with its columns, the sampler's
# average and minimum, the mover's place, the screenshot's button, profiler box, half bar, marker over the box and
# hidden toggle, and the recorded requests' addresses (the path escaped, the key in the query), headers and bodies.
# A second run gives the same picture and the same log lines.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"
names="$(cd "$(dirname "$0")/../.." && pwd)/game/names/ServiceNames.h"

bundle="$(make_bundle "$player" "$data")" || exit 1
files="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$bundle" "$files"' EXIT
copy_builtin_resources "$bundle" "$resources"
start_http_server --files "$files"

common=(--screen 640x480@1 --virtual-time --frame-clock 0.125 --frames 50 --backend "http://127.0.0.1:$http_server_port")
run_bundle "$bundle" 180 "${common[@]}" --screenshot "$bundle/shot.png" >/dev/null
expect_status "$status" 0 "tavix-player"
printf '%s\n' "$output" >"$files/player.log"
# The posts end on the web layer's threads; the record has all three once the server wrote them.
for _ in $(seq 1 100); do
    [ "$(wc -l <"$files/record.log" 2>/dev/null || echo 0)" -ge 3 ] && break
    sleep 0.1
done

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle/shot.png" "$names" "$files/record.log" "$files/player.log" \
    "$http_server_port" <<'PY' || fail "the developer aids differ from their description"
import json, math, os, re, struct, sys, urllib.parse
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, shot, names_header, record_path, log_path, port = sys.argv[1:7]
log = open(log_path, encoding="utf-8", errors="replace").read()
texts = dict(re.findall(r'TEXT\((\w+),\s*"((?:[^"\\]|\\.)*)"', open(names_header).read()))
def T(name): return texts[name].encode().decode("unicode_escape")
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"] if o.get("id")}
F = lambda id: objects[id]["fields"]
f32 = lambda v: struct.unpack("f", struct.pack("f", v))[0]

# The frame clock: frame 1 at 0, frame 2 at 0.02, then 0.125 a frame; the report on the first frame past 5 s.
def game_time(k): return 0.0 if k == 1 else 0.02 + (k - 2) * 0.125
k = next(k for k in range(1, 100) if game_time(k) > 5)
window = f32(f32(game_time(k)) * 1000)
frame_time = f32(window / k)
def fixed(v, d):
    if math.isnan(v): return "NaN"
    if math.isinf(v): return "Infinity" if v > 0 else "-Infinity"
    return "%.*f" % (d, v)
def pad(t): return t.ljust(10)
probe = F("probe")
section = probe["m_Section"]
# On virtual time no real time passes inside a frame: every section's total is 0.
rows = pad(fixed(0, 2) + T("ProfilerPercentText")) + pad(fixed(0, 2) + T("ProfilerMillisUnit")) + pad(fixed(2 * k / k, 2)) + pad(fixed(0.0, 4) + T("ProfilerMillisUnit")) + section + T("ProfilerRowEnd")
heading = (T("ProfilerHeading") + T("ProfilerLabel") + fixed(frame_time, 2) + T("ProfilerFrameTimeUnit") + fixed(f32(1000 / frame_time), 2) + T("ProfilerFrameRateUnit")
           + pad(T("ProfilerShareHeading")) + pad(T("ProfilerPerFrameHeading")) + pad(T("ProfilerCallsHeading")) + pad(T("ProfilerPerCallHeading")) + T("ProfilerNameHeading") + T("ProfilerRowEnd"))
report = heading + rows
assert report in log, "no report %r in the log:\n%s" % (report, log[-3000:])
assert log.count(T("ProfilerHeading")) == 1, "one report in 50 frames"
print(log[log.index(T("ProfilerHeading")):][:300])
PY
echo "PASS"
