#!/usr/bin/env bash
# The guided first fight's seven steps in the game's fight scene through the fight harness (mode 0, the tutorial not
# done, frame clock 0.05). The fixed stick walks the fighter in two stretches with still frames between; the plan
# calls the fight's notices at chosen frames, each first at a step it does not belong to. Every frame: the step and
# its counters follow the notices (20 moving frames end step 0, the 4th contact A step 2, contact B step 3, the 2nd
# right-half hit step 4, the targets step 5; a 5th contact and a 3rd hit change nothing); each step's line comes at
# the first frame 0.75 s of game time after its start; both halves locked from the start, the left one freed 1.0 s
# after step 0, the right one at step 2's end; the overlay's clip playing from the overlay's showing, stopped at
# each segment's pause event, its time held until the next step's line sets its speed back to 1; the boss in its
# idle state at the last step's line and the fight finished 2.0 s later: the overlay off, the results scene next,
# one consumable unit and the tutorial flag stored.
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

# The notices: frame, operation. Each step's own notice comes after one of another step.
cat >"$work/notices.txt" <<'TXT'
75 NotifyContactA
76 OnRightZoneHit
77 NotifyContactB
78 OnTargetsCleared
80 OnLeftZoneMove
98 OnRightZoneHit
100 NotifyContactA
102 NotifyContactA
104 NotifyContactA
106 NotifyContactA
108 NotifyContactA
110 OnTargetsCleared
125 NotifyContactB
140 OnRightZoneHit
145 OnRightZoneHit
150 OnRightZoneHit
160 NotifyContactB
170 OnTargetsCleared
TXT
frames=260
{
    while read -r frame operation; do
        echo "at $frame invoke GameFlow FightTutorial $operation"
    done <"$work/notices.txt"
    for field in step moveFrames contactCount rightHitCount; do
        echo "every field GameFlow FightTutorial $field"
    done
    echo "every field Player PlayerMover GetMoveVector"
    echo "every field TouchControls LeftTouchZone inputEnabled"
    echo "every field TouchControls RightTouchZone inputEnabled"
    echo "every states TutorialOverlay"
    echo "every active TutorialOverlay"
    echo "every field Boss FightController stateMachine.currentState"
    echo "every time"
    echo "every named HarnessResults"
    echo "at $((frames - 1)) invoke Services/PrefsStore PrefsStore GetInt power_charges"
    echo "at $((frames - 1)) invoke Services/PrefsStore PrefsStore GetBool tutorial_done"
} >"$work/plan.txt"

# The fixed stick's place from its prefab; two stretches of a held drag (player frames), still frames between.
python3 - "$prefabs_folder" "$work/touches.txt" <<'PY' || fail "cannot write the session"
import sys, tutorial_frames
lines = tutorial_frames.stick_stretches(tutorial_frames.stick_place(sys.argv[1]), ((20, 32), (40, 52)))
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
PY

# The done run: the tutorial already done, no notices (the fight sends none then).
grep -v " invoke GameFlow FightTutorial " "$work/plan.txt" >"$work/plan_done.txt"
for run in a b done; do
    done_flag=false plan="$work/plan.txt"
    [ "$run" = done ] && done_flag=true plan="$work/plan_done.txt"
    harness_bundle "$run" "{\"m_Mode\": 0, \"m_TutorialDone\": $done_flag, \"m_PowerCharges\": 3,
        \"m_CommonBalance\": 40, \"m_PremiumBalance\": 2, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\"}"
    write_preference_file "$bundle/home_$run" '{"settings.control_scheme": "FixedStick",
        "settings.option_mode": "OptionFirst", "settings.scheme_option": "True", "settings.music": "True",
        "settings.sound": "True"}'
    write_fight_plan "$bundle/home_$run" <"$plan"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/touches.txt"
    no_exceptions "$run"
    grep "^FightProbe: \|^FightTutorial: " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/a.lines" "$work/b.lines" || { diff "$work/a.lines" "$work/b.lines" | head; fail "two runs differ"; }

python3 - "$work" "$names" "$frames" "$scene" <<'PY' || fail "the tutorial's readings are not the computed ones"
import sys
import prefs_lib, probe_frames, tutorial_frames
from fight_description import Description
from single_text import f32
work, names, frames, scene = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
t = prefs_lib.registry(names)
lines = open(f"{work}/a.lines").read().split("\n")
def every(reading):
    return probe_frames.frames_of(lines, reading)
notices = {}
for line in open(f"{work}/notices.txt").read().split("\n"):
    if line:
        frame, operation = line.split()
        notices[int(frame)] = operation
time = {f: f32(float(v)) for f, v in every("time").items()}
def due(frame, seconds):
    return tutorial_frames.due(time, frame, seconds)
def first_true(reading):
    return next(f for f, v in sorted(every(reading).items()) if v == "true")

# The model: the steps and counters frame by frame from the mover's input and the notices.
moving = {f: v != "0 0" for f, v in every("field Player PlayerMover GetMoveVector").items()}
step, counters, advances, step_of = 0, {"moveFrames": 0, "contactCount": 0, "rightHitCount": 0}, {}, {}
left_free = right_free = None
for frame in range(1, frames):
    operation = notices.get(frame)
    before = step
    # The flow object's behaviours update before the player's: the tutorial reads the direction the mover kept from
    # the frame before.
    if step == 0 and moving.get(frame - 1) and counters["moveFrames"] <= 20:
        counters["moveFrames"] += 1
        if counters["moveFrames"] == 20:
            step += 1
            left_due = due(frame, 1.0)
    if operation == "OnLeftZoneMove" and step == 1:
        step += 1
    elif operation == "NotifyContactA" and step == 2:
        counters["contactCount"] += 1
        if counters["contactCount"] == 4:
            step += 1
            right_free = frame
    elif operation == "NotifyContactB" and step == 3:
        step += 1
    elif operation == "OnRightZoneHit" and step == 4:
        counters["rightHitCount"] += 1
        if counters["rightHitCount"] == 2:
            step += 1
    elif operation == "OnTargetsCleared" and step == 5:
        step += 1
    if step != before:
        advances[step] = frame
    step_of[frame] = (step, dict(counters))
