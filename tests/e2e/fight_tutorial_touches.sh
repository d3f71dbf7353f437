#!/usr/bin/env bash
# The guided first fight's steps 0 to 2 played by touches in the game's fight scene through the fight harness (mode
# 0, the tutorial not done, frame clock 0.05, the fixed stick): two stretches of a held drag end step 0, a swipe to
# the right in the left half once it is free ends step 1, and in step 2 the player's own strikes on the boss are the
# four contacts A. A strike counts only when the boss's depth key lies in the window around the player's (more than
# 25 below it, less than 40 above), so the fighter is walked up first: a first run (the finding run) reads the
# boss's and the fighter's places in step 2 while the stick is held up, and the test ends the drag where the fighter's
# key puts the boss's in the middle of that window. The second run plays that drag, a pad tap before it (the
# fighter outside the window: no contact) and five after it: each tap with both keys in the window is one contact,
# the 4th ends step 2 and frees the right half, the 5th (step 3) changes nothing; step 3's line comes at the first
# frame 0.75 s of game time after the 4th contact. Then in step 3 a hold in the right half (off the pad) charges the
# strike power, the fresh account's selected one, and uses it once held past 0.7 s; its hit stuns the boss, which is
# step 3's notice: step 4 in the stun's frame and its line 0.75 s later. In step 4 the walkers come in pairs along two
# lanes (the heights of the spawn points UnitSpawnB and UnitSpawnA): the stick held down brings the fighter into the
# lower lane and pad taps strike its walker, then held up into the upper lane, where the taps strike the second
# walker; that 2nd hit ends step 4 in its frame and step 5's line comes 0.75 s later. Two runs of the session the
# same; a third without the walk up strikes only the lower lane's walker and stays at step 4.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
prefabs_folder="$9"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
frame_clock=0.05
frames=420
{
    for field in step contactCount rightHitCount; do
        echo "every field GameFlow FightTutorial $field"
    done
    echo "every position Player"
    echo "every position Boss"
    echo "every field Player DepthSortItem GetSortKey"
    echo "every field Boss DepthSortItem GetSortKey"
    echo "every field TouchControls RightTouchZone inputEnabled"
    echo "every field Boss FightController stateMachine.currentState"
    echo "every time"
    echo "every position UnitSpawnA"
    echo "every position UnitSpawnB"
} >"$work/plan.txt"

# session FILE [DRAG_END]: the touches, in the touch script's points (the design screen, y from the top): the fixed
# stick's place from its prefab, two stretches of a drag to the right (step 0), a swipe of 60 points a frame to the
# right in the left half (step 1, the half freed 1.0 s after step 0 ends), the stick held up from frame 100 (to the
# last frame in the finding run, to DRAG_END else); the pad taps (a press right of 300 and below 250 design points
# brings the pad under the finger) only in the second run, one at frame 90 and five from DRAG_END + 4, 8 apart, then
# a hold in the right half left of the pad from 10 frames after the last tap, 40 frames long.
session() {
    python3 - "$prefabs_folder" "$1" "$frames" "${2:-}" "${3:-}" <<'PY' || fail "cannot write the session"
import sys
from tutorial_frames import point, stick_place, stick_stretches
p = stick_place(sys.argv[1])
frames, drag_end = int(sys.argv[3]), sys.argv[4]
lines = stick_stretches(p, ((20, 32), (40, 52)))
lines += [f"f{80 + i}     {phase}   0   " + point(100 + 60 * i, 120)
          for i, phase in enumerate(("began", "moved", "moved", "ended"))]
end = int(drag_end) if drag_end else frames - 1
lines += [f"f100    began   0   " + point(p["x"], p["y"]), f"f101    moved   0   " + point(p["x"], p["y"] + 20),
          f"f{end}    ended   0   " + point(p["x"], p["y"] + 20)]
if drag_end:
    for start in [90] + [end + 4 + 8 * i for i in range(5)]:
        lines += [f"f{start}    began   1   " + point(380, 160), f"f{start + 1}    ended   1   " + point(380, 160)]
    lines += [f"f{start + 10}    began   1   " + point(270, 160), f"f{start + 50}    ended   1   " + point(270, 160)]
    # Step 4: the stick held down after the hold into the lower walkers' lane, pad taps every 6 frames; at frame 284
    # held up into the upper lane, the taps going on.
    down, up = start + 52, 284
    lines += [f"f{down}    began   0   " + point(p["x"], p["y"]), f"f{down + 1}    moved   0   " + point(p["x"], p["y"] - 20),
              f"f{down + 10}    ended   0   " + point(p["x"], p["y"] - 20)]
    if sys.argv[5] != "stay":
        lines += [f"f{up}    began   0   " + point(p["x"], p["y"]),
                  f"f{up + 1}    moved   0   " + point(p["x"], p["y"] + 20),
                  f"f{up + 19}    ended   0   " + point(p["x"], p["y"] + 20)]
    for tap in list(range(start + 64, up - 2, 6)) + list(range(up + 21, frames - 2, 6)):
        lines += [f"f{tap}    began   2   " + point(380, 160), f"f{tap + 1}    ended   2   " + point(380, 160)]
lines.sort(key=lambda l: int(l.split()[0][1:]))
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
PY
}

