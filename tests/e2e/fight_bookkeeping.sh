#!/usr/bin/env bash
# The game flow's bookkeeping in the game's fight scene, through the fight harness on virtual time; the plan calls
# the manager's operations through the probe and reads its getters.
#
# Run N (a normal fight, 480x320@1): the boss's script stands in with three patterns (the plan sets the
# sequencer's count, which its script loading will set), so the prepared step lists hold three zeros; the advance
# from the middle pattern steps to the last and from the last back to the first, never below it; a step completed
# without a hit (the untouched badge shown with its clip, its sound started, one step done) and one after
# MarkStepTouched (two steps, the flag re-armed); the multiplier raised past 99 stops there; two pickups
# collected; two tagged units spawned from their pool, launched and cleared, each leaving a clear effect from its
# pool; the score the flow reads each frame rises on the scoring tick's frames by the multiplier of the frame;
# the screenshot shows the score's digits, the stage counter's 3 and the stage pop-up's picture where the
# readings place them;
# the best steps reach the stored preference file. Run Z (568x320@2, screen class 3): the screen offset is class
# 3's, both zones' boxes are 20 wider than the description's, their anchors 35 further right; a thousand spawn
# points in zone A, then in zone B after the second layout, lie in the ranges the zones' position and height give
# and reach both ends of each to within 1 %; the first layout makes zone A active again. Run Q (512x384@2, screen
# class 4): its screen offset. Run M (against the harness's recorded opponent, three patterns): three completed
# steps, the second after a hit, record the results 4, 1, 4 and the outcomes 2 (the boss's energy reads as not
# used up until the boss's own operations come), show the stage sprites of stages 2 and 3 and then popup A
# (screenshot), leave two steps done and end the fight 6 s after the third: the results scene's carrier holds
# the score, the lists and the opponent. Run X (the recorded opponent with two patterns): the third completed step
# is the step list's index error, reported by the probe, and the frames go on. Two runs of N give the same log
# and screenshot.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
atlas_art="$9"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"

frames=60
# The player's frame of run N's screenshot (the probe's is one or a few before it, read from the log) and of run M's.
shot_n=10
shot_m=10
flow="GameFlow GameFlowManager"
{
    for reading in "field $flow score" "field $flow multiplier" "renderer StagePopup" "sprite StagePopup" \
        "sprite StageCounterDigit0" "sprite ScoreCounterDigit"{0..6}; do
        echo "every $reading"
    done
    for object in ScoreCounterDigit{0..6} StageCounterDigit0 StagePopup; do
        echo "at 2 read position $object"
    done
    echo "at 2 invoke $flow GetScreenOffset"
    # The fighter stands right of where zone A's pickups land (x 10 to 220 on this screen), so none is collected.
    echo "at 1 move Player 300 112 0"
    echo "at 2 set Boss FightController sequencer.patternCount 3"
    echo "at 3 invoke $flow PreparePatterns"
    echo "at 3 read field $flow stepResults"
    echo "at 3 read field $flow stepOutcomes"
    echo "at 3 invoke $flow SetPatternIndex 1"
    echo "at 3 invoke $flow AdvancePattern"
    echo "at 3 read field $flow patternIndex"
    echo "at 4 invoke $flow AdvancePattern"
    echo "at 4 read field $flow patternIndex"
    echo "every sounds"
    echo "at 4 read renderer UntouchedBadge"
    echo "at 5 invoke $flow OnStepCompleted"
    echo "at 5 read field $flow stepsDone"
    echo "at 5 read renderer UntouchedBadge"
    echo "at 5 read legacy UntouchedBadge"
    echo "at 6 invoke $flow MarkStepTouched"
    echo "at 6 read field $flow untouchedStep"
    echo "at 7 invoke $flow OnStepCompleted"
    echo "at 7 read field $flow stepsDone"
    echo "at 7 read field $flow untouchedStep"
    echo "at 7 read field $flow stepResults"
    echo "at 8 invoke $flow AddMultiplier 120"
    echo "at 9 invoke $flow AddCollected"
    echo "at 9 invoke $flow AddCollected"
    echo "at 9 read field $flow GetCollected"
    echo "at 10 read pool FootMelee"
    echo "at 10 read pool ClearEffect"
    echo "at 11 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 11 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 11 read tag BossUnit"
    echo "at 11 read pool FootMelee"
    # Launched, as the boss releases them: the clearing skips a unit still idle.
    echo "at 11 invoke FootMelee(Clone)5 BossUnit Launch"
    echo "at 11 invoke FootMelee(Clone)4 BossUnit Launch"
    echo "at 12 invoke $flow ClearUnits"
    echo "at 13 read tag BossUnit"
    echo "at 13 read pool FootMelee"
    echo "at 13 read pool ClearEffect"
} >"$work/plan_n.txt"

