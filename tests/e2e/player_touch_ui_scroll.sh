#!/usr/bin/env bash
# The touch UI's scrolling in the player: tests/fixtures/ui_scroll_level holds, under the toolkit camera (one unit a
# pixel, the origin at the bottom left), a window over world (20 .. 60, 30 .. 90) whose background item feeds a
# vertical scrollable area (a hundred pixels to its unit: the window 0.6 long, the content of five rows 30 pixels
# apart 1.5 long) with UI masks above and below it, a vertical scrollbar beside it (a 60 pixel track, a 20 pixel
# thumb, an arrow above and one below) whose clipped progress bar is the fill at the bottom right, a drag square, and
# at the top right three toggles in a group (with an empty member), a multi-state button whose states list has a gap
# and a scale tween square.
# Played on touch scripts on virtual time at a frame clock of 0.05 s: a swipe on the window held beyond the start
# moves the rows at the rubber band's rate and, released, they spring back to the start; a short fast swipe coasts on
# by the inertia and stops; the thumb dragged moves the rows by the value and clamps past the track's end; a held
# arrow steps at the press and then, from 0.55 s of real time on, once a frame; the drag square follows the finger at
# its offset. Each screenshot shows the rows, the thumb and the fill where tests/e2e/ui_scroll_model.py puts them
# from the touches, and the probe's line of the scrollbar's value on every frame matches the same rules; the rows
# that leave the window are hidden by the masks. The state widgets show the group's selection at wake and after a tap
# on the second toggle, the multi-state button's object after each tap, and the held tween square at half size.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
resources="$4"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$fixture/mainData.json" "$work/mainData.json"
mkdir -p "$work/images"
# Each image's size and colour; the checks below read them from here.
cat >"$work/images.json" <<'IMAGES'
{"row0": [[30, 18], [220, 40, 40]], "row1": [[30, 18], [40, 200, 60]], "row2": [[30, 18], [40, 40, 220]],
 "row3": [[30, 18], [230, 230, 40]], "row4": [[30, 18], [220, 40, 220]], "track": [[6, 60], [120, 120, 120]],
 "thumb": [[6, 20], [250, 250, 250]], "up": [[8, 8], [40, 220, 220]], "down": [[8, 8], [40, 220, 220]],
 "fill": [[60, 6], [240, 140, 20]], "drag": [[14, 14], [140, 60, 200]], "on": [[10, 10], [60, 230, 90]],
 "off": [[10, 10], [70, 70, 70]], "st0": [[10, 10], [200, 60, 120]], "st1": [[10, 10], [120, 200, 240]],
 "st2": [[10, 10], [250, 200, 150]], "tween": [[12, 12], [180, 250, 120]]}
IMAGES
python3 - "$work" <<'PY' || fail "the images were not written"
import json, os, struct, sys, zlib
work = sys.argv[1]
def png(path, size, rgb):
    raw = b"".join(b"\0" + bytes(rgb + [255]) * size[0] for _ in range(size[1]))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size[0], size[1], 8, 6, 0, 0, 0)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                           chunk(b"IEND", b""))
for name, (size, rgb) in json.load(open(os.path.join(work, "images.json"))).items():
    png(os.path.join(work, "images", name + ".png"), size, rgb)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json" "$resources")" || fail "no bundle"

# play NAME FRAMES TOUCHES: a run of FRAMES frames on the touch script TOUCHES (lines "fN phase finger x y", y from
# the top), its screenshot in NAME.png and its output in NAME.log.
play() {
    printf '%s\n' "$3" >"$work/$1.txt"
    run_bundle "$bundle" 120 --screen 160x120@1 --frames "$2" --virtual-time --frame-clock 0.05 \
        --touch-script "$work/$1.txt" --screenshot "$work/$1.png" >/dev/null
    expect_status "$status" 0 "tavix-player ($1)"
    expect_clean_log
    grep -qE "^sp2d[A-Za-z]+: " <<<"$output" && fail "a toolkit error line ($1)"
    printf '%s\n' "$output" >"$work/$1.log"
}