# run NAME TOUCHES: the bundle NAME played on the session TOUCHES; its probe and tutorial lines in $work/NAME.lines.
run() {
    harness_bundle "$1" '{"m_Mode": 0, "m_TutorialDone": false, "m_PowerCharges": 3, "m_CommonBalance": 40,
        "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
    write_preference_file "$bundle/home_$1" '{"settings.control_scheme": "FixedStick",
        "settings.option_mode": "OptionFirst", "settings.scheme_option": "True", "settings.music": "True",
        "settings.sound": "True"}'
    write_fight_plan "$bundle/home_$1" <"$work/plan.txt"
    play "$bundle/home_$1" "$work/$1.log" "$frames" 480x320@1 "$2"
    no_exceptions "$1"
    grep "^FightProbe: \|^FightTutorial: " "$work/$1.log" >"$work/$1.lines"
}

session "$work/finding.txt"
run finding "$work/finding.txt"
# The drag's end: the first held frame whose read place of the fighter puts the boss's key (read in step 2) in the
# middle of the window; the fighter's key follows its height one for one (the keys are read beside the places).
drag_end="$(python3 - "$work/finding.lines" <<'PY'
import sys, probe_frames
lines = open(sys.argv[1]).read().split("\n")
def every(reading):
    return {f: [float(x) for x in v.split()] for f, v in probe_frames.frames_of(lines, reading).items()}
step = {f: int(v[0]) for f, v in every("field GameFlow FightTutorial step").items()}
player, boss = every("position Player"), every("position Boss")
own, other = every("field Player DepthSortItem GetSortKey"), every("field Boss DepthSortItem GetSortKey")
assert step[100] == 2, step[100]
# The window in the fighter's key: the boss's key more than 25 below and less than 40 above it.
middle = other[100][0] + (25 - 40) / 2
print(next(f for f in sorted(own) if f > 100 and own[f][0] >= middle and player[f][1] > player[100][1]))
PY
)" || fail "the finding run gave no drag's end"
session "$work/touches.txt" "$drag_end"
run a "$work/touches.txt"
run b "$work/touches.txt"
cmp -s "$work/a.lines" "$work/b.lines" || { diff "$work/a.lines" "$work/b.lines" | head; fail "two runs differ"; }
# The same touches without the walk up into the upper lane: only the lower lane's walker is struck, step 4 stays.
session "$work/stay.txt" "$drag_end" stay
run stay "$work/stay.txt"
python3 - "$work/stay.lines" <<'PY' || fail "without the walk up the walkers' hits are not the computed ones"
import sys, probe_frames
lines = open(sys.argv[1]).read().split("\n")
hits = [int(v) for _, v in sorted(probe_frames.frames_of(lines, "field GameFlow FightTutorial rightHitCount").items())]
steps = {int(v) for v in probe_frames.frames_of(lines, "field GameFlow FightTutorial step").values()}
assert hits[-1] == 1 and max(steps) == 4, (hits[-1], max(steps))
PY

python3 - "$work" "$names" "$frames" "$drag_end" <<'PY' || fail "the strikes' readings are not the computed ones"
import sys
import prefs_lib, probe_frames, tutorial_frames
from single_text import f32
work, names, frames, drag_end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
t = prefs_lib.registry(names)
lines = open(f"{work}/a.lines").read().split("\n")
def every(reading):
    return probe_frames.frames_of(lines, reading)
step = {f: int(v) for f, v in every("field GameFlow FightTutorial step").items()}
count = {f: int(v) for f, v in every("field GameFlow FightTutorial contactCount").items()}
own = {f: float(v) for f, v in every("field Player DepthSortItem GetSortKey").items()}
other = {f: float(v) for f, v in every("field Boss DepthSortItem GetSortKey").items()}
right = {f: v == "true" for f, v in every("field TouchControls RightTouchZone inputEnabled").items()}
time = {f: f32(float(v)) for f, v in every("time").items()}
hits = {f: int(v) for f, v in every("field GameFlow FightTutorial rightHitCount").items()}
rises = [f for f in range(2, frames) if hits[f] > hits[f - 1]]
assert len(rises) == 2, rises
# Steps 0 and 1 by touches: step 2 by the first tap, the fighter walked up in step 2.
assert step[89] == 2 and step[100] == 2, (step[89], step[100])
taps = [90] + [drag_end + 4 + 8 * i for i in range(5)]
def in_window(frame):
    return other[frame] > own[frame] - 25 and other[frame] < own[frame] + 40
