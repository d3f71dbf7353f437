#!/usr/bin/env bash
# The boss's controller in the game's fight scene through the fight harness (480x320@1, virtual time): a fixture
# phase script of six patterns (a downloaded copy of the document) in mode 0, the start pattern 5 given by the
# developer's preference. A hit of 95 on the first step (a set piece, energy 100) shows all eighteen damage-stage
# objects (in a screenshot, each its spot's colour where the description puts it; the boss's picture there again
# once the step's end has reset the stages), leaves 5 energy and the HUD's boss bar at 5 % of its width, and starts
# the fourth stage's puffs: after the engine's catch-up, one every 0.1 s of game time, each in its box beside the
# boss, until the step ends. Then StopTimers script messages (--script-messages) step the script: the pattern index,
# step index and current phase read every frame follow the document and the mode's rule (after the last step of the
# last pattern the index steps back by 4) from the frame after each message's arrival. A freeze of 4 s in the wave the last message steps into (no
# clip of the boss's playing, so it saves none) tints the boss's sprite frost-blue, blinks it from 2.5 s every 0.1 s
# and leaves it white at 4 s, frame by frame as the frame clock gives. The game flow's pause (the idle clip started
# just before it) holds every boss clip
# (speeds 0, times still) and its resume gives every clip the one speed kept. The boss clips' cue events sound in
# the frames whose clip steps (the frame clock at the clips' speeds, 1.2 for the idle clip) sweep the events' times.
# The remarks, switched on with little left on their timer, show one of the three in the banner the frame the timer
# runs out, and start the timer again. Two runs give the same log and screenshots.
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

cat >"$work/phase_script.xml" <<'XML'
<script start="1">
  <p id="0"><s phase="set_piece"/><s phase="wave"/></p>
  <p id="1"><s phase="attack"/><s phase="wave" d="castle"/></p>
  <p id="2"><s phase="pursuit"/><s phase="set_piece"/></p>
  <p id="3"><s phase="wave"/></p>
  <p id="4"><s phase="attack"/></p>
  <p id="5"><s phase="set_piece" d="harbour"/><s phase="pursuit"/></p>
</script>
XML

# The fight's pickup pools (content/fight_prefabs.py), whose copies out the depth sorter counts.
pickup_pools="PickupCoin PickupCoins PickupHeal PickupMultiplier PickupShield PickupClear PickupPower PickupFreeze PickupGem PickupRandom"
# The acts and the frames they run at; the readings of every frame and of frame 4. The StopTimers calls come as
# script messages at the player's frames (which count the boot scene's frames too), each with one to the probe that
# logs the fight frame it arrived in.
message_frames="34 37 41"
# The freeze after the attack phase's end clip (a freeze during a phase's start or end clip is lost), the pause after
# the freeze.
freeze_frame=70
pause_frame=200
resume_frame=209
# The player's frames of the two screenshots: the stages shown (before the first StopTimers) and hidden again (after
# it, before the freeze's tint).
shown_shot=20
hidden_shot=40
# The remarks: switched on with a short time left on their timer.
remark_frame=212
remark_left=0.15
{
    echo "at 2 invoke Boss FightController TakeDamage 95"
    echo "every field GameFlow GameFlowManager patternIndex"
    echo "every field Boss FightController sequencer.stepIndex"
    for test in IsAttackPhaseCurrent IsPursuitPhaseCurrent IsWavePhaseCurrent; do
        echo "every field Boss FightController $test"
    done
    for stage in A B C D; do
        count=4
        [ "$stage" = D ] && count=6
        for index in $(seq 1 $count); do
            echo "at 4 read renderer Damage$stage$index"
        done
    done
    echo "at $freeze_frame invoke Boss FightController Freeze 4"
    echo "every sprite Boss"
    echo "every sounds"
    echo "every legacy Boss"
    echo "every time"
    echo "every spawned PuffEffect"
    echo "every position Boss"
    # The pickups out: each one sorted below the boss sets the boss one step further back.
    for pool in $pickup_pools; do
        echo "every pool $pool"
    done
    echo "every states Boss"
    # The wave the last message steps into plays no clip of the boss's: the idle clip started a little before the
    # pause, so the pause has a playing clip to hold.
    echo "at $((pause_frame - 6)) invoke Boss FightController PlayUnlessStunned Idle"
    echo "at $pause_frame invoke GameFlow GameFlowManager PauseFight"
    echo "at $resume_frame invoke GameFlow GameFlowManager ResumeFight"
    echo "at $remark_frame invoke Boss FightController EnableRemarks"
    echo "at $remark_frame set Boss FightController remarkTimer $remark_left"
    echo "every field Boss FightController remarkTimer"
    echo "every text BannerText"
    echo "at 4 read field Boss FightController energy"
    echo "at 4 read field Boss FightController energyDepleted"
    echo "at 4 read field BossBar sp2dSlicedSprite panelSize"
} >"$work/plan.txt"
: >"$work/touches.txt"
for frame in $message_frames; do
    printf 'f%s\tBoss\tStopTimers\nf%s\tFightProbe\tOnScriptMessage\ttext\tStopTimers\n' "$frame" "$frame"