# check NAME MODE: the screenshot and the probe's lines of run NAME against the rules. MODE "swipe" drives the area by
# the touches on the window; "thumb" and "arrow" drive the scrollbar (and through it the area's value); "drag" looks
# at the drag square.
check() {
    E2E_DIR="$(dirname "$0")" python3 - "$work" "$1" "$2" <<'PY' || fail "run $1 does not show the rules' result"
import json, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
from ui_scroll_model import Area, f32
work, name, mode = sys.argv[1:4]
images = json.load(open(os.path.join(work, "images.json")))
objects = {o.get("id"): o for o in json.load(open(os.path.join(work, "mainData.json")))["objects"]}
clear = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
log = open(os.path.join(work, name + ".log")).read()
# The probe's value of the scrollbar and real time on every frame.
logged = {int(n): (float(v), float(t)) for n, v, t in re.findall(r"^UITap: (\d+) scrollbar (\S+) at (\S+)$", log, re.M)}
assert logged, "no scrollbar lines"
last = max(logged)
# The touches by frame, points in world units (the screen is 120 high).
touches = {}
for line in open(os.path.join(work, name + ".txt")).read().split("\n"):
    if line:
        frame, phase, finger, x, y = line.split()
        touches[int(frame[1:])] = (phase, float(x), 120 - float(y))
assert max(touches) <= last, ("the run ends before its last touch", name, last, max(touches))
area_fields = objects["areaA"]["fields"]
area_top = objects["areaT"]["fields"]["m_LocalPosition"]["y"]
unit = objects["areaT"]["fields"]["m_LocalScale"]["y"]
bar = objects["bar"]["fields"]
travel = bar["trackLength"] - bar["thumbLength"]
thumb_top = objects["thumbOriginT"]["fields"]["m_LocalPosition"]["y"]
area = Area(area_fields["contentLength"], area_fields["visibleLength"])
dt = f32(0.05)

values = {}  # the scrollbar's value after each frame, by the rules
held, point, value = None, None, 0.0
press_time, repeats, thumb_offset = None, 0, 0.0
for frame in range(1, last + 1):
    event = touches.get(frame)
    phase = None
    if event:
        phase, x, y = event
        point = y
        held = phase != "ended"
    elif held:
        phase = "moved"  # a held finger stays where it was
    if mode == "swipe":
        area.frame(phase if phase in ("began", "ended") or held else None,
                   f32((point - area_top) / unit) if point is not None else 0.0, dt)
        values[frame] = area.bar_value() if area.swiping else values.get(frame - 1, 0.0)
    elif mode == "thumb":
        if phase == "began":
            thumb_offset = (thumb_top - travel * value) - point  # the thumb's origin minus the pointer
        if phase in ("began", "moved"):
            value = min(max((thumb_top - (point + thumb_offset)) / travel, 0.0), 1.0)
        values[frame] = value
    elif mode == "arrow":
        now = f32(logged[frame][1])
        if phase == "began":
            press_time, repeats = now, 0
            value = min(f32(value + f32(0.1)), 1.0)
        elif phase != "ended" and held:
            passed = f32(now - press_time)
            if passed > f32(0.55 if repeats == 0 else 0.45):
                repeats += 1
                value = min(f32(value + f32(0.1)), 1.0)
        values[frame] = value
    if mode != "drag":
        got = logged[frame][0]
        assert abs(got - values[frame]) <= 1e-5, (frame, got, values[frame])

width, height, rows = load(os.path.join(work, name + ".png"))
def pixel(x, y):  # world x, y: screen column x, row height - 1 - y
    return list(rows[height - 1 - y][4 * x:4 * x + 3])
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
def expect(x, y, colour, what):
    assert near(pixel(x, y), colour), (name, what, x, y, pixel(x, y), colour)

if mode == "drag":
    # The square keeps the offset it had to the press point.
    began = next(touches[f] for f in sorted(touches) if touches[f][0] == "began")
    final = [touches[f] for f in sorted(touches) if f <= last][-1]
    start = objects["dragT"]["fields"]["m_LocalPosition"]
    cx, cy = start["x"] + final[1] - began[1], start["y"] + final[2] - began[2]
    for dx, dy in ((0, 0), (5, 5), (-6, 4), (3, -6)):
        expect(int(cx + dx), int(cy + dy), images["drag"][1], "drag square")
    for dx, dy in ((9, 0), (-9, 0), (0, 9), (0, -9)):
        expect(int(cx + dx), int(cy + dy), clear, "beside the drag square")
    expect(int(start["x"]), int(start["y"]), clear, "the square's old place")
    sys.exit(0)

scroll_range = f32(area_fields["contentLength"] - area_fields["visibleLength"])
offset = area.offset if mode == "swipe" else f32(scroll_range * f32(values[last]))
bar_value = values[last]
# The rows down the window's middle column: a row's colour well inside it, the clear colour well between rows, and
# only the clear colour above and below the window, where the masks are.
centres = [area_top + unit * (objects["row%dT" % k]["fields"]["m_LocalPosition"]["y"] + offset) for k in range(5)]
half = images["row0"][0][1] / 2
for y in range(31, 89):
    inside = [k for k, c in enumerate(centres) if abs(y + 0.5 - c) < half - 1]
    if inside:
        expect(40, y, images["row%d" % inside[0]][1], "row %d" % inside[0])
    elif all(abs(y + 0.5 - c) > half + 1 for c in centres):
        expect(40, y, clear, "between the rows")
for y in list(range(1, 29)) + list(range(92, 119)):
    expect(40, y, clear, "masked")
# The thumb hangs from the track's top by the travel times the value.
d = travel * bar_value
for y in range(31, 89):
    if thumb_top - d - 20 + 1 < y + 0.5 < thumb_top - d - 1:
        expect(75, y, images["thumb"][1], "thumb")
    elif y + 0.5 < thumb_top - d - 20 - 1 or y + 0.5 > thumb_top - d + 1:
        expect(75, y, images["track"][1], "track")
# The fill shows its left part, the value of its width.
fill = objects["fillT"]["fields"]["m_LocalPosition"]
left, full = fill["x"] - images["fill"][0][0] / 2, images["fill"][0][0]
for x in range(int(left) + 1, int(left + full) - 1):
    if x + 0.5 < left + full * bar_value - 1:
        expect(x, int(fill["y"]), images["fill"][1], "fill")
    elif x + 0.5 > left + full * bar_value + 1:
        expect(x, int(fill["y"]), clear, "past the fill")
print(name, "frame", last, "offset", offset, "value", bar_value)
PY
}