# Each tap's contact comes before the next tap (the first tap's before the drag, the last's before the hold): a tap
# whose frames keep both keys in the window adds one contact at step 2, none at another step; one outside it none.
contacts = [f for f in range(2, frames) if count[f] > count[f - 1]]
spans = [(tap, taps[i + 1] if i + 1 < len(taps) else frames) for i, tap in enumerate(taps)]
spans[0], spans[-1] = (90, 100), (taps[-1], taps[-1] + 10)
assert all(any(a < f < b for a, b in spans) for f in contacts), (contacts, spans)
for tap, until in spans:
    mine = [f for f in contacts if tap < f < until]
    window = all(in_window(f) for f in range(tap, until))
    outside = all(not in_window(f) for f in range(tap, until))
    assert window or outside, (tap, [(f, own[f], other[f]) for f in range(tap, until)])
    want = 1 if window and step[tap] == 2 else 0
    assert len(mine) == want, (tap, mine, want, step[tap])
assert not in_window(90) and [count[f] for f in contacts] == [1, 2, 3, 4], contacts
fourth = contacts[3]
# The hold: the zone adds each frame's time from the press's frame on; past 0.3 s it shows the charge, past 0.7 s it
# uses the selected power, whose hit stuns the boss before the hold ends.
hold = taps[-1] + 10
held = next(f for f in sorted(time) if f >= hold and time[f] - time[hold - 1] > 0.7)
stun = next(f for f in sorted(step) if step[f] == 4)
state = every("field Boss FightController stateMachine.currentState")
assert held < stun < hold + 40 and state[stun] == "TavixGame.BossStunnedState", (held, stun, state.get(stun))
assert all(state[f] != "TavixGame.BossStunnedState" for f in range(2, stun)), stun
# The 4th contact ends step 2 and frees the right half in its frame; the 5th tap's strike (step 3) counts nothing.
for frame in range(2, frames):
    want = 5 if frame >= rises[1] else 4 if frame >= stun else 3 if frame >= fourth else 2 if frame >= 90 else None
    assert step[frame] == (step[frame] if want is None else want), frame
    assert right[frame] == (frame >= fourth), frame
assert count[frames - 1] == 4, count[frames - 1]
# Step 4: walkers struck by the fighter's strike zone; none before the stun, each in the span of a pad tap after the
# hold (a press's frame to the next press's), the 2nd ends step 4 in its frame.
assert [hits[f] for f in rises] == [1, 2] and hits[frames - 1] == 2, rises
# The first walker struck in the lower lane (the fighter nearer the lower spawn point's height), the second in the upper.
height = {f: float(v.split()[1]) for f, v in every("position Player").items()}
lower = float(every("position UnitSpawnB")[1].split()[1])
upper = float(every("position UnitSpawnA")[1].split()[1])
assert lower < upper, (lower, upper)
nearer = ["lower" if abs(height[f] - lower) < abs(height[f] - upper) else "upper" for f in rises]
assert nearer == ["lower", "upper"], (nearer, [height[f] for f in rises])
assert all(hits[f] == 0 for f in range(1, stun + 1)), stun
pads = sorted(int(l.split()[0][1:]) for l in open(f"{work}/touches.txt") if l.split()[1] == "began" and
              l.split()[2] == "2")
assert all(any(a <= f < b for a, b in zip(pads, pads[1:] + [frames])) for f in rises), (rises, pads)
# Step 3's line 0.75 s after the 4th contact, step 4's 0.75 s after the stun, step 5's after the 2nd walker struck.
logged = tutorial_frames.step_lines(lines, t["TutorialStepLogPrefix"])
assert [s for _, s in logged] == [1, 2, 3, 4, 5], logged
assert logged[4][0] == tutorial_frames.due(time, rises[1], 0.75), (logged, rises)
assert logged[2][0] == tutorial_frames.due(time, fourth, 0.75), (logged, fourth)
assert logged[3][0] == tutorial_frames.due(time, stun, 0.75), (logged, stun)
print("the strikes' readings are the computed ones")
PY
echo "PASS"