draws=1000
{
    echo "at 2 invoke $flow GetScreenOffset"
    for zone in SpawnZoneA SpawnZoneB; do
        echo "at 2 read collider $zone"
        echo "at 2 read position $zone"
        echo "at 2 read field $zone sp2dCameraAnchor offset"
    done
    echo "at 2 read field Layout SpawnZoneSelector activeZone"
    for i in $(seq $draws); do
        echo "at 3 invoke Layout SpawnZoneSelector RandomSpawnPoint"
    done
    echo "at 4 invoke $flow SelectLayoutSecond"
    echo "at 4 read field Layout SpawnZoneSelector activeZone"
    for i in $(seq $draws); do
        echo "at 5 invoke Layout SpawnZoneSelector RandomSpawnPoint"
    done
    echo "at 6 invoke $flow SelectLayoutFirst"
    echo "at 6 read field Layout SpawnZoneSelector activeZone"
} >"$work/plan_z.txt"

echo "at 2 invoke $flow GetScreenOffset" >"$work/plan_q.txt"

# The recorded opponent's fight: three steps (the second after a hit) over PATTERNS patterns.
opponent_plan() {
    echo "at 2 read field $flow mode"
    echo "at 2 set Boss FightController sequencer.patternCount $1"
    echo "at 3 invoke $flow PreparePatterns"
    echo "at 4 invoke $flow OnStepCompleted"
    echo "at 5 invoke $flow MarkStepTouched"
    echo "at 6 invoke $flow OnStepCompleted"
    echo "at 7 invoke $flow OnStepCompleted"
    for frame in 4 6 7; do
        for reading in "field $flow stepResults" "field $flow stepOutcomes" "field $flow stepsDone" \
            "sprite StagePopup" "renderer StagePopup"; do
            echo "at $frame read $reading"
        done
    done
    echo "at 2 read position StagePopup"
    echo "every field $flow score"
    echo "at 20 read field $flow stepsDone"
}
opponent_plan 3 >"$work/plan_m.txt"
opponent_plan 2 >"$work/plan_x.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in n nagain z q; do
    plan="${run:0:1}"
    screen=480x320@1
    extra=(--screenshot-at "$shot_n:$work/$run.png")
    [ "$plan" = z ] && screen=568x320@2 && extra=()
    [ "$plan" = q ] && screen=512x384@2 && extra=()
    write_fight_plan "$bundle/home_$run" <"$work/plan_$plan.txt"
    quiet_attacks "$bundle/home_$run"
    play "$bundle/home_$run" "$work/$run.log" "$frames" "$screen" "$work/touches.txt" "${extra[@]}"
    no_exceptions "$run"
done
normal_bundle="$bundle"
harness_bundle m '{"m_Mode": 1, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
# The third step schedules the end 6 s on: the results scene comes some 180 frames after it.
write_fight_plan "$bundle/home_m" <"$work/plan_m.txt"
quiet_attacks "$bundle/home_m"
play "$bundle/home_m" "$work/m.log" 240 480x320@1 "$work/touches.txt" --screenshot-at "$shot_m:$work/m.png"
no_exceptions m
write_fight_plan "$bundle/home_x" <"$work/plan_x.txt"
quiet_attacks "$bundle/home_x"
play "$bundle/home_x" "$work/x.log" 40 480x320@1 "$work/touches.txt"
no_exceptions x

