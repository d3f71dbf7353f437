#!/usr/bin/env bash
# The sprite animation level damaged after its build, one fault at a time, each run with the probe's tap playing a
# clip on the animated sprite. Each fault raises the script runtime's exception where the animator's rules reach
# it (logged with its stack, that animator's step ends, the frame and the other animators go on) or runs as the
# rules' arithmetic gives; which one, and in which frames, is recomputed here from the damaged clip and the logged
# frame times:
# - a clip without frames, in each of the modes 0 to 3: an animator whose default clip it is finds no playable clip
#   (the null-clip error and a finish of its previous clip: the stored empty record, or none for the animator the
#   animated sprite makes); the tap's start of it is an index error on frame 0, and every later update of the walker
#   divides by the frame count 0 (Repeat) or indexes the empty list (the tail from frame 2 before and after its
#   start, PlayOnce's frame -1, BackAndForth's -2), unless that frame is the one shown before;
# - a RepeatTail clip whose loopFromFrame is its frame count: every update once the position reaches the tail
#   divides by the tail's length 0;
# - rates: 0 stays on frame 0 with no error (the screenshots keep its colour); NaN truncates to the smallest
#   integer, whose remainder is frame -3 of five, an index error from the start on; a negative rate runs backwards to
#   frame -1, an index error from then on;
# - a frame whose sprite index is past the collection's sprites shows the collection's last sprite (in the
#   screenshots of the frames the walk shows it), and a default clip index past the clips finds no clip (the null-clip
#   error and a finish of the stored empty record).
# A null clip entry and a null clip name cannot come from stored data (the tool refuses both); the unit tests reach
# them through script code. The player exits 0 every time and no sanitizer reports.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

cases="$(mktemp)"
bundle=""
trap 'rm -rf "$bundle" "$cases" "$cases.taps"' EXIT
cat >"$cases" <<'PY'
import json, math, os, re, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])

step, what = sys.argv[1], sys.argv[2]
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]
# name: (the changes to the library's clips, the probe's tap clip, other field changes by object name)
DAMAGE = {
    "empty walk": ({"walk": {"frameList": []}}, "walk", {}),
    "empty spin": ({"spin": {"frameList": []}}, "spin", {}),
    "empty land": ({"land": {"frameList": []}}, "land", {}),
    "empty sway": ({"sway": {"frameList": []}}, "sway", {}),
    "tail from the end": ({"spin": {"loopFromFrame": 5}}, "land", {}),
    "rates": ({"walk": {"framesPerSecond": 0}, "spin": {"framesPerSecond": "NaN"}, "sway": {"framesPerSecond": -8}},
              "walk", {}),
    "past the end": ({"walk": {"frame 2 sprite": 40}}, "walk", {"Spinner": {"defaultClipIndex": 9}}),
}
clip_changes, tap_clip, object_changes = DAMAGE[what]

if step == "damage":
    path = sys.argv[3]
    document = json.load(open(path))
    objects = document["objects"]
    names = {o["pathID"]: o["fields"]["m_Name"] for o in objects if o["class"] == "GameObject"}
    for o in objects:
        fields = o.get("fields", {})
        if "clipList" in fields:
            for clip in fields["clipList"]:
                for key, value in clip_changes.get(clip["clipName"], {}).items():
                    if key == "frame 2 sprite":
                        clip["frameList"][2]["frameSpriteIndex"] = value
                    else:
                        clip[key] = value
        if "m_TapClip" in fields:
            fields["m_TapClip"] = tap_clip
        owner = names.get(fields.get("m_GameObject", {}).get("pathID")) if isinstance(fields.get("m_GameObject"), dict) else None
        if o["class"] == "MonoBehaviour" and "defaultClipIndex" in fields:
            fields.update(object_changes.get(owner, {}))
    json.dump(document, open(path, "w"), indent=1)
    sys.exit(0)