done >"$work/messages.txt"

frames=222
for run in a b; do
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 3, "m_CommonBalance": 40,
                            "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": "5"}'
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    write_fight_document "$bundle/home_$run" phase_script "$work/phase_script.xml"
    play "$bundle/home_$run" "$work/$run.log" "$frames" 480x320@1 "$work/touches.txt" \
        --screenshot-at "$shown_shot:$work/$run-shown.png" --screenshot-at "$hidden_shot:$work/$run-hidden.png" \
        --script-messages "$work/messages.txt"
done
for shot in shown hidden; do
    cmp -s "$work/a-$shot.png" "$work/b-$shot.png" || fail "two runs drew different $shot screenshots"
done

python3 - "$work" "$names" "$frames" "$message_frames" "$freeze_frame" "$scene" "$pause_frame" "$resume_frame" \
    "$shown_shot $hidden_shot" "$remark_frame $remark_left" "$pickup_pools" <<'PY' ||
import json, os, re, sys
import prefs_lib
from fight_description import Description, Placement
from fight_pixels import near
from png_rows import load
work, names, frames, message_frames = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split()
freeze_frame = int(sys.argv[5])
scene = json.load(open(sys.argv[6]))
pause_frame, resume_frame = int(sys.argv[7]), int(sys.argv[8])
shown_shot, hidden_shot = map(int, sys.argv[9].split())
remark_frame, remark_left = int(sys.argv[10].split()[0]), float(sys.argv[10].split()[1])
PICKUP_POOLS = sys.argv[11].split()
clock = 0.0333333
t = prefs_lib.registry(names)
# The fixture's patterns by position: each step's phase name.
patterns = [["set_piece", "wave"], ["attack", "wave"], ["pursuit", "set_piece"], ["wave"], ["attack"],
            ["set_piece", "pursuit"]]
failures = []

def lines_of(run):
    return [l.rstrip("\n") for l in open(f"{work}/{run}.log") if l.startswith("FightProbe: frame ")]

def reading(run, frame, what):
    prefix = f"FightProbe: frame {frame} {what}: "
    found = [l[len(prefix):] for l in lines_of(run) if l.startswith(prefix)]
    if len(found) != 1:
        failures.append(f"run {run} frame {frame}: {len(found)} lines for {what}")
        return None
    return found[0]

def expect(run, what, actual, expected):
    if actual != expected:
        failures.append(f"run {run}, {what}: {actual!r}, expected {expected!r}")

# The messages arrive after the probe's look of a frame: the next frame's readings are the first to show them. They
# come one each in the order sent, before the frames of the player they were sent for (whose count includes the boot
# scene's).
arrivals = {run: [int(m.group(1)) for m in re.finditer(r"^FightProbe: frame (\d+) message: StopTimers$",
                                                        open(f"{work}/{run}.log").read(), re.M)] for run in "ab"}
stops = [frame + 1 for frame in arrivals["a"]]
expect("a", "messages", len(stops), len(message_frames))
expect("b", "messages' frames", arrivals["b"], arrivals["a"])
for sent, arrived in zip(message_frames, arrivals["a"]):
    expect("a", f"message of the player's frame {sent}", 0 < int(sent) - arrived <= 3, True)

