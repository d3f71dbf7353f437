#!/usr/bin/env bash
# The boss's attack phase in the game's fight scene through the fight harness (virtual time, mode 0, the tutorial
# done): a fixture phase script of attack steps (five patterns, the fight in the first) and a fixture attack
# document (one level with its pauses, energy and clock; one group of two steps in order, a walker at one spawn
# point and a pair at both, each with a fixed height). On 480x320@1 and 512x384@2 the boss's state, clip and mover
# height and the units each frame follow what the test computes from the documents and the scene's clip timings:
# the phase's start clip, the engage event, the wind-up, the step pause, the attack clip (normal or quick by the
# pause), its flash releasing the waiting walker, the next step's launch at its end, the group's end and its pause;
# the mover's linear tween to each step's height (30 higher on the 1024-pixel-wide screen); the HUD's countdown at
# the level's clock less one. Two runs give the same log.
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

source "$(dirname "$0")/fight_attack_fixture.sh"
attack_fixture_documents "$config"

# The walkers' pool: the prefab the controller places for the walker kinds and the copies its pool makes, each
# copy's place read every frame.
read -r walker copies < <(python3 - "$scene" <<'PY'
import json, sys
from fight_description import Description, pools
scene = sys.argv[1]
d = Description(scene, [])
controller = d.component("Boss", "FightController")["fields"]
shared = {o["pathID"]: o for o in json.load(open(scene.rsplit("/", 1)[0] + "/sharedassets1.json"))["objects"]}
name = shared[controller["unitPrefabA"]["pathID"]]["fields"]["m_Name"]
print(name, dict(pools(scene, scene.rsplit("/", 1)[0] + "/sharedassets1.json"))[name])
PY
) || fail "no walker pool in the scene"
{
    echo "every field Boss FightController stateMachine.currentState"
    echo "every legacy Boss"
    echo "every position BossMover"
    echo "every tag BossUnit"
    echo "every sprite CountdownDigit0"
    echo "every sprite CountdownDigit1"
    for copy in $(seq 0 $((copies - 1))); do
        echo "every position $walker(Clone)$copy"
    done
} >"$work/plan.txt"
: >"$work/touches.txt"

frames=240
for run in a1 b1 a2; do
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                            "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    write_fight_document "$bundle/home_$run" phase_script "$work/phase_script.xml"
    write_fight_document "$bundle/home_$run" attack_script "$work/attack_script.xml"
    screen=480x320@1
    [ "${run#?}" = 2 ] && screen=512x384@2
    play "$bundle/home_$run" "$work/$run.log" "$frames" "$screen" "$work/touches.txt"
    no_exceptions "$run"
    grep "^FightProbe: " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/a1.lines" "$work/b1.lines" || { diff "$work/a1.lines" "$work/b1.lines" | head; fail "two runs differ"; }

python3 - "$work" "$scene" "$work/attack_script.xml" "$frames" "$walker" <<'PY' ||
import json, sys, xml.etree.ElementTree as ET
import probe_frames
from fight_description import Description
from single_text import f32
from tween_steps import linear_steps
work, scene, document, frames, walker = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
dt = f32(0.0333333)
d = Description(scene, [])
level = ET.parse(document).getroot().find("levels")[0].attrib
step_pause, group_pause, clock = f32(float(level["step_pause"])), f32(float(level["group_pause"])), int(level["clock"])
steps = [s.attrib for s in ET.parse(document).getroot().find("groups")[0]]
# The moves' heights: 30 and 10 a move from the first, 30 more on a 1024-pixel-wide screen.
MOVES = ["Height30", "Height40", "Height50", "Height60", "Height70", "Height80"]
def height(move, wide):
    return (30 if wide else 0) + 30 + 10 * MOVES.index(move)
# The walker kinds' spawn points: the one's at A, the pair's at both.
PLACED = {"WalkerOne": 1, "WalkerTwo": 1, "WalkerBoth": 2}

def clip(name):
    """A boss clip's length (its curves' last key) and its events by method."""
    record = next(o for o in d.records if o["class"] == "AnimationClip" and o["fields"]["m_Name"] == name
                  and o["id"].startswith("boss"))["fields"]
    keys = [k["time"] for kind in ("m_PositionCurves", "m_ScaleCurves") for c in record.get(kind, [])
            for k in c["curve"]["m_Curve"]]
    return f32(max(keys)), {e["functionName"]: f32(e["time"]) for e in record["m_Events"]}

def frames_to(seconds, start=0.0):
    """Frames of the frame clock until a clip time from start reaches seconds."""
    n, t = 0, f32(start)
    while t < seconds:
        t, n = f32(t + dt), n + 1
    return n

def timer_frames(seconds):
    """Executes of a state's timer until it is below 0: the frame time taken off each frame."""
    n, left = 0, f32(seconds)
    while not left < 0:
        left, n = f32(left - dt), n + 1
    return n

attack_len, _ = clip("AttackA")
def attack_clip(kind):
    base = {"WalkerOne": "AttackA", "WalkerTwo": "AttackB", "WalkerBoth": "AttackBoth"}[kind]
    return base if step_pause >= attack_len else base + "Quick"

