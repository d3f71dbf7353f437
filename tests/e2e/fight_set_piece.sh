#!/usr/bin/env bash
# The set-piece phase in the game's fight scene through the fight harness (virtual time, mode 0, the tutorial done):
# a fixture phase script whose first step is a set piece (then a quiet attack) and a fixture set-piece document
# (level 0: the game's crate stack for 1.5 s, its breakables' burst drawing multipliers only; level 1 the barrel
# row). On 480x320@1 (twice), 568x320@2 and 512x384@2 the boss's countdown state and the marker's clock text each
# frame follow the level's duration less the frame times; the frame the time drops below zero shows no time, plays
# the marker's closing clip and moves to the next step; the piece's crates stand where the piece puts them, the one
# struck five times (by plan) bursts into five multipliers and is gone, and the others return at the step's end. Two
# runs give the same log. The first run's screenshot (frame 5) shows each crate's breakable picture at its read place.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
pieces="$names/../../content/resources/SetPieces"

cat >"$work/phase_script.xml" <<'XML'
<script start="0">
  <p id="0"><s phase="set_piece"/><s phase="attack"/></p>
  <p id="1"><s phase="attack"/></p>
  <p id="2"><s phase="attack"/></p>
  <p id="3"><s phase="attack"/></p>
  <p id="4"><s phase="attack"/></p>
</script>
XML
# The weights by position: coins, heal, multiplier, shield, clear, power, freeze.
cat >"$work/set_piece_script.xml" <<'XML'
<set_piece_script>
  <level id="0" duration="1.5">
    <piece name="CrateStack"/>
    <pickups coins="0" heal="0" multiplier="4" shield="0" clear="0" power="0" freeze="0"/>
  </level>
  <level id="1" duration="20">
    <piece name="BarrelRow"/>
    <pickups coins="30" heal="20" multiplier="10" shield="10" clear="5" power="5" freeze="0"/>
  </level>
</set_piece_script>
XML

crate="CrateStack(Clone)/Crate1"
struck=(10 11 12 13 14)
frames=70
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "every field Boss FightController stateMachine.currentState"
    echo "every field Boss FightController stateMachine.currentState.remaining"
    echo "every field Boss FightController sequencer.stepIndex"
    echo "every text ClockMarker(Clone)/ClockText"
    echo "every legacy ClockMarker(Clone)"
    echo "every tag SetPiece"
    echo "every spawned PickupMultiplier"
    for name in Crate1 Crate2 Crate3; do
        echo "every position CrateStack(Clone)/$name"
    done
    for frame in "${struck[@]}"; do
        echo "at $frame invoke $crate PickupItem TakeHit"
    done
} >"$work/plan.txt"
: >"$work/touches.txt"

for run in a1 b1 a2 a3; do
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                            "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    write_fight_document "$bundle/home_$run" phase_script "$work/phase_script.xml"
    write_fight_document "$bundle/home_$run" set_piece_script "$work/set_piece_script.xml"
    quiet_attacks "$bundle/home_$run"
    screen=480x320@1
    [ "${run#?}" = 2 ] && screen=568x320@2
    [ "${run#?}" = 3 ] && screen=512x384@2
    shot=()
    [ "$run" = a1 ] && shot=(--screenshot-at "5:$work/a1.png")
    play "$bundle/home_$run" "$work/$run.log" "$frames" "$screen" "$work/touches.txt" "${shot[@]}"
    no_exceptions "$run"
    grep "^FightProbe: " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/a1.lines" "$work/b1.lines" || { diff "$work/a1.lines" "$work/b1.lines" | head; fail "two runs differ"; }