# The script from the start pattern 5, step 0; each StopTimers steps on: the next step, else the next pattern, and
# after the last pattern (mode 0) back by 4.
def position(frame):
    pattern, step = 5, 0
    for stop in stops:
        if stop <= frame:
            if step + 1 < len(patterns[pattern]):
                step += 1
            else:
                step = 0
                pattern = pattern + 1 if pattern + 1 < len(patterns) else pattern - 4
    return pattern, step

for run in ("a", "b"):
    # The probe reads from its first frame to the run's last but one.
    for frame in range(1, frames):
        pattern, step = position(frame)
        phase = patterns[pattern][step]
        expect(run, f"frame {frame} pattern", reading(run, frame, "field GameFlow GameFlowManager patternIndex"),
               str(pattern))
        expect(run, f"frame {frame} step", reading(run, frame, "field Boss FightController sequencer.stepIndex"),
               str(step))
        for test, name in (("IsAttackPhaseCurrent", "attack"), ("IsPursuitPhaseCurrent", "pursuit"),
                           ("IsWavePhaseCurrent", "wave")):
            expect(run, f"frame {frame} {test}", reading(run, frame, f"field Boss FightController {test}"),
                   "true" if phase == name else "false")
    # The hit of 95 of 100 at frame 2, on the start pattern's set piece: every stage reached (0.05 <= 0.1).
    assert patterns[position(2)[0]][position(2)[1]] == "set_piece"
    energy = 100 - 95
    for stage, count in (("A", 4), ("B", 4), ("C", 4), ("D", 6)):
        for index in range(1, count + 1):
            expect(run, f"Damage{stage}{index}", reading(run, 4, f"renderer Damage{stage}{index}"), "true")
    expect(run, "energy", reading(run, 4, "field Boss FightController energy"), str(energy))
    expect(run, "depleted", reading(run, 4, "field Boss FightController energyDepleted"), "false")
    # The boss bar: 100 x 8 full, its width the energy's fraction.
    expect(run, "boss bar", reading(run, 4, "field BossBar sp2dSlicedSprite panelSize"), f"{100 * energy // 100} 8")