# The engine's unload statistics are timed on the host's clock, the analytics' session line numbers the session
# once a process and the screenshot's line names its own file: every other line must be the same, and so must the
# screenshots.
for run in n nagain; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " \
        -e "^tavix-player: presented frame $shot_n written to " "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/n.compared" "$work/nagain.compared" ||
    { diff "$work/n.compared" "$work/nagain.compared" | head -20; fail "two runs of one session differ"; }
cmp -s "$work/n.png" "$work/nagain.png" || fail "two runs of one session drew different screenshots"

python3 - "$work" "$names" "$scene" "$(app_home "$normal_bundle/home_n")/Library/Preferences/tavix-player.plist" \
    "$fixture/opponent.json" "$atlas_art" "$draws" <<'PY' ||
import json, plistlib, re, sys
import fight_scoring, prefs_lib, probe_frames
from fight_pixels import drawn
from png_rows import load
from single_text import f32
work, names, scene_path, plist, opponent_file, atlas_file = sys.argv[1:7]
draws = int(sys.argv[7])
t = prefs_lib.registry(names)
atlas = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
FRAME = 0.0333333
failures = []

def log(run):
    return [l.rstrip("\n") for l in open(f"{work}/{run}.log")]

def lines(run):
    return [l for l in log(run) if l.startswith("FightProbe: frame ")]

def readings(run, frame, reading):
    prefix = f"FightProbe: frame {frame} {reading}: "
    return [l[len(prefix):] for l in lines(run) if l.startswith(prefix)]

def frames_of(run, reading):
    return probe_frames.frames_of(lines(run), reading)

def one(run, frame, reading):
    found = readings(run, frame, reading)
    if len(found) != 1:
        failures.append(f"run {run}: {len(found)} lines for frame {frame} {reading}")
        return ""
    return found[0]

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

def shot_frame(run):
    """The probe's frame of the run's screenshot: the last one it logged before the player wrote it."""
    last = None
    for l in log(run):
        m = re.match(r"FightProbe: frame (\d+) ", l)
        if m:
            last = int(m.group(1))
        if l.startswith("tavix-player: presented frame ") and " written to " in l:
            return last
    failures.append(f"run {run}: no screenshot")
    return None

def at(run, name):
    return tuple(map(float, one(run, 2, f"position {name}").split()[:2]))

flow = "field GameFlow GameFlowManager"
# Run N. Three patterns prepared as zeros; from the middle one to the last, then back by 4 from the last of three,
# which stops at the first.
expect("the step results prepared", one("n", 3, f"{flow} stepResults"), "[0,0,0]")
expect("the step outcomes prepared", one("n", 3, f"{flow} stepOutcomes"), "[0,0,0]")
expect("the advance's answers", readings("n", 3, "invoke GameFlow GameFlowManager AdvancePattern") +
       readings("n", 4, "invoke GameFlow GameFlowManager AdvancePattern"), ["true", "true"])
expect("the pattern after the middle one", one("n", 3, f"{flow} patternIndex"), "2")
expect("the pattern after the last one", one("n", 4, f"{flow} patternIndex"), "0")
expect("class 1's offset", one("n", 2, "invoke GameFlow GameFlowManager GetScreenOffset"), "0 0 0")
expect("the badge before a step", one("n", 4, "renderer UntouchedBadge"), "false")
expect("steps after one untouched step", one("n", 5, f"{flow} stepsDone"), "1")
expect("the badge shown", one("n", 5, "renderer UntouchedBadge"), "true")
expect("the badge's clip", one("n", 5, "legacy UntouchedBadge").split(" time ")[0], "clip BadgeIn")
expect("the untouched sound", t["kUntouchedSound"] in frames_of("n", "sounds")[5], True)
expect("the flag cleared", one("n", 6, f"{flow} untouchedStep"), "false")
expect("the flag re-armed by the step", one("n", 7, f"{flow} untouchedStep"), "true")
expect("steps after the touched step", one("n", 7, f"{flow} stepsDone"), "2")
expect("no sound of the touched step", t["kUntouchedSound"] in frames_of("n", "sounds")[7], False)
expect("a normal fight records no step", one("n", 7, f"{flow} stepResults"), "[0,0,0]")
expect("collected", one("n", 9, f"{flow} GetCollected"), "2")