# The fail on the command's own line: a line after the heredoc's marker would be the script's first line.
checks=("$work" "$work/set_piece_script.xml" "$pieces" "$frames" "$crate" "${struck[*]}")
python3 - "${checks[@]}" <<'PY' || fail "the set piece's readings are not the computed ones"
import json, math, sys, xml.etree.ElementTree as ET
import probe_frames
from single_text import f32
work, document, pieces, frames, crate, struck = sys.argv[1:7]
frames, struck = int(frames), [int(f) for f in struck.split()]
dt = f32(0.0333333)
level = ET.parse(document).getroot()[0]
duration = f32(float(level.attrib["duration"]))
# The piece the level names, as its resource stands: its crates' places under the root at its own place.
piece = json.load(open(f"{pieces}/{level[0].attrib['name']}.json"))["objects"]
by_id = {o["id"]: o for o in piece}
def place(name):
    go = next(o for o in piece if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    t = next(o for o in piece if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
    p = t["fields"]["m_LocalPosition"]
    at = [p["x"], p["y"], p["z"]]
    father = t["fields"].get("m_Father")
    while father:
        up = by_id[father[1:]]["fields"]
        at = [a + b for a, b in zip(at, (up["m_LocalPosition"][k] for k in "xyz"))]
        father = up.get("m_Father")
    return at
crates = ["Crate1", "Crate2", "Crate3"]
# The only weighted category is the multiplier's.
weights = [float(v) for v in level[1].attrib.values()]
assert [i for i, w in enumerate(weights) if w > 0] == [2], weights

def clock(seconds):
    """The marker's text of a time: minutes and seconds, two digits each; no time below zero."""
    if not seconds >= 0:
        return "--:--"
    minutes = math.trunc(seconds / 60.0)
    return "%02d:%02d" % (minutes, min(59, max(0, math.trunc(seconds - 60.0 * minutes))))

# The countdown starts with the fight's first frame: the player's frame time is the nominal 0.02 s in its first
# three frames (the second holding the clock), then the frame clock's.
def frame_time(frame):
    return f32(0.02) if frame <= 3 else dt
remaining, left, end = {}, duration, None
for frame in range(1, frames + 1):
    left = f32(left - frame_time(frame))
    remaining[frame] = left
    if left < 0:
        end = frame
        break
assert end is not None and end + 3 <= frames, end

for run in ("a1", "a2", "a3"):
    lines = open(f"{work}/{run}.lines").read().split("\n")
    def every(reading):
        return probe_frames.frames_of(lines, reading)
    state = every("field Boss FightController stateMachine.currentState")
    left = every("field Boss FightController stateMachine.currentState.remaining")
    step = every("field Boss FightController sequencer.stepIndex")
    text = every("text ClockMarker(Clone)/ClockText")
    legacy = every("legacy ClockMarker(Clone)")
    tagged = every("tag SetPiece")
    spawned = every("spawned PickupMultiplier")
    for frame in range(1, end):
        assert state[frame] == "TavixGame.SetPieceCountdownState", (run, frame, state[frame])
        assert f32(float(left[frame])) == remaining[frame], (run, frame, left[frame], remaining[frame])
        assert text[frame] == clock(remaining[frame]), (run, frame, text[frame], clock(remaining[frame]))
        assert step[frame] == "0", (run, frame, step[frame])
    # The frame the time drops below zero: no time shown, once; the closing clip; the next step.
    assert text[end] == "--:--", (run, end, text[end])
    # The countdown leaves the marker then: it keeps its last text.
    assert [f for f in sorted(text) if text[f] == "--:--"] == list(range(end, max(text) + 1)), (run, "no time")
    assert legacy[end].startswith("clip ClockHide time 0"), (run, end, legacy[end])
    assert all(not legacy[f].startswith("clip ClockHide") for f in range(1, end)), run
    assert state[end] == "TavixGame.PhaseTransitionState", (run, end, state[end])
    assert step[end] == "1", (run, end, step[end])
    assert state[end + 1] == "TavixGame.BossIdleState", (run, end + 1, state[end + 1])
    # The crates where the piece puts them, the struck one gone in the frame of its fifth hit, the others in the
    # frame the step ends.
    for name in crates:
        at = every(f"position CrateStack(Clone)/{name}")
        want = " ".join("%g" % v for v in place(name))
        gone = struck[-1] if name == "Crate1" else end
        for frame in range(1, gone):
            got = " ".join("%g" % float(v) for v in at[frame].split())
            assert got == want, (run, name, frame, at[frame], want)
        assert all(at[f] == "missing" for f in range(gone, max(at) + 1)), (run, name, gone, at[gone])
    for frame in struck:
        assert probe_frames.frames_of(lines, f"invoke {crate} PickupItem TakeHit")[frame] == "done", (run, frame)
    assert sorted(tagged[1].split()[1].split(",")) == crates, (run, tagged[1])
    assert all(tagged[f].split()[0] == "3" for f in range(1, struck[-1])), run
    assert all(sorted(tagged[f].split()[1].split(",")) == crates[1:] for f in range(struck[-1], end)), run
    assert all(tagged[f] == "0" for f in range(end, max(tagged) + 1)), (run, tagged[end])
    # The burst: five multipliers the frame of the fifth hit, none before or after.
    counts = {f: int(v.split()[0]) for f, v in spawned.items()}
    assert counts[struck[-1]] == 5, (run, spawned[struck[-1]])
    others = {f: c for f, c in counts.items() if c and f != struck[-1] and f > 1}
    assert not others, (run, others)
print("the set piece's readings are the computed ones")
PY
# The screenshot of run a1 (480x320@1, before the first strike): each crate shows the breakable pickup's picture, just
# inside its corners its own background, where the crate's place read at the screenshot's frame puts it.
python3 - "$work" "$(dirname "$config")/art/fight_atlas.json" "$pieces/CrateStack.json" <<'PY' || fail "the set piece's crates are not drawn where they stand"
import json, re, sys
import probe_frames
from fight_pixels import drawn
from png_rows import load
work, atlas_file, piece_file = sys.argv[1:4]
lines = open(f"{work}/a1.log").read().split("\n")
frame = probe_frames.shot_frame(lines)
assert frame is not None, "no screenshot"
atlas = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
piece = json.load(open(piece_file))["objects"]
crates = [o["fields"]["m_Name"] for o in piece if o["class"] == "GameObject" and re.fullmatch(r"Crate\d", o["fields"]["m_Name"])]
_, _, rows = load(f"{work}/a1.png")
misses = []
for name in crates:
    at = [float(v) for v in probe_frames.frames_of(lines, f"position CrateStack(Clone)/{name}")[frame].split()]
    misses += drawn(rows, atlas["pickup_crate"], at, 2)
assert len(crates) == 3, crates
assert not misses, misses
PY
echo PASS