def expected(wide):
    """The boss's state and clip by frame, the mover's moves (call frame, start, target, seconds), the units out."""
    states, clips, moves, units = {}, {}, [], {}
    def enter(frame, state, clip_name=None):
        states[frame] = state
        if clip_name is not None:
            clips[frame] = clip_name
    # The phase's start in the fight's first frame: its clip, the first step's units. The scene's first frames: the
    # game clock holds for one, moves by the nominal 0.02 s in the next, then by the frame clock.
    enter(1, "BossIdleState", "PhaseStart")
    units[1] = PLACED[steps[0]["kind"]]
    _, events = clip("PhaseStart")
    t, f = f32(0), 1
    while t < events["OnEngage"]:
        f += 1
        t = f32(t + (0 if f == 2 else f32(0.02) if f == 3 else dt))
    engage = f
    enter(engage, "AttackAnimWaitState", "WindUp")
    windup_len, _ = clip("WindUp")
    windup_end = engage + frames_to(windup_len)
    clips[windup_end] = None
    pause_start = windup_end + 1
    enter(pause_start, "AttackStepPauseState", "Idle")
    moves.append((pause_start, 176, height(steps[0]["move"], wide), step_pause))
    frame, index = pause_start, 0
    while True:
        recover = frame + timer_frames(step_pause if index < len(steps) else group_pause)
        enter(recover, "AttackRecoverState")
        if recover >= frames:
            return states, clips, moves, units, None
        attack = recover + 1
        kind = steps[index % len(steps)]["kind"]
        name = attack_clip(kind)
        enter(attack, "BossIdleState", name)
        length, events = clip(name)
        end = attack + frames_to(events["OnNextAction"])
        release = attack + frames_to(min(t for m, t in events.items() if m.startswith("Show")))
        if index == 0:
            first_release = release
        if index + 1 < len(steps):
            nxt = steps[index + 1]
            enter(end, "AttackStepPauseState", "Idle")
            units[end] = units[max(units)] + PLACED[nxt["kind"]]
            moves.append((end, moves[-1][2], height(nxt["move"], wide), step_pause))
            frame, index = end, index + 1
        else:
            # The group's end: the next group (the same, the only one) starts with its first step and the pause.
            enter(end, "AttackGroupPauseState", "GroupPause")
            units[end] = units[max(units)] + PLACED[steps[0]["kind"]]
            moves.append((end, moves[-1][2], height(steps[0]["move"], wide), group_pause))
            recover = end + timer_frames(group_pause)
            enter(recover, "AttackRecoverState")
            enter(recover + 1, "BossIdleState", attack_clip(steps[0]["kind"]))
            return states, clips, moves, units, first_release

def at_or_before(table, frame):
    return table[max(f for f in table if f <= frame)]

for run, wide in (("a1", False), ("a2", True)):
    lines = open(f"{work}/{run}.lines").read().split("\n")
    def every(reading):
        return probe_frames.frames_of(lines, reading)
    states, clips, moves, units, release = expected(wide)
    got_state = every("field Boss FightController stateMachine.currentState")
    got_clip = every("legacy Boss")
    got_mover = every("position BossMover")
    got_units = every("tag BossUnit")
    last = max(states)
    for frame in range(1, last + 1):
        want = "TavixGame." + at_or_before(states, frame)
        assert got_state[frame] == want, (run, frame, got_state[frame], want)
        if frame in clips:
            want_clip = "clip none" if clips[frame] is None else f"clip {clips[frame]} time 0"
            assert got_clip[frame] == want_clip, (run, frame, got_clip[frame], want_clip)
        count = int(got_units[frame].split()[0])
        assert count == at_or_before(units, frame), (run, frame, got_units[frame], at_or_before(units, frame))
        assert all(n.startswith(walker + "(Clone)") for n in got_units[frame].split()[1].split(",")), got_units[frame]
    # The mover: still until the first move, each move the linear tween's single-precision steps from the frame after
    # the next, then at its target until the next move.
    ys = {f: f32(float(v.split()[1])) for f, v in got_mover.items()}
    assert all(ys[f] == 176 for f in range(1, moves[0][0] + 2)), (run, [ys[f] for f in range(1, moves[0][0] + 2)])
    for (call, start, target, seconds), following in zip(moves, moves[1:] + [(last + 1, 0, 0, 0)]):
        path = linear_steps(start, f32(target - start), seconds, dt)
        for k, y in enumerate(path):
            assert ys[call + 2 + k] == y, (run, call + 2 + k, ys[call + 2 + k], y)
        for f in range(call + 2 + len(path), following[0] + 2):
            assert ys[f] == target, (run, f, ys[f], target)
    # The first step's walker waits at its spawn point until the attack clip's flash, then walks away.
    first = got_units[1].split()[1]
    places = every(f"position {first}")
    assert len({places[f] for f in range(1, release)}) == 1, (run, first)
    assert places[release + 2] != places[release - 1], (run, first, places[release - 1], places[release + 2])
    # The HUD's countdown: the level's clock less one from the phase's start until the engage starts the clock.
    engage = min(f for f, s in states.items() if s == "AttackAnimWaitState")
    for frame in range(1, engage + 1):
        digits = [every(f"sprite CountdownDigit{i}")[frame].split()[6] for i in (0, 1)]
        assert digits == ["digit_" + c for c in "%02d" % (clock - 1)], (run, frame, digits)
print("the attack phase's readings are the computed ones")
PY
    fail "the attack phase's readings are not the computed ones"
echo PASS