def digit(reading):
    m = re.fullmatch(r"colour 1 1 1 1 sprite digit_(\d) clip \S+", reading)
    return m.group(1) if m else reading

# The stage counter: 1 from the start, then each step's stage, the steps done plus one.
stage = frames_of("n", "sprite StageCounterDigit0")
expect("the stages shown", (digit(stage[4]), digit(stage[5]), digit(stage[7]), digit(stage[40])), ("1", "2", "3", "3"))
# A normal fight keeps the pop-up's picture; it shows while its clip plays after each step.
popup = frames_of("n", "renderer StagePopup")
expect("the pop-up hidden before the steps", popup[4], "false")
expect("the pop-up shown by the steps", (popup[5], popup[7]), ("true", "true"))
expect("the pop-up's picture", frames_of("n", "sprite StagePopup")[7].split(" clip ")[0],
       "colour 1 1 1 1 sprite " + t["kStageSpriteOther"])

def pool(run, frame, name):
    m = re.match(r"held (\d+) spawned (\d+)$", one(run, frame, f"pool {name}"))
    return (int(m.group(1)), int(m.group(2))) if m else (None, None)

units_held, units_spawned = pool("n", 10, "FootMelee")
effects_held, effects_spawned = pool("n", 10, "ClearEffect")
expect("units spawned", pool("n", 11, "FootMelee"), (units_held - 2, units_spawned + 2))
expect("tagged units", one("n", 11, "tag BossUnit").split(" ")[0], "2")
expect("units cleared", one("n", 12, "invoke GameFlow GameFlowManager ClearUnits"), "2")
expect("no tagged unit left", one("n", 13, "tag BossUnit"), "0")
expect("units back in their pool", pool("n", 13, "FootMelee"), (units_held, units_spawned))
expect("a clear effect a unit", pool("n", 13, "ClearEffect"), (effects_held - 2, effects_spawned + 2))

# The score: on each scoring frame it rises by the multiplier (the level's, 99 from the plan's raise past the cap
# at frame 8, whichever of the two that frame's update found), else it stands.
scores = {f: int(v) for f, v in frames_of("n", f"{flow} score").items()}
multipliers = {f: int(v) for f, v in frames_of("n", f"{flow} multiplier").items()}
last = max(scores)
expect("the multiplier's cap", (multipliers[7] < 99, multipliers[8], multipliers[last]), (True, 99, 99))
# The tick's frames are the flow's own: the probe counts from the frame that finds the fight scene loaded, which is
# the flow's first or the one after it, so the model's frames stand as they are or one earlier (the same shift for
# all of them).
rises = {f: scores[f] - scores[f - 1] for f in range(2, last + 1) if scores[f] != scores[f - 1]}
model = fight_scoring.ticking(range(2, last + 2), FRAME)
scoring = next((c for c in (set(model), {f - 1 for f in model}) if c & set(range(2, last + 1)) == set(rises)), None)
expect("the scoring frames one model's", scoring is not None, True)
for frame, rise in rises.items():
    allowed = {multipliers[frame - 1], multipliers[frame]}
    if rise not in allowed:
        failures.append(f"the score at frame {frame}: up by {rise}, expected one of {sorted(allowed)}")
scoring = scoring or set()
expect("points at 99 after the raise", scores[last] - scores[8], 99 * len([f for f in scoring if 8 < f <= last]))

