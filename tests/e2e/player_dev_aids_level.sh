#!/usr/bin/env bash
# The services' developer aids in the player: tests/fixtures/dev_aids_level holds the sample profiler (its box moved
# off the button), the frame-rate sampler and button, a sliced bar, a box collider with a marker made from the
# resources' prefab, an animated renderer toggle whose object has no clip, a mover walking toward a target, one in
# controller mode falling with nothing below it and a web poster, all under an orthographic camera that maps one
# unit to one pixel; E2E.DevAidsProbe begins and ends a section twice a frame, sets the bar to half its width, plays
# the toggle and posts three bodies at once to the test server's recording route, whose address --backend gives the
# poster's host setting. Checked here, each from the
# description and the frame clock: the profiler's report after 5 s of game time with its columns, the sampler's
# average and minimum, the movers' places, the screenshot's button, profiler box, half bar, marker over the box and
# hidden toggle, and the recorded requests' addresses (the path escaped, the key in the query), headers and bodies.
# Two more posters: one of a short timeout whose post the server's hold route keeps open, one aimed at a name under
# .invalid (the request fails); after the log frame the probe pauses the clock (time scale 0) and posts to both
# again. On virtual time the clock stands while a request is in flight, so each routine polls, hands its request
# over once it is done and ends, nothing elapsing after the pause. A third run off virtual time, where the clock runs
# on, shows the held post handed over after its timeout and still waiting, and the paused one polling on.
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

common=(--screen 640x480@1 --virtual-time --frame-clock 0.125 --frames 70 --backend "http://127.0.0.1:$http_server_port")
run_bundle "$bundle" 180 "${common[@]}" --screenshot "$bundle/shot.png" >/dev/null
expect_status "$status" 0 "tavix-player"
expect_clean_log
printf '%s\n' "$output" >"$files/player.log"
# The posts end on the web layer's threads; the record has all three once the server wrote them.
for _ in $(seq 1 100); do
    [ "$(wc -l <"$files/record.log" 2>/dev/null || echo 0)" -ge 3 ] && break
    sleep 0.1
done
for _ in $(seq 1 100); do
    [ "$(wc -l <"$files/held.log" 2>/dev/null || echo 0)" -ge 2 ] && break
    sleep 0.1
done

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle/shot.png" "$names" "$files/record.log" "$files/player.log" \
    "$http_server_port" "$files/held.log" <<'PY' || fail "the developer aids differ from their description"
import json, math, os, re, struct, sys, urllib.parse
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, shot, names_header, record_path, log_path, port, held_path = sys.argv[1:8]
log = open(log_path, encoding="utf-8", errors="replace").read()
texts = dict(re.findall(r'TEXT\((\w+),\s*"((?:[^"\\]|\\.)*)"', open(names_header).read()))
def T(name): return texts[name].encode().decode("unicode_escape")
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"] if o.get("id")}
def F(id): return objects[id]["fields"]
def f32(v): return struct.unpack("f", struct.pack("f", v))[0]
def g7(v): return "%.7g" % f32(v)
probe = F("probe")
frames = probe["m_LogFrame"]

# The frame clock: frame 1 keeps game time at 0 and frame 2 adds the nominal 0.02 s (each frame's delta 0.02),
# then every frame adds 0.125 s.
def game_time(k): return 0.0 if k == 1 else 0.02 + (k - 2) * 0.125
deltas = [0.02, 0.02] + [0.125] * (frames - 2)

# The profiler: the first report on the first frame past 5 s, its window from the component's start at 0; the
# sections run after every Update, so the report counts those of the frames before its own; on virtual time no real
# time passes inside a section, so every total is 0.
k = next(k for k in range(1, frames + 1) if game_time(k) > 5)
window = f32(f32(game_time(k)) * 1000)
frame_time = f32(window / k)
def fixed(v, d): return "NaN" if math.isnan(v) else "%.*f" % (d, v)
def pad(t): return t.ljust(10)
calls = 2 * (k - 1)
report = (T("ProfilerHeading") + T("ProfilerLabel") + fixed(frame_time, 2) + T("ProfilerFrameTimeUnit")
          + fixed(f32(1000 / frame_time), 2) + T("ProfilerFrameRateUnit")
          + pad(T("ProfilerShareHeading")) + pad(T("ProfilerPerFrameHeading")) + pad(T("ProfilerCallsHeading"))
          + pad(T("ProfilerPerCallHeading")) + T("ProfilerNameHeading") + T("ProfilerRowEnd")
          + pad(fixed(0, 2) + T("ProfilerPercentText")) + pad(fixed(0, 2) + T("ProfilerMillisUnit"))
          + pad(fixed(f32(calls / k), 2)) + pad(fixed(0.0 / calls, 4) + T("ProfilerMillisUnit"))
          + probe["m_Section"] + T("ProfilerRowEnd"))