# check: the log and the screenshots against the damaged clips.
from png_rows import load
fixture, bundle, log = sys.argv[3], sys.argv[4], sys.argv[5]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
clips = {c["name"]: c for c in objects["library"]["spriteAnimation"]["clips"]}
lines = log.splitlines()
# Segment k: what was logged after frame k - 1's line and up to frame k's (frame k's updates and frame k - 1's taps).
segments, current, deltas, taps = [], [], [], []
exception = re.compile(r"^(\w+Exception): ")
for i, line in enumerate(lines):
    if line.startswith("AnimFrame: "):
        deltas.append(struct.unpack("f", struct.pack("i", int(line.split(" ")[2])))[0])
        segments.append(current)
        current = []
    elif line.startswith("AnimTap: "):
        taps.append(int(line.split(" ")[1]))
    elif exception.match(line):
        where = lines[i + 1].strip() if i + 1 < len(lines) else ""
        current.append((exception.match(line).group(1), where.split(" (")[0].removeprefix("at ")))
    elif line.startswith("sp2dSpriteAnimator: "):
        current.append(("error", line))
segments.append(current)
frames = len(deltas)
assert len(taps) == 1, taps
tap = taps[0]
NULL_CLIP = "sp2dSpriteAnimator: there is no clip to start; playback stops."
defaults = {"Walker": ["walk"], "Swayer": ["sway"], "Spinner": ["spin"]}
want = [[] for _ in range(frames + 1)]
done = [l.rstrip() for l in lines if l.startswith("AnimDone: ")]
def positions(fps):
    """The clip position after each frame's update, from frame 0 on."""
    out, p = [], 0.0
    for dt in deltas:
        p = f32(p + f32(f32(fps) * dt))
        out.append(p)
    return out
ADVANCE = "Game.sp2dSpriteAnimator.Advance"
stored = json.load(open(os.path.join(bundle, "dump.json")))["objects"]
def stored_clip_name(owner):
    """What a finish without a clip to start names: the animator's previous clip. The walker's animator is made at
    run time with none, which the animated sprite reports as index -1; a stored animator's is the stored record."""
    if owner == "Walker":
        return "-1"
    go = next(o["pathID"] for o in stored if o["class"] == "GameObject" and o["fields"]["m_Name"] == owner)
    animator = next(o for o in stored if "defaultClipIndex" in o.get("fields", {}) and o["fields"]["m_GameObject"]["pathID"] == go)
    return animator["fields"]["activeClip"]["clipName"]

if what.startswith("empty"):
    mode = clips[tap_clip].get("mode", "Repeat")
    owners = [name for name, own in defaults.items() if tap_clip in own]
    want[0] += [("error", NULL_CLIP)] * len(owners)
    wanted_done = [f"AnimDone: 0 {o} {stored_clip_name(o)}".rstrip() for o in owners]
    assert done == wanted_done, (done, wanted_done)
    want[tap + 1].append(("IndexOutOfRangeException", "Game.sp2dClipRecord.FrameAt"))
    # The start raises before it records the frame shown, so the walk's last frame stays the one a later step
    # compares with. A remainder by 0 (a repeat; a tail from frame 0) divides by zero; any frame other than the one
    # shown indexes the empty list (a remainder keeps the dividend's sign).
    walk = clips["walk"]
    shown = int(positions(walk["fps"])[tap]) % len(walk["frames"])
    fps, L, p = f32(clips[tap_clip].get("fps", 30)), clips[tap_clip].get("loopFromFrame", 0), 0.0
    def rem(a, b): return int(math.fmod(a, b))
    for k in range(tap + 1, frames):
        p = f32(p + f32(fps * deltas[k]))
        t = int(p)
        if mode == "Repeat" or (mode == "RepeatTail" and t >= L and L == 0):
            want[k].append(("DivideByZeroException", ADVANCE))
            continue
        if mode == "RepeatTail":
            i = t if t < L else L + rem(t - L, -L)
        else:
            i = -1 if mode == "PlayOnce" else -2 - rem(t, -2)
        if i != shown:
            want[k].append(("IndexOutOfRangeException", "Game.sp2dClipRecord.FrameAt"))
elif what == "tail from the end":
    spin = clips["spin"]
    tail = clip_changes["spin"]["loopFromFrame"]
    assert tail == len(spin["frames"])
    for k, p in enumerate(positions(spin["fps"])):
        if int(p) >= tail:
            want[k].append(("DivideByZeroException", ADVANCE))
    assert any(want), "the spinner never reached its tail"
    assert done == [], done
