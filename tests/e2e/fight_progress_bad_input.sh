#!/usr/bin/env bash
# The player's level progress in the game's fight scene on inputs far past the game's own, through the fight harness
# on virtual time.
#
# Run A: a missions document of 10,000 levels, written from the last level to the first so a level found by its place
# rather than its number shows another text; the fresh home's level 1 is found by its number, its one mission
# completes on the first untouched step with its own text, and the count of levels is the document's.
# Run B: a stored preference file with two tables of about 1 MB each: the level table, 150,000 pairs all of
# statistic 28 with the values 1 to 150,000, reads (the last pair of a kind holds) and the step counts on top of it;
# the best-run table, as long but with a kind of no name at its end, is refused with one warning naming it, none of its
# values is taken, and the fight goes on. The saved tables are then the game's own 34 kinds again.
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

pairs=150000
python3 - "$work" "$names" "$pairs" <<'PY' || fail "the inputs could not be written"
import json, sys
work, names, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])
import prefs_lib
t = prefs_lib.registry(names)
with open(f"{work}/many.xml", "w") as out:
    out.write("<missions>\n")
    for level in range(10000, 0, -1):
        out.write(f'  <level id="{level}"><Stat28 target="1" text="Level {level} step" per_run="false"/></level>\n')
    out.write("</missions>\n")
open(f"{work}/one.xml", "w").write(
    '<missions><level id="1"><Stat30 target="99" text="Never" per_run="false"/></level></missions>\n')
kinds = ";".join(["Stat28"] * pairs)
values = ";".join(str(v) for v in range(1, pairs + 1))
entries = {
    t["LevelNumberKey"]: 1,
    t["StatsInitializedKey"]: 1,
    t["LevelStatsKey"] + t["StatKindsSuffix"]: kinds,
    t["LevelStatsKey"] + t["StatValuesSuffix"]: values,
    t["BestRunStatsKey"] + t["StatKindsSuffix"]: kinds + ";Stat99",
    t["BestRunStatsKey"] + t["StatValuesSuffix"]: ";".join(["500"] * (pairs + 1)),
}
json.dump(entries, open(f"{work}/prefs_b.json", "w"))
PY
[ "$(stat -c %s "$work/many.xml")" -gt 500000 ] || fail "the missions document is not as long as meant"

flow="GameFlow GameFlowManager"
progress="GameFlow LevelProgress"
{
    echo "at 2 read field $progress levelNumber"
    echo "at 2 invoke $progress GetLevelCount"
    echo "at 2 set Boss FightController sequencer.patternCount 3"
    echo "at 3 invoke $flow PreparePatterns"
    echo "every named MissionPopup(Clone)"
    echo "at 5 invoke $flow OnStepCompleted"
    echo "at 5 read text MissionPopup(Clone)/MissionText"
    echo "at 5 invoke $progress GetLevelStat 28"
} >"$work/plan_a.txt"
{
    echo "at 2 invoke $progress GetLevelStat 28"
    echo "at 2 invoke $progress GetBestRunStat 28"
    echo "at 2 set Boss FightController sequencer.patternCount 3"
    echo "at 3 invoke $flow PreparePatterns"
    echo "at 5 invoke $flow OnStepCompleted"
    echo "at 5 invoke $progress GetLevelStat 28"
    echo "at 5 invoke $progress GetBestRunStat 28"
    echo "at 6 invoke $progress Save"
} >"$work/plan_b.txt"
: >"$work/touches.txt"

harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
write_fight_plan "$bundle/home_a" <"$work/plan_a.txt"
write_fight_document "$bundle/home_a" missions "$work/many.xml"
play "$bundle/home_a" "$work/a.log" 8
no_exceptions a
write_fight_plan "$bundle/home_b" <"$work/plan_b.txt"
write_fight_document "$bundle/home_b" missions "$work/one.xml"
# The tables are too long for an argument: the preference file is written from the entries' file.
plist_b="$(app_home "$bundle/home_b")/Library/Preferences/tavix-player.plist"
mkdir -p "$(dirname "$plist_b")"
python3 -c 'import json, plistlib, sys; plistlib.dump(json.load(open(sys.argv[1])), open(sys.argv[2], "wb"))' \
    "$work/prefs_b.json" "$plist_b" || fail "cannot write the preference file"
play "$bundle/home_b" "$work/b.log" 9
no_exceptions b

python3 - "$work" "$names" "$pairs" "$plist_b" <<'PY' || fail "the level progress does not hold on the long inputs"
import plistlib, sys
import prefs_lib, probe_frames
work, names, pairs, plist_b = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
t = prefs_lib.registry(names)
checks = probe_frames.RunChecks(work)
log, lines, one, expect = checks.log, checks.lines, checks.one, checks.expect

progress = "GameFlow LevelProgress"
# Run A: level 1 is the document's last element; its mission (statistic 28, target 1) completes on the first step.
expect("run A's level", one("a", 2, f"field {progress} levelNumber"), "1")
expect("the document's levels", one("a", 2, f"invoke {progress} GetLevelCount"), "10000")
popups = probe_frames.frames_of(lines("a"), "named MissionPopup(Clone)")
expect("pop-ups before the step", popups[4], "0")
expect("pop-ups after the step", popups[5], "1")
expect("the pop-up's text", one("a", 5, "text MissionPopup(Clone)/MissionText").split(" colour ")[0], "Level 1 step")
expect("run A's tally of 28", one("a", 5, f"invoke {progress} GetLevelStat 28"), "1")
expect("run A refused nothing", [l for l in log("a") if t["MissionsRefusedLog"] in l], [])

# Run B: the long level table's last pair of statistic 28 holds (its value is the pair count); the step adds one.
expect("the long table read", one("b", 2, f"invoke {progress} GetLevelStat 28"), str(pairs))
expect("the step on top of it", one("b", 5, f"invoke {progress} GetLevelStat 28"), str(pairs + 1))
# The best-run table is refused whole: none of its 500s, the run's one step is the best.
expect("the refused table's value", one("b", 2, f"invoke {progress} GetBestRunStat 28"), "0")
expect("the best run after the step", one("b", 5, f"invoke {progress} GetBestRunStat 28"), "1")
refusals = [l for l in log("b") if t["StatTableRefusedLog"] in l]
expect("refusals logged", len(refusals), 1)
expect("the refusal names the best-run table", all(t["BestRunStatsKey"] in l for l in refusals), True)
# Saved: the 34 kinds in value order; the step also counts statistics 31 (a fight without a hit) and 33 (no power).
kinds = ";".join(f"Stat{k}" for k in range(34))
def values(**set_):
    return ";".join(str(set_.get(f"s{k}", 0)) for k in range(34))
stored = plistlib.load(open(plist_b, "rb"))
for table, expected in (("LevelStatsKey", values(s28=pairs + 1, s31=1, s33=1)),
                        ("BestRunStatsKey", values(s28=1, s31=1, s33=1)),
                        ("LifetimeStatsKey", values(s28=1, s31=1, s33=1))):
    expect(f"{table}'s kinds", stored.get(t[table] + t["StatKindsSuffix"]), kinds)
    expect(f"{table}'s values", stored.get(t[table] + t["StatValuesSuffix"]), expected)

sys.exit(checks.finish())
PY
echo "PASS"
