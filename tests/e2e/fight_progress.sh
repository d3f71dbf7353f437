#!/usr/bin/env bash
# The player's level progress in the game's fight scene, through the fight harness on virtual time, with a missions
# document of the run's own in place of the game's (as a downloaded copy).
#
# Run A (a fresh home, level 1): the flow's untouched steps report their two statistics (28 for each step passed
# without a hit, 31 while the whole fight has had none); the run mission on statistic 31 completes on the first step,
# the level mission on statistic 28 on the second, each with a mission pop-up showing its text; the flushed events
# reach the analytics' sends, only the completed ones, with their five properties in order; the preference file
# holds the level, the three tables of every kind and the done flags in their stored forms. Run B (the same home):
# the complete level 1 advances at the fight's start to level 2, whose tallies start again while the lifetime one is
# kept. Run C: a missions document that does not read makes every level the final one, logged once, and the fight
# goes on. Two runs of A on fresh homes give the same log.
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

cat >"$work/missions.xml" <<'XML'
<missions>
  <level id="1">
    <Stat28 target="2" text="Two clean steps" per_run="false"/>
    <stat31 target="1" text="A clean first step" per_run="True"/>
  </level>
  <level id="2">
    <Stat28 target="5" text="Five clean steps" per_run="false"/>
  </level>
</missions>
XML
echo '<missions><level id="1"><Stat28 target="two" text="x" per_run="false"/></level></missions>' >"$work/bad.xml"

flow="GameFlow GameFlowManager"
progress="GameFlow LevelProgress"
{
    echo "at 2 read field $progress levelNumber"
    echo "at 2 set Boss FightController sequencer.patternCount 3"
    echo "at 3 invoke $flow PreparePatterns"
    echo "every named MissionPopup(Clone)"
    echo "at 5 invoke $flow OnStepCompleted"
    echo "at 5 read text MissionPopup(Clone)/MissionText"
    echo "at 7 invoke $flow OnStepCompleted"
    echo "at 7 invoke $progress GetLevelStat 28"
    echo "at 7 invoke $progress GetBestRunStat 31"
    echo "at 9 invoke $progress FlushMissionEvents"
    echo "at 10 invoke $progress Save"
} >"$work/plan_a.txt"
{
    echo "at 2 read field $progress levelNumber"
    echo "at 2 read field $progress levelAdvanced"
    echo "at 2 invoke $progress GetLevelStat 28"
    echo "at 2 invoke $progress GetLevelCount"
} >"$work/plan_b.txt"
{
    echo "at 2 read field $progress levelNumber"
    echo "at 2 set Boss FightController sequencer.patternCount 3"
    echo "at 3 invoke $flow PreparePatterns"
    echo "at 5 invoke $flow OnStepCompleted"
    echo "at 5 invoke $progress GetLevelStat 28"
    echo "every named MissionPopup(Clone)"
} >"$work/plan_c.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for run in a again; do
    write_fight_plan "$bundle/home_$run" <"$work/plan_a.txt"
    write_fight_document "$bundle/home_$run" missions "$work/missions.xml"
    play "$bundle/home_$run" "$work/$run.log" 14
    no_exceptions "$run"
done
plist_a="$(app_home "$bundle/home_a")/Library/Preferences/tavix-player.plist"
cp "$plist_a" "$work/after_a.plist"
write_fight_plan "$bundle/home_a" <"$work/plan_b.txt"
play "$bundle/home_a" "$work/b.log" 4
no_exceptions b
write_fight_plan "$bundle/home_c" <"$work/plan_c.txt"
write_fight_document "$bundle/home_c" missions "$work/bad.xml"
export HOME="$bundle/home_c"
mkdir -p "$HOME"
run_bundle "$bundle" 120 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 --frames 8 \
    --touch-script "$work/touches.txt" >"$work/c.log"
expect_status "$status" 0 "tavix-player"

# The engine's unload statistics are timed on the host's clock and the analytics' session line numbers the session
# once a process: every other line of the two runs must be the same.
for run in a again; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " \
        "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/a.compared" "$work/again.compared" ||
    { diff "$work/a.compared" "$work/again.compared" | head -20; fail "two runs of one session differ"; }

python3 - "$work" "$names" "$work/after_a.plist" "$plist_a" <<'PY' || fail "the level progress is not what the missions give"
import plistlib, re, sys
import prefs_lib, probe_frames
work, names, plist_a, plist_b = sys.argv[1:5]
t = prefs_lib.registry(names)
failures = []

def log(run):
    return [l.rstrip("\n") for l in open(f"{work}/{run}.log")]

def lines(run):
    return [l for l in log(run) if l.startswith("FightProbe: frame ")]