assert report in log, "no report %r in the log:\n%s" % (report, log[-3000:])
assert log.count(T("ProfilerHeading")) == 1, "one report in %d frames" % frames

# The sampler: time left starts at 0, so the first frame samples; then one sample per half second of game time.
samples, left, rate, n = [], 0.0, 0.0, 0.0
for d in deltas:
    left = f32(left - d); rate = f32(rate + f32(1 / f32(d))); n += 1
    if left <= 0:
        samples.append(f32(rate / n)); left, rate, n = 0.5, 0.0, 0.0
average = f32(sum(samples)) / len(samples)
minimum = min([s for s in samples if s != 0] + [99999])
line = "DevAids: sampler %s %s %d" % (g7(average), g7(minimum), len(samples))
assert line in log, (line, [l for l in log.splitlines() if l.startswith("DevAids")])

# The mover: it faces its target and walks speed x delta a frame while farther than stopDistance.
mover = F("mover")
at = [F("walkerT")["m_LocalPosition"][c] for c in "xyz"]
target = [mover["target"][c] for c in "xyz"]
for d in deltas:
    gap = [t - a for t, a in zip(target, at)]
    distance = math.sqrt(sum(g * g for g in gap))
    if distance > mover["stopDistance"]:
        at = [a + g / distance * mover["speed"] * d for a, g in zip(at, gap)]
moved = next(l for l in log.splitlines() if l.startswith("DevAids: mover "))
got = [float(v) for v in moved.split()[2:5]]
assert all(abs(g - w) < 1e-3 for g, w in zip(got, at)), (got, at)
# The mover in controller mode with nothing below: never grounded, so no axis is read; each frame its velocity loses
# gravity x delta and the controller moves it by velocity x delta.
faller = F("fallerM")
at = [F("fallerT")["m_LocalPosition"][c] for c in "xyz"]
velocity = 0.0
for d in deltas:
    velocity -= faller["gravity"] * d
    at[1] += velocity * d
fell = next(l for l in log.splitlines() if l.startswith("DevAids: faller "))
got = [float(v) for v in fell.split()[2:5]]
assert all(abs(g - w) < 1e-2 for g, w in zip(got, at)), (got, at)

# The picture: one unit is one pixel around the screen's centre (y up), GUI rectangles from the top left.
w, h, rows = load(shot)
def px(x, y): return tuple(rows[y][4 * x:4 * x + 3])
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
background = tuple(round(F("camC")["m_BackGroundColor"][c] * 255) for c in "rgb")
def image_colour(name):
    _, _, r = load(os.path.join(fixture, "images", name))
    return tuple(r[0][0:3])
def world_rect(x0, y0, x1, y1):  # left, top, right, bottom in pixels (exclusive), from world corners
    return tuple(int(round(v)) for v in (w / 2 + x0, h / 2 - y1, w / 2 + x1, h / 2 - y0))
def all_pixels(rect, colour, what, margin=1):
    for y in range(rect[1] + margin, rect[3] - margin):
        for x in range(rect[0] + margin, rect[2] - margin):
            assert near(px(x, y), colour), (what, x, y, px(x, y), colour)
def ring_is_background(rect, what, gap=2):
    for x in range(rect[0], rect[2]):
        for y in (rect[1] - gap, rect[3] - 1 + gap):
            assert near(px(x, y), background), (what, "outside", x, y, px(x, y))
    for y in range(rect[1], rect[3]):
        for x in (rect[0] - gap, rect[2] - 1 + gap):
            assert near(px(x, y), background), (what, "outside", x, y, px(x, y))
