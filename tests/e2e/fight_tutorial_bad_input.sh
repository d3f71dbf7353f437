#!/usr/bin/env bash
# The guided first fight on broken scenes and early calls, in the game's fight scene through the fight harness (mode
# 0, frame clock 0.05), each scene a copy of the staged one:
# - no touch controls (the object inactive, so no search finds it): the start raises the null reference where it
#   locks the halves, once, after it has shown the overlay; the player was never looked up, so each later frame's
#   step-0 count raises where it reads the mover; the fight goes on to its last frame, the step stays 0. With the
#   tutorial done the start looks for no controls: nothing raises and the count still reads the mover.
# - an overlay without its clip: the plan moves the steps on; each step's line is logged 0.75 s after its step and
#   the instruction's showing then raises, once a step; a pause called on the overlay (directly and through the
#   overlay's event receiver) raises too; the last step's raise comes before the boss's reset and the finish, so the
#   fight never finishes; every frame goes on.
# - the notices before the start (the tutorial's behaviour disabled in the scene): each of the five, the contacts
#   five times, changes no step and no counter and raises nothing; enabled later, the start shows the overlay and
#   locks both halves in that frame.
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
frame_clock=0.05

# The three broken copies of the fight scene.
python3 - "$scene" "$work" <<'PY' || fail "the broken scenes were not written"
import json, sys
scene, work = sys.argv[1:3]
def load():
    d = json.load(open(scene))
    return d, {o["id"]: o for o in d["objects"] if "id" in o}