assert sorted(advances) == list(range(1, 7)), advances
left_free = first_true("field TouchControls LeftTouchZone inputEnabled")
assert left_free == left_due, (left_free, left_due)
# Each step's line names the step of its own frame, at the frame 0.75 s after the step began.
logged = tutorial_frames.step_lines(lines, t["TutorialStepLogPrefix"])
assert [s for _, s in logged] == list(range(1, 7)), logged
for (frame, logged_step), began in zip(logged, [advances[s] for s in range(1, 7)]):
    assert frame == due(began, 0.75), (logged_step, frame, began)
shown = {s: f for f, s in logged}
finish = due(shown[6], 2.0)
# The overlay off (an inactive root, which the probe's search does not find) and the results scene in the next
# frame: a load asked for in a frame is done in the next.
assert every("active TutorialOverlay")[finish] == "missing", finish
for frame in range(1, min(finish, frames)):
    want_step, want = step_of[frame]
    assert every("field GameFlow FightTutorial step")[frame] == str(want_step), (frame, want_step)
    for name, value in want.items():
        assert every(f"field GameFlow FightTutorial {name}")[frame] == str(value), (frame, name, value)
    # The halves: both locked from the start, the left freed 1.0 s after step 0, the right at step 2's end.
    assert every("field TouchControls LeftTouchZone inputEnabled")[frame] == str(frame >= left_free).lower(), frame
    assert every("field TouchControls RightTouchZone inputEnabled")[frame] == str(frame >= right_free).lower(), frame
# Step 0 took stretches of moving frames with still frames between.
stretch = [f for f in range(1, advances[1]) if moving[f]]
assert len(stretch) == 20 and stretch[-1] - stretch[0] > 19, stretch

# The overlay: shown from the start; its clip plays until a segment's pause event (the first frame whose clip time
# reaches the pause), then holds its time with speed 0 until the next step's line sets speed 1.
d = Description(scene, [])
clip = next(o for o in d.records
            if o["class"] == "AnimationClip" and o["fields"]["m_Name"] == "TutorialSteps")["fields"]
pauses = sorted(e["time"] for e in clip["m_Events"] if e["functionName"] == t["kPauseTutorialOverlayEvent"])
assert len(pauses) == 7, pauses
states = {f: v.split() for f, v in every("states TutorialOverlay").items()}
# A step's line while its segment still plays changes nothing: the clip goes on to that segment's pause, and the
# next line resumes it.
segment, playing, lines_at = 0, True, set(shown.values())
for frame in range(1, min(finish, frames)):
    assert every("active TutorialOverlay")[frame] == "self true hierarchy true", frame
    name, clip_time, speed, _ = states[frame]
    assert name == "TutorialSteps", states[frame]
    now = f32(float(clip_time))
    if playing:
        # The pause event's frame reads the clip stopped at the event's time.
        pause = f32(pauses[segment])
        assert (speed == "0" and now == pause) or (speed == "1" and now < pause), (frame, states[frame], pause)
        if speed == "0":
            playing, segment = False, segment + 1
    elif frame in lines_at:
        assert speed == "1" and now > f32(pauses[segment - 1]), (frame, states[frame])
        playing = True
    else:
        assert speed == "0" and now == f32(pauses[segment - 1]), (frame, states[frame], pauses[segment - 1])
# Every segment up to the last step's was reached.
assert segment >= 6, segment
# The last step: the boss back in its first state at the line, the finish 2.0 s later.
assert every("field Boss FightController stateMachine.currentState")[shown[6]] == "TavixGame.BossIdleState"
assert every("named HarnessResults")[finish] == "0" and every("named HarnessResults")[finish + 1] == "1", finish
want = {"invoke Services/PrefsStore PrefsStore GetInt power_charges": "1",
        "invoke Services/PrefsStore PrefsStore GetBool tutorial_done": "true"}
for reading, value in want.items():
    assert every(reading)[frames - 1] == value, (reading, every(reading))
# The tutorial done: the overlay never shown, both halves free from the first frame; the step-0 counting still moves
# the step to 1 on the 20th moving frame, its line follows 0.75 s later, and nothing else.
lines = open(f"{work}/done.lines").read().split("\n")
time = {f: f32(float(v)) for f, v in every("time").items()}
moving = {f: v != "0 0" for f, v in every("field Player PlayerMover GetMoveVector").items()}
counted = [f for f in range(1, frames) if moving.get(f - 1)]
assert len(counted) >= 20, counted
advance = counted[19]
for frame in range(1, frames):
    assert every("field GameFlow FightTutorial step")[frame] == ("1" if frame >= advance else "0"), frame
    assert every("active TutorialOverlay")[frame] == "missing", frame
    for half in ("LeftTouchZone", "RightTouchZone"):
        assert every(f"field TouchControls {half} inputEnabled")[frame] == "true", (frame, half)
    assert every("named HarnessResults")[frame] == "0", frame
following = [i for i, l in enumerate(lines) if l.startswith(t["TutorialStepLogPrefix"])]
assert [lines[i] for i in following] == [t["TutorialStepLogPrefix"] + "1"], following
assert lines[following[0] + 1].startswith("FightProbe: frame %d " % due(advance, 0.75)), lines[following[0] + 1]
print("the tutorial's readings are the computed ones")
PY
echo "PASS"