# The bar: the sliced sprite from its lower left corner at half its base width, its height kept.
bar_at = F("barT")["m_LocalPosition"]
bar_w = F("barW")["baseWidth"] * probe["m_Fraction"]
bar_h = F("barS")["panelSize"]["y"]
bar = world_rect(bar_at["x"], bar_at["y"], bar_at["x"] + bar_w, bar_at["y"] + bar_h)
all_pixels(bar, image_colour("bar.png"), "bar")
ring_is_background(bar, "bar")
# The marker: the owner's place plus the box's centre, the box's size (the prefab's sprite is 2 units wide).
crate = F("crateT")["m_LocalPosition"]; box = F("crateB")
cx, cy = crate["x"] + box["m_Center"]["x"], crate["y"] + box["m_Center"]["y"]
sx, sy = box["m_Size"]["x"], box["m_Size"]["y"]
marker = world_rect(cx - sx / 2, cy - sy / 2, cx + sx / 2, cy + sy / 2)
all_pixels(marker, image_colour("marker.png"), "marker")
ring_is_background(marker, "marker")
# The toggle's object has no clip, so its animation never plays and its sprite is hidden.
flash = F("flashT")["m_LocalPosition"]
all_pixels(world_rect(flash["x"] - 8, flash["y"] - 8, flash["x"] + 8, flash["y"] + 8), background, "hidden toggle", 0)
# The button at (10, 10, 100, 30) and the profiler's box at its rectangle: drawn where they are, nothing beside them,
# and the box holds the report's text.
def gui_rect(r): return (int(r[0]), int(r[1]), int(r[0] + r[2]), int(r[1] + r[3]))
draw = F("profiler")["drawRect"]
for what, rect in (("button", gui_rect((10, 10, 100, 30))),
                   ("profiler box", gui_rect((draw["x"], draw["y"], draw["width"], draw["height"])))):
    inside = [px(x, y) for y in range(rect[1] + 2, rect[3] - 2) for x in range(rect[0] + 2, rect[2] - 2)]
    drawn = sum(not near(p, background) for p in inside)
    assert drawn > 0.9 * len(inside), (what, drawn, len(inside))
    text = sum(min(p) > 150 for p in inside)
    assert text > 50, (what, "no label", text)
    ring_is_background(rect, what, 3)

# The three posts, in any order: the address the host, the escaped path and the key in the query; the content type
# and the length header counting UTF-16 units beside the body's UTF-8 bytes.
def escape_path(path):
    parts = []
    for seg in path.split("/"):
        parts.append("".join("%%%02X" % b for b in seg.encode()) if seg in (".", "..") else urllib.parse.quote(seg, safe=""))
    return "/".join(parts)
key = F("posterP")["key"]
def utf16_units(text): return len(text.encode("utf-16-le")) // 2
expected = {
    escape_path(probe["m_Path"]): (probe["m_Body"].encode(), utf16_units(probe["m_Body"])),
    "record/large": (b"x" * probe["m_LargeBodyBytes"], probe["m_LargeBodyBytes"]),
    # The runtime's encoder writes a lone surrogate as the replacement character.
    "record/lone": (b"end" + "\ufffd".encode(), 4),
}
records = [json.loads(l) for l in open(record_path)]
assert len(records) == 3, len(records)
for r in records:
    method, target, _ = r["requestLine"].split(" ")
    assert method == "POST", r["requestLine"]
    path, _, query = target.partition("?")
    assert query == "key=" + urllib.parse.quote(key, safe=""), query
    assert urllib.parse.parse_qs(query)["key"] == [key]
    body, units = expected.pop(path.lstrip("/"))
    headers = {n.lower(): v for n, v in r["headers"]}
    assert headers["host"] == "127.0.0.1:" + port, headers
    assert headers["content-type"] == T("PostTypeHeaderValue"), headers
    assert headers[T("PostLengthHeaderName").lower()] == str(units), headers
    assert bytes.fromhex(r["bodyHex"]) == body, (path, r["bodyHex"][:80])
    assert headers["content-length"] == str(len(body)), headers
assert not expected, expected
assert "?key" not in log and key not in log, "the key reached the log"

# The two more posters' steps, each logged as it changes: "state elapsed done failed". On virtual time the clock
# stands while a request is in flight, so each answer is in by the third step (frame 3): the first two steps poll
# and add frames 1 and 2's deltas; the third finds the request done and hands it over (state 2), and the engine
# ends the routine (-1). The held post ends once the server's hold is over; the one to the name under .invalid
# fails. After the pause no game time passes: the same steps with nothing elapsed.
short, nowhere = F("posterShortP"), F("posterNowhereP")
lines = [l for l in log.splitlines() if l.startswith("DevAids: ") and re.search(r" (state|paused$)", l)]
def steps(what, failed, deltas):
    first, second = f32(deltas[0]), f32(f32(deltas[0]) + f32(deltas[1]))
    return ["DevAids: %s state %d elapsed %s done %d failed %d" % (what, s, g7(e), d, f)
            for s, e, d, f in ((1, first, 0, 0), (2, second, 1, failed), (-1, second, 1, failed))]