# The screenshot: the score's seven digits (padded with 0 on the left), the stage counter's 3 and the pop-up's
# picture (swelling from its size, so just inside its corners is its own) where the readings place them.
frame = shot_frame("n")
if frame is not None:
    _, _, rows = load(f"{work}/n.png")
    shown = "%07d" % scores[frame]
    misses = []
    for place in range(7):
        expect(f"the score's digit {place}", digit(frames_of("n", f"sprite ScoreCounterDigit{place}")[frame]),
               shown[place])
        misses += drawn(rows, atlas["digit_" + shown[place]], at("n", f"ScoreCounterDigit{place}"), 3)
    expect("the stage at the screenshot", (digit(stage[frame]), popup[frame]), ("3", "true"))
    misses += drawn(rows, atlas["digit_3"], at("n", "StageCounterDigit0"), 3)
    misses += drawn(rows, atlas[t["kStageSpriteOther"]], at("n", "StagePopup"), 3)
    expect("the HUD's pictures in the screenshot", misses, [])

# The best steps in the stored preference file.
stored = plistlib.load(open(plist, "rb"))["prefs.Config"]
best = re.search('"%s":"?(-?\\d+)' % re.escape(t["kPrefBestSteps"]), stored)
expect("the stored best steps", best.group(1) if best else stored, "2")

# Run Z: class 3 widens both zones by 20 and moves their anchors by 35.
expect("class 3's offset", one("z", 2, "invoke GameFlow GameFlowManager GetScreenOffset"), "55 0 0")
expect("class 4's offset", one("q", 2, "invoke GameFlow GameFlowManager GetScreenOffset"), "0 32 0")
scene = json.load(open(scene_path))
by_id = {o["id"]: o for o in scene["objects"]}
def described(name):
    go = next(o for o in scene["objects"] if o["class"] == "GameObject" and o["fields"].get("m_Name") == name)
    comps = [by_id[c["component"][1:]] for c in go["fields"]["m_Component"]]
    box = next(c for c in comps if c["class"] == "BoxCollider")["fields"]["m_Size"]
    anchor = next(c for c in comps if c["class"] == "MonoBehaviour" and "offset" in c["fields"])["fields"]["offset"]
    return box, anchor
zones = {}
for zone in ("SpawnZoneA", "SpawnZoneB"):
    box, anchor = described(zone)
    m = re.match(r"enabled true centre \S+ \S+ \S+ size (\S+) (\S+) \S+$", one("z", 2, f"collider {zone}"))
    expect(f"{zone}'s width", float(m.group(1)), box["x"] + 20)
    expect(f"{zone}'s height", float(m.group(2)), box["y"])
    expect(f"{zone}'s anchor offset", one("z", 2, f"field {zone} sp2dCameraAnchor offset"),
           "%g %g" % (anchor["x"] + 35, anchor["y"]))
    y = float(one("z", 2, f"position {zone}").split()[1])
    zones[zone] = (y - box["y"] / 2 - 30, y - box["y"] / 2 - 30 + 85)
expect("zone A active at the start", one("z", 2, "field Layout SpawnZoneSelector activeZone"), "SpawnZoneA")
for frame, zone, right in ((3, "SpawnZoneA", 65 + 210), (5, "SpawnZoneB", 65 + 330)):
    points = [tuple(map(float, p.split())) for p in readings("z", frame, "invoke Layout SpawnZoneSelector RandomSpawnPoint")]
    expect(f"points in {zone}", len(points), draws)
    bottom, top = zones[zone]
    outside = [p for p in points if not (65 <= p[0] <= right and bottom <= p[1] <= top)]
    expect(f"{zone}'s points outside x 65..{right}, y {bottom}..{top}", outside[:5], [])
    if points:
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        reach = (min(xs) < 65 + (right - 65) / 100, max(xs) > right - (right - 65) / 100,
                 min(ys) < bottom + 85 / 100, max(ys) > top - 85 / 100)
        expect(f"{zone}'s points reach both ends of x and y", reach, (True,) * 4)
expect("zone B after the second layout", one("z", 4, "field Layout SpawnZoneSelector activeZone"), "SpawnZoneB")
expect("zone A after the first", one("z", 6, "field Layout SpawnZoneSelector activeZone"), "SpawnZoneA")