# The freeze of 4 s from the freeze frame: the boss's sprite frost-blue, from 2.5 s a blink every 0.1 s (the first
# to white), white from 4 s on; white before it. Frames on a blink's own time are left out (which side of it they
# fall is the clock's rounding), so are those before the reading of the freeze frame.
frost, white = "0.54 0.78 1 1", "1 1 1 1"
for run in ("a", "b"):
    checked = 0
    for frame in range(1, frames):
        colour = (reading(run, frame, "sprite Boss") or "").split(" sprite ")[0].replace("colour ", "")
        since = (frame - freeze_frame) * clock
        blinks = (since - 2.5) / 0.1
        if frame < freeze_frame:
            expected = white
        elif abs(blinks - round(blinks)) < 0.05 or abs(since - 4.0) < 0.005:
            continue
        elif since > 4.0:
            expected = white
        elif since > 2.5:
            expected = white if (int(blinks // 1) + 1) % 2 == 1 else frost
        else:
            expected = frost
        expect(run, f"frame {frame} boss colour ({since:.4f} s after the freeze)", colour, expected)
        checked += 1
    expect(run, "colour frames checked", checked > 100, True)

# The boss clips' cue events in the player: each clip's time read every frame steps by the frame clock times the
# clip's speed (the idle clip's 1.2, the frozen clip's 1), and an event sounds in the frame whose step sweeps its time
# (a looping clip's event again every length). The events, their times and the clips' lengths are the scene's.
objects = {o["id"]: o for o in scene["objects"]}
boss = next(o for o in scene["objects"] if o["class"] == "GameObject" and o["fields"]["m_Name"] == t["kBossObjectName"])
animation = next(o for o in scene["objects"] if o["class"] == "Animation" and o["fields"]["m_GameObject"] == "@" + boss["id"])
clips = {objects[ref[1:]]["fields"]["m_Name"]: objects[ref[1:]]["fields"] for ref in animation["fields"]["m_Animations"]}

def clip_length(fields):
    return max(key["time"] for kind in ("m_PositionCurves", "m_ScaleCurves", "m_RotationCurves", "m_FloatCurves")
               for curve in fields.get(kind, []) for key in curve["curve"]["m_Curve"])

def states(run, frame):
    """The boss's legacy states in the animation's order: name -> (time, speed, playing)."""
    found = {}
    for entry in (reading(run, frame, "states Boss") or "").split(","):
        name, time, speed, playing = entry.split()
        found[name] = (float(time), float(speed), playing == "true")
    return found

for name in (t["kAnimIdle"], t["kAnimFrozen"]):
    assert [e["functionName"] for e in clips[name]["m_Events"]], name
for run in ("a", "b"):
    # The game flow's pause zeroes every state's speed and keeps one, the last state's in the animation's order; the
    # clips' times stand still until the resume gives every state that one speed.
    before_pause = states(run, pause_frame - 1)
    saved = list(before_pause.values())[-1][1]
    expect(run, "states", sorted(before_pause), sorted(clips))
    for frame in range(pause_frame, resume_frame):
        now = states(run, frame)
        expect(run, f"frame {frame} paused speeds", {n: v[1] for n, v in now.items()}, {n: 0.0 for n in clips})
        expect(run, f"frame {frame} paused times", {n: v[0] for n, v in now.items()},
               {n: v[0] for n, v in before_pause.items()})
    for frame in range(resume_frame, frames):
        expect(run, f"frame {frame} resumed speeds", {n: v[1] for n, v in states(run, frame).items()},
               {n: saved for n in clips})
    assert before_pause[t["kAnimIdle"]][2], "the idle clip plays at the pause"

    def speed(clip, frame):
        # The idle clip plays at 1.2, the others at 1, until the resume's one speed.
        if frame > resume_frame:
            return saved
        return 1.2 if clip == t["kAnimIdle"] else 1.0

    legacy = {}
    for frame in range(1, frames):
        words = (reading(run, frame, "legacy Boss") or "clip none").split()
        legacy[frame] = (words[1], float(words[3])) if len(words) == 4 else (None, None)
    heard = {}
    for frame in range(1, frames):
        for sound in (reading(run, frame, "sounds") or "none").split(","):
            if sound.startswith("boss_"):
                heard.setdefault(sound, []).append(frame)
    expected = {}
    runs = 0
    last_time = {}
    for frame in range(2, frames):
        (clip, time), (before, time_before) = legacy[frame], legacy[frame - 1]
        earlier, time_earlier = legacy.get(frame - 2, (None, None))
        whole = earlier == clip and time_earlier != time_before
        if before is None and clip in last_time:
            # The thaw plays the clip the freeze kept from where it was: its step starts there.
            time_before, before, whole = last_time[clip], clip, True
        if clip is not None:
            last_time[clip] = time
        if clip is not None and (before != clip or time < time_before):
            # The clip (re)started in this frame: its events from its start to its time sound now.
            time_before, whole = 0.0, False
        if clip is None or time == time_before:
            continue
        runs += 1
        step = clock * speed(clip, frame)
        # Every step after the clip's first is a whole frame's (the first can be a short one).
        if whole:
            expect(run, f"frame {frame} {clip} step", round(time - time_before, 4), round(step, 4))
        length = clip_length(clips[clip])
        for event in clips[clip]["m_Events"]:
            if not event["functionName"].startswith("PlayCue"):
                continue
            cue = "kBossCue" + event["functionName"][len("PlayCue"):]
            passes = range(int(time // length) + 1) if clips[clip]["m_WrapMode"] == 2 else range(1)
            for loop in passes:
                at = event["time"] + loop * length
                if time_before <= at < time:
                    expected.setdefault(t[cue], []).append(frame)
    expect(run, "clip steps checked", runs > 40, True)
    expect(run, "the cue sounds' frames", heard, expected)
    # Among them the idle clip's cue, 0.62 s into a clip at 1.2 times the frame clock, and the frozen clip's at its
    # start.
    expect(run, "the idle's and the frozen clip's cues heard", {t["kBossCue4"], t["kBossCue5"]} <= set(heard), True)

# The puffs of the hit at frame 2, whose deepest stage (the fourth, reached at 5 % of the energy) repeats them every
# 0.1 s from a start of 0 s: the engine has such a call due from a second before it was made, so the calls due at
# hit - 1 + 0.1 k catch up first (one a delayed-call pass), then one comes each 0.1 s of game time. From the catch-up
# on, the puffs seen by each frame's look are those due by its time; frames within a hair of a due time are left
# out (which side they fall is the clock's rounding). The first step's end (the first StopTimers) resets the stages
# and cancels them. Each puff comes at the boss's position plus (190..310, 90..210), at z -80.
period, hit_frame, stop = 0.1, 2, stops[0]
for run in ("a", "b"):
    times = {frame: float(reading(run, frame, "time") or "nan") for frame in range(1, frames)}
    hit = times[hit_frame]
    seen, caught_up, checked = 0, None, 0
    for frame in range(1, frames):
        words = (reading(run, frame, "spawned PuffEffect") or "0").split(" ", 1)
        places = [tuple(map(float, p.split())) for p in words[1].split(";")] if len(words) > 1 else []
        expect(run, f"frame {frame} puff count", int(words[0]), len(places))
        boss_at = tuple(map(float, (reading(run, frame, "position Boss") or "0 0 0").split()))
        for x, y, z in places:
            dx, dy = x - boss_at[0], y - boss_at[1]
            expect(run, f"frame {frame} puff at ({dx:g}, {dy:g}, {z:g}) from the boss",
                   190 <= dx <= 310 and 90 <= dy <= 210 and z == -80, True)
        seen += len(places)
        if frame < hit_frame or frame >= stop:
            expect(run, f"frame {frame} puffs outside the hit's stage", len(places), 0)
            continue
        due = [hit - 1 + period * k for k in range(int((times[frame] - hit + 1) / period) + 2)]
        if any(abs(d - times[frame]) < 1e-4 for d in due):
            continue
        scheduled = sum(1 for d in due if d <= times[frame])
        if caught_up is None and seen == scheduled:
            caught_up = frame
        if caught_up is None:
            expect(run, f"frame {frame} puffs catching up ({seen} of {scheduled})", seen < scheduled, True)
        else:
            expect(run, f"frame {frame} puffs by {times[frame] - hit:.4f} s after the hit", seen, scheduled)
            checked += 1
    # The catch-up of the ten calls due before the hit takes a few frames' passes; then most of a second is checked.
    expect(run, "puffs caught up", caught_up is not None and caught_up <= hit_frame + 6, True)
    expect(run, "puff frames checked", checked >= 15, True)
    expect(run, "puffs in all", seen, int((times[stop - 1] - hit + 1) / period + 1e-4) + 1)

# The stage objects in the screenshots, where the description puts them at 480 x 320 points (a design unit a pixel,
# the visible area's left and top edges at pixel 0): while shown, each is its spot's colour at its centre and just
# inside its corners; hidden again, the boss's own picture shows there: its background where the stage objects of
# the two lower rows stand (below the picture's label), something other than the spot's colour where the upper rows
# stand (across the label). The boss stands where the description puts it through both screenshots' frames (the
# player counts the boot scene's frames too, so the probe's frame of a shot is a few before it).
art = {i["name"]: i for i in json.load(open(os.path.join(names, "..", "..", "content", "art", "fight.json")))["images"]}
main_objects = json.load(open(f"{work}/mainData.json"))["objects"]
d = Description(sys.argv[6], next(o for o in main_objects if o["class"] == "TagManager")["fields"]["tags"])
placement = Placement(d)
area = placement.extents(480, 320, 1)

def picture(name):
    """The art of the toolkit sprite the object shows: its collection's sprite at its index."""
    fields = d.component(name, "sp2dSprite")["fields"]
    return art[d.ref(fields["sourceCollection"])["spriteCollection"]["sprites"][fields["spriteIndex"]]["name"]]

spot, boss_art = picture("DamageA1"), picture(t["kBossObjectName"])
assert all(picture(f"Damage{s}1") == spot for s in "ABCD")
label = next(shape for shape in boss_art["shapes"] if shape["kind"] == "label")
# The label's band in the boss's own units, y up from its centre.
label_top, label_bottom = boss_art["height"] / 2 - label["y"], boss_art["height"] / 2 - label["y"] - label["height"]

def pixel_at(rows, world):
    return list(rows[int((area[1] - world[1]))][int(world[0] - area[0]) * 4:int(world[0] - area[0]) * 4 + 3])

stage_objects = [f"Damage{stage}{index}" for stage, count in (("A", 4), ("B", 4), ("C", 4), ("D", 6))
                 for index in range(1, count + 1)]
boss_world = placement.world(t["kBossObjectName"], area)
for run in ("a", "b"):
    for shot in (shown_shot, hidden_shot):
        # The last frames before each shot (the set piece's end at the first message takes its pieces back, which
        # the sorter follows a frame or two after the pools).
        for frame in range(shot - 3, shot + 1):
            # The sorter puts each pickup out (all keyed below the boss, on the ground) one step in front.
            out = sum(int((reading(run, frame, f"pool {pool}") or "held 0 spawned 0").split()[3])
                      for pool in PICKUP_POOLS)
            expect(run, f"frame {frame} boss position", reading(run, frame, "position Boss"),
                   " ".join("%g" % c for c in (boss_world[0], boss_world[1], boss_world[2] + out)))
    _, _, shown = load(f"{work}/{run}-shown.png")
    _, _, hidden = load(f"{work}/{run}-hidden.png")
    for name in stage_objects:
        centre = placement.world(name, area)
        inside = [centre] + [[centre[0] + fx * (spot["width"] / 2 - 2), centre[1] + fy * (spot["height"] / 2 - 2)]
                             for fx in (-1, 1) for fy in (-1, 1)]
        for point in inside:
            expect(run, f"{name} shown at {point[:2]}", near(pixel_at(shown, point), spot["background"]), True)
        relative = centre[1] - boss_world[1]
        below_label = relative + spot["height"] / 2 < label_bottom
        if below_label:
            expect(run, f"{name} hidden: the boss at {centre[:2]}", near(pixel_at(hidden, centre), boss_art["background"]),
                   True)
        else:
            expect(run, f"{name} hidden at {centre[:2]}", near(pixel_at(hidden, centre), spot["background"]), False)

# The remarks, switched on with 0.15 s left: each frame's update takes the frame clock off the timer (from the set's
# own frame when the boss updated after the probe's act, as that frame's reading shows); the frame it drops below 0
# the banner shows one of the three remarks and the timer starts again at 10. The banner stays (4 s) to the end.
remarks = [t["kRemarkA"], t["kRemarkB"], t["kRemarkC"]]
for run in ("a", "b"):
    first = float(reading(run, remark_frame, "field Boss FightController remarkTimer") or "nan")
    counted = 1 if abs(first - (remark_left - clock)) < 1e-5 else 0
    expect(run, "the remark timer at its set", counted == 1 or abs(first - remark_left) < 1e-5, True)
    shown_at = next(f for f in range(remark_frame, frames) if remark_left - (f - remark_frame + counted) * clock < 0)
    expect(run, "the remark comes before the run's end", shown_at < frames - 1, True)
    for frame in range(remark_frame - 3, frames):
        timer = float(reading(run, frame, "field Boss FightController remarkTimer") or "nan")
        text = reading(run, frame, "text BannerText")
        if frame < remark_frame:
            expect(run, f"frame {frame} remark timer", timer, 10.0)
            expect(run, f"frame {frame} banner", text, "missing")
        elif frame < shown_at:
            left = remark_left - (frame - remark_frame + counted) * clock
            expect(run, f"frame {frame} remark timer {timer} ({left} left)", abs(timer - left) < 1e-5, True)
            expect(run, f"frame {frame} banner", text, "missing")
        else:
            expect(run, f"frame {frame} remark timer {timer}", abs(timer - (10 - (frame - shown_at) * clock)) < 1e-5,
                   True)
            expect(run, f"frame {frame} banner {text!r}", text in remarks, True)
            expect(run, f"frame {frame} banner", text, reading(run, shown_at, "text BannerText"))

if lines_of("a") != lines_of("b"):
    failures.append("the two runs' probe lines differ")
if failures:
    print("\n".join(failures[:40]))
    sys.exit(1)
PY
    fail "the boss's readings are not the computed ones"
echo "PASS"