def interleaved(a, b): return [x for pair in zip(a, b) for x in pair]
want = (interleaved(steps("held", 0, deltas), steps("lost", 1, deltas)) + ["DevAids: paused"]
        + interleaved(steps("paused held", 0, [0, 0]), steps("paused lost", 1, [0, 0])))
assert lines == want, "\n".join(["got:"] + lines + ["wanted:"] + want)
# The server saw both held posts at the hold path, the short poster's key in the query.
assert probe["m_HoldPath"].startswith("hold/")
held = sorted(json.loads(l)["bodyHex"] for l in open(held_path))
assert held == sorted(b.encode().hex() for b in ("held", "paused held")), held
for l in open(held_path):
    assert json.loads(l)["requestLine"] == "POST /%s?key=%s HTTP/1.1" % (
        probe["m_HoldPath"], urllib.parse.quote(short["key"], safe="")), l
for secret in (short["key"], nowhere["key"], urllib.parse.quote(nowhere["key"], safe="")):
    assert secret not in log, "a key reached the log"
print("checked the report at frame %d, %d samples, the mover, the picture's five rectangles, 3 posts, the held and"
      " failed posts and the paused ones" % (k, len(samples)))
PY

# The same run again: the same picture and the same lines.
cp "$bundle/shot.png" "$files/first.png"
grep -E '^(DevAids: (sampler|mover|faller|held|paused held)|Sample report|Share|0\.00 %)' "$files/player.log" >"$files/first.lines"
run_bundle "$bundle" 180 "${common[@]}" --screenshot "$bundle/shot.png" >/dev/null
expect_status "$status" 0 "tavix-player (again)"
cmp -s "$files/first.png" "$bundle/shot.png" || fail "a second run shows another picture"
printf '%s\n' "$output" | grep -E '^(DevAids: (sampler|mover|faller|held|paused held)|Sample report|Share|0\.00 %)' | cmp -s - "$files/first.lines" ||
    fail "a second run logs other lines"

# Off virtual time the clock runs on while a request is in flight (the frame clock still sets each frame's delta):
# the held post is polled until the short timeout's game time has elapsed, then handed over and still waiting, the
# hold outlasting the run's real time; after the pause the second held post polls on with nothing elapsed. The
# server here holds every request for at least two minutes or until the player goes, so a slow machine's frames cannot
# outlast the hold.
stop_http_server
start_http_server --files "$files" --min-hold 120
run_bundle "$bundle" 180 --screen 640x480@1 --frame-clock 0.125 --frames 70 \
    --backend "http://127.0.0.1:$http_server_port" >/dev/null
expect_status "$status" 0 "tavix-player (real time)"
printf '%s\n' "$output" >"$files/real-time.log"
python3 - "$fixture" "$files/real-time.log" <<'PY' || fail "the held posts off virtual time differ from their description"
import json, os, struct, sys
fixture, log_path = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"] if o.get("id")}
def f32(v): return struct.unpack("f", struct.pack("f", v))[0]
def g7(v): return "%.7g" % f32(v)
timeout = objects["posterShortP"]["fields"]["timeout"]
lines = [l for l in open(log_path, encoding="utf-8", errors="replace").read().splitlines()
         if l.startswith("DevAids: ") and "held state" in l]
elapsed, deltas = 0.0, [0.02, 0.02] + [0.125] * 68
for k, d in enumerate(deltas):
    elapsed = f32(elapsed + f32(d))
    if k == 0:
        first = elapsed
    if elapsed >= timeout:
        break
want = ["DevAids: held state 1 elapsed %s done 0 failed 0" % g7(first),
        "DevAids: held state 2 elapsed %s done 0 failed 0" % g7(elapsed),
        "DevAids: paused held state 1 elapsed 0 done 0 failed 0"]
assert lines == want, (lines, want)
print("checked the held posts off virtual time: handed over at %s s of polling" % g7(elapsed))
PY
echo "PASS"