def named(d, name):
    return next(o for o in d["objects"] if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
def script_class(by_id, component):
    script = component["fields"].get("m_Script")
    return by_id[script[1:]]["fields"].get("m_ClassName") if script else None

d, by_id = load()
controls = named(d, "TouchControls")
assert controls["fields"]["m_IsActive"] is True
controls["fields"]["m_IsActive"] = False
json.dump(d, open(f"{work}/no_controls.json", "w"), indent=1)

d, by_id = load()
overlay = named(d, "TutorialOverlay")
clips = [c["component"] for c in overlay["fields"]["m_Component"] if by_id[c["component"][1:]]["class"] == "Animation"]
assert len(clips) == 1, clips
overlay["fields"]["m_Component"] = [c for c in overlay["fields"]["m_Component"] if c["component"] not in clips]
d["objects"] = [o for o in d["objects"] if o.get("id") != clips[0][1:]]
json.dump(d, open(f"{work}/no_clip.json", "w"), indent=1)

d, by_id = load()
flow = named(d, "GameFlow")
tutorials = [by_id[c["component"][1:]] for c in flow["fields"]["m_Component"]
             if script_class(by_id, by_id[c["component"][1:]]) == "FightTutorial"]
assert len(tutorials) == 1, tutorials
tutorials[0]["fields"]["m_Enabled"] = False
json.dump(d, open(f"{work}/early.json", "w"), indent=1)
PY
cp "$work/scenes.txt" "$work/scenes_game.txt"
# The scene's pictures are files of its own folder: the copies take them along.
cp -r "$(dirname "$scene")/art" "$work/art" || fail "the scene's art was not copied"

readings() {
    for field in step moveFrames contactCount rightHitCount; do
        echo "every field GameFlow FightTutorial $field"
    done
    echo "every active TutorialOverlay"
    echo "every field TouchControls LeftTouchZone inputEnabled"
    echo "every field TouchControls RightTouchZone inputEnabled"
    echo "every named HarnessResults"
    echo "every time"
}
frames=200
# The overlay without its clip: the steps moved on by plan (step 0 by its own operation, the others by their
# notices), two pauses.
cat >"$work/notices_no_clip.txt" <<'TXT'
3 AdvanceStep
20 PauseOverlay
30 OnLeftZoneMove
50 NotifyContactA
51 NotifyContactA
52 NotifyContactA
53 NotifyContactA
70 NotifyContactB
90 OnRightZoneHit
92 OnRightZoneHit
110 OnTargetsCleared
TXT
# Before the start: every notice, the contacts five times, then the behaviour enabled at frame 40.
cat >"$work/notices_early.txt" <<'TXT'
2 OnLeftZoneMove
3 NotifyContactA
4 NotifyContactA
5 NotifyContactA
6 NotifyContactA
7 NotifyContactA
8 NotifyContactB
9 OnRightZoneHit
10 OnRightZoneHit
11 OnRightZoneHit
12 OnTargetsCleared
TXT
enable_frame=40
{
    readings
    echo "every field Player PlayerMover GetMoveVector"
} >"$work/plan_no_controls.txt"
{
    readings
    while read -r frame operation; do
        echo "at $frame invoke GameFlow FightTutorial $operation"
    done <"$work/notices_no_clip.txt"
    echo "at 21 invoke TutorialOverlay OverlayAnimationEvents PauseTutorialOverlay"
    echo "every field Boss FightController stateMachine.currentState"
    echo "at $((frames - 1)) invoke Services/PrefsStore PrefsStore GetInt power_charges"
} >"$work/plan_no_clip.txt"
{
    readings
    while read -r frame operation; do
        echo "at $frame invoke GameFlow FightTutorial $operation"
    done <"$work/notices_early.txt"
    echo "at $enable_frame invoke GameFlow FightTutorial set_enabled true"
} >"$work/plan_early.txt"
: >"$work/touches.txt"

# run NAME SCENE DONE: a bundle of the broken scene SCENE with the tutorial flag DONE, played for $frames frames on
# the plan of SCENE; the log in $work/NAME.log.
run() {
    sed "2s|.*|FightSceneName $work/$2.json|" "$work/scenes_game.txt" >"$work/scenes.txt"
    harness_bundle "$1" "{\"m_Mode\": 0, \"m_TutorialDone\": $3, \"m_PowerCharges\": 3, \"m_CommonBalance\": 40,
        \"m_PremiumBalance\": 2, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\"}"
    export HOME="$bundle/home_$1"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/plan_$2.txt"
    run_bundle "$bundle" 300 --screen 480x320@1 --virtual-time --frame-clock "$frame_clock" --random-seed 1 \
        --frames "$frames" --touch-script "$work/touches.txt" >"$work/$1.log"
    expect_status "$status" 0 "tavix-player on the $1 run"
}
run no_controls no_controls false
run no_controls_done no_controls true
run no_clip no_clip false
run early early false

python3 - "$work" "$names" "$frames" "$enable_frame" <<'PY' || fail "the broken tutorials' runs are not the computed ones"
import sys
import prefs_lib, probe_frames
from single_text import f32
work, names, frames, enable_frame = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
t = prefs_lib.registry(names)
prefix = t["TutorialStepLogPrefix"]
def log(run):
    return open(f"{work}/{run}.log").read().split("\n")
def readings(run):
    lines = [l for l in log(run) if l.startswith("FightProbe: ")]
    return lambda reading: probe_frames.frames_of(lines, reading)
def events(run):
    """The run's step lines, probe frames and exceptions in log order: ("frame", n), ("step", n), or ("raised",
    kind, the first game method of its trace)."""
    lines, out = log(run), []
    for i, line in enumerate(lines):
        if line.startswith("FightProbe: frame "):
            out.append(("frame", int(line.split()[2])))
        elif line.startswith(prefix):
            out.append(("step", int(line[len(prefix):])))
        elif "Exception: " in line and not line.startswith("FightProbe: "):
            trace = []
            for after in lines[i + 1:]:
                if not after.strip().startswith("at "):
                    break
                trace.append(after.strip())
            where = next((w for w in trace if w.startswith("at TavixGame.")), "")
            out.append(("raised", line.split(":")[0], where.split(" (")[0][len("at TavixGame."):]))
    return out
def raised_by_frame(run):
    """Each exception with the frame it came in: the probe's frame line follows a frame's updates."""
    found, pending = [], []
    for event in events(run):
        if event[0] == "frame":
            found += [(event[1], e[1], e[2]) for e in pending]
            pending = []
        elif event[0] == "raised":
            pending.append(event)
    return found + [(None, e[1], e[2]) for e in pending]
def ran_all(run):
    assert f"tavix-player: {frames} frames ran," in open(f"{work}/{run}.log").read(), run
def due(run, frame, seconds):
    time = {f: f32(float(v)) for f, v in readings(run)("time").items()}
    at = time[frame] + seconds
    return next(f for f in range(frame + 1, frames) if time[f] >= at - 1e-3)

# No touch controls, not done: the start's raise once (in the first frame), then the count's raise every frame. The
# flow's and the boss's own starts look the controls up too, and raise once each in the first frame, done or not.
others = [(1, "NullReferenceException", "GameFlowManager.Awake"), (1, "NullReferenceException", "FightController.Start")]
run = "no_controls"
ran_all(run)
at = readings(run)
raised = raised_by_frame(run)
mine = [r for r in raised if r[2].startswith("FightTutorial.")]
assert sorted(r for r in raised if r not in mine) == sorted(others), raised[:4]
assert mine[0] == (1, "NullReferenceException", "FightTutorial.Start"), mine[:3]
assert mine[1:] == [(f, "NullReferenceException", "FightTutorial.Update") for f in range(1, frames)], mine[:4]
# The overlay was shown before the raise; the step never moves; the fight's clock runs on.
for frame in range(1, frames):
    assert at("active TutorialOverlay")[frame] == "self true hierarchy true", frame
    assert at("field GameFlow FightTutorial step")[frame] == "0", frame
    assert at("named HarnessResults")[frame] == "0", frame
time = {f: f32(float(v)) for f, v in at("time").items()}
assert all(time[f + 1] > time[f] for f in range(2, frames - 1)), "the fight's clock stopped"

# No touch controls, done: nothing raises; the count reads the mover (still: no touches), the overlay never shown.
run = "no_controls_done"
ran_all(run)
at = readings(run)
assert sorted(raised_by_frame(run)) == sorted(others), raised_by_frame(run)[:4]
for frame in range(1, frames):
    assert at("active TutorialOverlay")[frame] == "missing", frame
    assert at("field GameFlow FightTutorial step")[frame] == "0", frame
    assert at("field GameFlow FightTutorial moveFrames")[frame] == "0", frame

# The overlay without its clip.
run = "no_clip"
ran_all(run)
at = readings(run)
notices = {}
for line in open(f"{work}/notices_no_clip.txt").read().split("\n"):
    if line:
        frame, operation = line.split()
        notices[int(frame)] = operation
advances, step, contacts, hits = {}, 0, 0, 0
for frame in sorted(notices):
    operation, before = notices[frame], step
    if operation == "AdvanceStep" or (operation == "OnLeftZoneMove" and step == 1) or \
            (operation == "NotifyContactB" and step == 3) or (operation == "OnTargetsCleared" and step == 5):
        step += 1
    elif operation == "NotifyContactA" and step == 2:
        contacts += 1
        step += contacts == 4
    elif operation == "OnRightZoneHit" and step == 4:
        hits += 1
        step += hits == 2
    if step != before:
        advances[step] = frame
assert sorted(advances) == list(range(1, 7)), advances
for frame in range(1, frames):
    want = max([s for s, f in advances.items() if f <= frame], default=0)
    assert at("field GameFlow FightTutorial step")[frame] == str(want), (frame, want)
# Each step's line in the frame 0.75 s after its step, and right after it the showing's raise; the two pauses'
# raises in their frames (the direct call's and the event receiver's, which the probe reports as raised).
order = events(run)
shown = {}
for i, event in enumerate(order):
    if event[0] == "step":
        frame = next(e[1] for e in order[i:] if e[0] == "frame")
        shown[event[1]] = frame
        assert order[i + 1] == ("raised", "NullReferenceException", "FightTutorial.ShowStep"), order[i:i + 3]
assert sorted(shown) == list(range(1, 7)), shown
for s, frame in shown.items():
    assert frame == due(run, advances[s], 0.75), (s, frame, advances[s])
raised = raised_by_frame(run)
assert [r for r in raised if r[2] != "FightTutorial.ShowStep"] == [], raised
assert [r[0] for r in raised] == [shown[s] for s in range(1, 7)], raised
probe = [l for l in log(run) if " raised " in l and l.startswith("FightProbe: ")]
assert len(probe) == 2 and all(l.endswith("raised System.NullReferenceException") for l in probe), probe
assert "PauseOverlay" in probe[0] and "PauseTutorialOverlay" in probe[1], probe
# The last raise came before the finish: 2.0 s after the last line the fight is still on, the overlay shown, the
# charges as the harness stored them.
assert due(run, shown[6], 2.0) < frames - 2
for frame in range(1, frames):
    assert at("named HarnessResults")[frame] == "0", frame
    assert at("active TutorialOverlay")[frame] == "self true hierarchy true", frame
assert at("invoke Services/PrefsStore PrefsStore GetInt power_charges")[frames - 1] == "3"

# Before the start: no notice moves anything or raises; the behaviour enabled, its start shows the overlay and locks
# both halves before that frame's readings (a behaviour starts before its first update, and the frame the plan
# enables it in still updates it).
run = "early"
ran_all(run)
at = readings(run)
assert raised_by_frame(run) == [], raised_by_frame(run)[:3]
assert [l for l in log(run) if " raised " in l] == []
for frame in range(1, frames):
    for field in ("step", "moveFrames", "contactCount", "rightHitCount"):
        assert at(f"field GameFlow FightTutorial {field}")[frame] == "0", (frame, field)
    started = frame >= enable_frame
    assert at("active TutorialOverlay")[frame] == ("self true hierarchy true" if started else "missing"), frame
    for half in ("LeftTouchZone", "RightTouchZone"):
        assert at(f"field TouchControls {half} inputEnabled")[frame] == str(not started).lower(), (frame, half)
print("the broken tutorials' runs are the computed ones")
PY
echo "PASS"