# Run M: the first step without a hit gives 4, the second after one 1, the third (re-armed) 4; the energy is not
# used up, so every outcome is 2; two steps counted, the third ends the fight.
opponent = json.load(open(opponent_file))
expect("mode", one("m", 2, f"{flow} mode"), "1")
for frame, results, outcomes, done in ((4, "[4,0,0]", "[2,0,0]", "1"), (6, "[4,1,0]", "[2,2,0]", "2"),
                                       (7, "[4,1,4]", "[2,2,2]", "2")):
    expect(f"the results at {frame}", one("m", frame, f"{flow} stepResults"), results)
    expect(f"the outcomes at {frame}", one("m", frame, f"{flow} stepOutcomes"), outcomes)
    expect(f"the steps done at {frame}", one("m", frame, f"{flow} stepsDone"), done)
for frame, picture in ((4, "kStageSpriteTwo"), (6, "kStageSpriteFinal"), (7, "kPopupSpriteA")):
    expect(f"the pop-up at {frame}", (one("m", frame, "sprite StagePopup").split(" clip ")[0],
                                      one("m", frame, "renderer StagePopup")),
           ("colour 1 1 1 1 sprite " + t[picture], "true"))
frame = shot_frame("m")
if frame is not None:
    _, _, rows = load(f"{work}/m.png")
    expect("popup A in the screenshot", (frame >= 7, drawn(rows, atlas[t["kPopupSpriteA"]], at("m", "StagePopup"), 3)),
           (True, []))
scheduled = t["kLogScheduledPrefix"] + t["ResultsSceneName"] + t["kLogScheduledMiddle"] + "6 s"
expect("the end scheduled once", sum(1 for l in log("m") if l.endswith(scheduled)), 1)
harness = [l[len("FightHarness: "):] for l in log("m") if l.startswith("FightHarness: ")]
carrier_line = next((l for l in harness if l.startswith("results carrier FightResultsCarrier ")), "")
words = carrier_line.split(" ")[3:]
carrier = dict(zip(words[0::2], words[1::2]))
# The flow's scores while the fight scene stands (the probe reads the flow as missing after the results load).
m_scores = {f: v for f, v in frames_of("m", f"{flow} score").items() if re.fullmatch(r"\d+", v)}
expect("the carrier's lists and opponent",
       {k: carrier.get(k) for k in ("stepResults", "stepOutcomes", "opponentEntryId", "opponentName")},
       {"stepResults": "[4,1,4]", "stepOutcomes": "[2,2,2]", "opponentEntryId": opponent["id"],
        "opponentName": opponent["account"]["text_a"]})
expect("the carrier's score, the flow's last", carrier.get("score"), m_scores[max(m_scores)] if m_scores else None)
# The recorded fight's next screen is the reward results'.
expect("the next screen", harness[-1] if harness else None, "results next screen " + t["kScreenRecordedFightDone"])
expect("the reward results' scene", t["kScreenRecordedFightDone"], t["VictoryName"])
# The end comes in the first frame whose frames of the frame clock since the third step's reach 6 s: the fight's
# last frame.
expect("the fight's last frame", max(m_scores) if m_scores else None,
       7 + next(n for n in range(1, 400) if f32(n * f32(FRAME)) >= 6))

# Run X: two patterns, so the third completed step's index is past the lists; the frames go on.
expect("mode", one("x", 2, f"{flow} mode"), "1")
expect("the index error", one("x", 7, "invoke GameFlow GameFlowManager OnStepCompleted"),
       "raised System.ArgumentOutOfRangeException")
expect("the lists kept", (one("x", 7, f"{flow} stepResults"), one("x", 7, f"{flow} stepOutcomes")),
       ("[4,1]", "[2,2]"))
expect("two steps counted, the frames go on", one("x", 20, f"{flow} stepsDone"), "2")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
    fail "the bookkeeping's readings are not the computed ones"
echo "PASS"