# A swipe down on the window from its middle, held 28 pixels below the press: beyond the start the rows follow at the
# rubber band's rate; released, they spring back, and by frame 30 they are at the start again.
held="f3 began 0 40 60
f4 moved 0 40 65
f5 moved 0 40 88"
play held 7 "$held"
check held swipe
play released 8 "$held
f6 ended 0 40 88"
check released swipe
play settled 30 "$held
f6 ended 0 40 88"
check settled swipe

# A short swipe up, 1 pixel (under the threshold), then 3 and 6 in the last two frames before the release: the rows
# coast on by the inertia of the last frame's movement and stop.
coast="f3 began 0 40 60
f4 moved 0 40 59
f5 moved 0 40 56
f6 moved 0 40 50
f7 ended 0 40 50"
play coasting 10 "$coast"
check coasting swipe
play coasted 60 "$coast"
check coasted swipe

# The thumb pressed 2 pixels below its origin and dragged down: the rows follow the value; dragged past the track's
# end the value stays 1.
thumb="f3 began 1 75 32
f4 moved 1 75 45
f5 moved 1 75 60"
play thumb 7 "$thumb"
check thumb thumb
play thumbend 10 "$thumb
f7 moved 1 75 118
f8 ended 1 75 118"
check thumbend thumb

# The down arrow held from frame 3 to frame 18: a step at the press, then one a frame once 0.55 s have passed.
play arrow 20 "f3 began 2 75 100
f18 ended 2 75 100"
check arrow arrow

# The drag square pressed 2 pixels left of and above its centre, and carried up and right.
play drag 8 "f3 began 3 118 58
f4 moved 3 130 40
f5 moved 3 140 30
f6 ended 3 140 30"
check drag drag

# widgets NAME FRAMES TOUCHES ON STATE HELD: a run whose screenshot shows toggle ON of the three on (its on object)
# and the others off (their off objects), the multi-state button's state object STATE (1 has none) and the tween
# item at its down scale when HELD is 1, else at its up scale.
widgets() {
    play "$1" "$2" "$3"
    E2E_DIR="$(dirname "$0")" python3 - "$work" "$@" <<'PY' || fail "run $1 does not show the state widgets' states"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
work, name, _, _, on, state, held = sys.argv[1:8]
on, state, held = int(on), int(state), held == "1"
images = json.load(open(os.path.join(work, "images.json")))
objects = {o.get("id"): o for o in json.load(open(os.path.join(work, "mainData.json")))["objects"]}
clear = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
width, height, rows = load(os.path.join(work, name + ".png"))
def pixel(x, y): return list(rows[height - 1 - y][4 * x:4 * x + 3])
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
def at(oid):
    position = objects[oid + "T"]["fields"]["m_LocalPosition"]
    return int(position["x"]), int(position["y"])
def shows(oid, colour, what, spots=((0, 0), (3, 3), (-4, -4), (3, -4))):
    x, y = at(oid)
    for dx, dy in spots:
        assert near(pixel(x + dx, y + dy), colour), (name, what, x + dx, y + dy, pixel(x + dx, y + dy), colour)
for k in range(3):
    shows("tog%d" % k, images["on" if k == on else "off"][1], "toggle %d" % k)
# The state list has no object at 1: state objects 0, 2 and 3 show images st0, st1 and st2.
shown = {0: "st0", 2: "st1", 3: "st2"}.get(state)
shows("multi", images[shown][1] if shown else clear, "multi-state %d" % state)
# The tween square about its centre: 12 wide at its up scale, 6 at its down scale.
tween = images["tween"][1]
shows("tween", tween, "tween square", ((0, 0), (2, 2), (-3, -3)))
shows("tween", clear if held else tween, "tween square's rim", ((4, 0), (0, -5), (-5, 4)))
print(name, "toggle", on, "state", state, "held", held)
PY
}

# The state widgets beside the list, untouched: the group's wake leaves its first toggle on and switches the others
# (all on in the level) off, its empty member skipped; the multi-state button shows its first state.
widgets widgets 5 "f2 began 9 5 115
f3 ended 9 5 115" 0 0 0
# A tap on the second toggle switches it on and the first off; a tap on the multi-state button moves it to the state
# without an object, a second to the next one; held from frame 9, by frame 12 the tween square is at half size.
taps="f3 began 0 112 12
f4 ended 0 112 12
f5 began 1 148 12
f6 ended 1 148 12"
widgets tapped 8 "$taps" 1 1 0
widgets widgetsheld 14 "$taps
f7 began 2 148 12
f8 ended 2 148 12
f9 began 3 148 80" 1 2 1

echo "PASS"