def one(run, frame, reading):
    prefix = f"FightProbe: frame {frame} {reading}: "
    found = [l[len(prefix):] for l in lines(run) if l.startswith(prefix)]
    if len(found) != 1:
        failures.append(f"run {run}: {len(found)} lines for frame {frame} {reading}")
        return ""
    return found[0]

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

progress = "GameFlow LevelProgress"
popups = probe_frames.frames_of(lines("a"), "named MissionPopup(Clone)")
# Step 1 (frame 5): statistic 28 at 1 of 2, statistic 31 at 1 of 1 in this run: the run mission completes. Step 2
# (frame 7): statistic 28 at 2 of 2: the level mission completes.
expect("the level at the start", one("a", 2, f"field {progress} levelNumber"), "1")
expect("pop-ups before the first step", popups[4], "0")
expect("pop-ups after the first step", popups[5], "1")
expect("pop-ups after the second step", popups[7], "2")
expect("the first pop-up's text", one("a", 5, "text MissionPopup(Clone)/MissionText").split(" colour ")[0],
       "A clean first step")
expect("the level's tally of 28", one("a", 7, f"invoke {progress} GetLevelStat 28"), "2")
expect("the best run of 31", one("a", 7, f"invoke {progress} GetBestRunStat 31"), "2")

# The flushed events: only the two completed ones, in the order they completed, each with its five properties.
event_name = "GameplayEntry"
sends = [l for l in log("a") if f"PelladromeAnalytics: event {event_name} with " in l]
keys = [t["MissionIdProp"], t["MissionStatusProp"], t["MissionSessionProp"], t["MissionProgressProp"],
        t["MissionTextProp"]]
expected = [(1001, 1, "A clean first step"), (1000, 2, "Two clean steps")]
expect("completed events sent", len(sends), len(expected))
for line, (mission, tally, text) in zip(sends, expected):
    positions = [line.find(f'"{key}"') for key in keys]
    expect(f"event {mission}'s properties in order", all(p >= 0 for p in positions) and positions == sorted(positions),
           True)
    for key, value in ((t["MissionIdProp"], str(mission)), (t["MissionProgressProp"], str(tally)),
                       (t["MissionStatusProp"], '"%s"' % t["MissionCompletedStatus"]),
                       (t["MissionTextProp"], '"%s"' % text)):
        expect(f"event {mission}'s {key}", re.search(r'"%s":\s*(%s)' % (re.escape(key), re.escape(value)), line)
               is not None, True)

# The stored forms after run A: the level, the three tables over every kind in value order (each step without a
# power used also counts statistic 33), the done flags as the boolean's text.
kinds = ";".join(f"Stat{k}" for k in range(34))
def values(**set_):
    return ";".join(str(set_.get(f"s{k}", 0)) for k in range(34))
stored = plistlib.load(open(plist_a, "rb"))
expect("the stored level", stored.get(t["LevelNumberKey"]), 1)
for table in ("LifetimeStatsKey", "LevelStatsKey", "BestRunStatsKey"):
    expect(f"{table}'s kinds", stored.get(t[table] + t["StatKindsSuffix"]), kinds)
    expect(f"{table}'s values", stored.get(t[table] + t["StatValuesSuffix"]), values(s28=2, s31=2, s33=2))
expect("the done flags", [stored.get(t["MissionDoneKeyPrefix"] + str(i)) for i in range(2)],
       [t["MissionDoneText"], t["MissionDoneText"]])

# Run B: level 1 complete, so the start advances to level 2; its tallies start again, the lifetime one is kept.
expect("run B's level", one("b", 2, f"field {progress} levelNumber"), "2")
expect("run B advanced", one("b", 2, f"field {progress} levelAdvanced"), "true")
expect("run B's level tally", one("b", 2, f"invoke {progress} GetLevelStat 28"), "0")
expect("the document's levels", one("b", 2, f"invoke {progress} GetLevelCount"), "2")
stored = plistlib.load(open(plist_b, "rb"))
expect("the stored level after B", stored.get(t["LevelNumberKey"]), 2)
expect("the lifetime tally kept", stored.get(t["LifetimeStatsKey"] + t["StatValuesSuffix"]),
       values(s28=2, s31=2, s33=2))
expect("the level tally started again", stored.get(t["LevelStatsKey"] + t["StatValuesSuffix"]), values())
expect("level 2's one mission not done", stored.get(t["MissionDoneKeyPrefix"] + "0"), "False")

# Run C: the document is refused once, the level is the final one and the step's report still counts.
refusals = [l for l in log("c") if t["MissionsRefusedLog"] in l]
expect("refusals logged", len(refusals), 1)
expect("run C's tally of 28", one("c", 5, f"invoke {progress} GetLevelStat 28"), "1")
expect("no pop-up in run C", set(probe_frames.frames_of(lines("c"), "named MissionPopup(Clone)").values()), {"0"})

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "PASS"