elif what == "rates":
    # NaN: the start and every update index frame -3 (or the smallest integer); the negative rate from frame -1 on.
    want[0].append(("IndexOutOfRangeException", "Game.sp2dClipRecord.FrameAt"))
    for k in range(frames):
        want[k].append(("IndexOutOfRangeException", "Game.sp2dClipRecord.FrameAt"))
    for k, p in enumerate(positions(clip_changes["sway"]["framesPerSecond"])):
        if int(p) <= -1:
            want[k].append(("IndexOutOfRangeException", "Game.sp2dClipRecord.FrameAt"))
    assert done == [], done
    # The rate 0 keeps the walker on frame 0, whose frame raises nothing.
    assert not any(l.startswith("AnimEvent: ") and " Walker " in l for l in lines)
    walker_shows = ["red"] * frames
elif what == "past the end":
    want[0].append(("error", NULL_CLIP))
    assert done == [f"AnimDone: 0 Spinner {stored_clip_name('Spinner')}".rstrip()], done
    assert not any(l.startswith("AnimEvent: ") and " Spinner " in l for l in lines)
    # Frame 2 of the walk names a sprite past the collection's six: the last one shows.
    walk = clips["walk"]
    last = objects["colours"]["spriteCollection"]["sprites"][-1]["name"]
    walker_shows = [last if int(p) % 4 == 2 else walk["frames"][int(p) % 4]["sprite"] for p in positions(walk["fps"])]
    assert last in walker_shows[1:] and len(set(walker_shows[1:])) > 1, walker_shows
got = [sorted(s) for s in segments]
want = [sorted(s) for s in want]
assert got == want, "\n".join(f"{k}: {g} != {w}" for k, (g, w) in enumerate(zip(got, want)) if g != w)
# The others go on: some undamaged animator's event is heard after the fault's first frame (the rates damage all
# three).
first = next(k for k, s in enumerate(want) if s)
assert what == "rates" or any(l.startswith("AnimEvent: ") and int(l.split(" ")[1]) > first for l in lines), "nothing went on"
if what in ("rates", "past the end"):
    colour = {s["name"]: list(load(os.path.join(fixture, s["image"]))[2][0][0:3])
              for s in objects["colours"]["spriteCollection"]["sprites"]}
    position = objects["walkerT"]["fields"]["m_LocalPosition"]
    cx, cy = 80 + position["x"], 60 - position["y"]
    for k in range(1, frames):
        _, _, rows = load(os.path.join(bundle, f"shot{k}.png"))
        for x, y in ((cx, cy), (cx - 5, cy - 5), (cx + 5, cy + 5)):
            got_colour = list(rows[y][4 * x:4 * x + 3])
            assert all(abs(a - b) <= 2 for a, b in zip(got_colour, colour[walker_shows[k]])), (k, walker_shows[k], got_colour)
print(f"{what}: {sum(map(len, want))} errors where the rules put them in {frames} frames")
PY

damage() {
    local what="$1"
    rm -rf "$bundle"
    bundle="$(make_bundle "$player" "$data")" || exit 1
    copy_builtin_resources "$bundle" "$resources"
    "$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
    E2E_DIR="$(dirname "$0")" python3 "$cases" damage "$what" "$bundle/dump.json" || fail "the level could not be damaged ($what)"
    cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
    "$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build ($what)"
}

fixture="$(dirname "$0")/../fixtures/sprite_animation_level"
frames=16
printf 'f8 began 0 10 10\nf9 ended 0 10 10\n' >"$cases.taps"
shots=()
for ((k = 1; k < frames; ++k)); do shots+=(--screenshot-at "$k:shot$k.png"); done
for what in "empty walk" "empty spin" "empty land" "empty sway" "tail from the end" "rates" "past the end"; do
    damage "$what"
    run_bundle "$bundle" 120 --screen 160x120@1 --frames "$frames" --virtual-time --frame-clock 0.05 \
        --touch-script "$cases.taps" "${shots[@]}"
    expect_status "$status" 0 "tavix-player ($what)"
    grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report ($what)"
    grep -q "^tavix-player: $frames frames ran" <<<"$output" || fail "the frames did not all run ($what)"
    E2E_DIR="$(dirname "$0")" python3 "$cases" check "$what" "$fixture" "$bundle" "$output" ||
        fail "the errors or pictures differ from the rules ($what)"
done
echo "PASS"
