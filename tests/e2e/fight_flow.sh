#!/usr/bin/env bash
# The game flow's end of a fight in the game's fight scene, played through the fight harness (its boot scene, the
# fight scene as content/ stages it, its results scene): a normal fight after the tutorial whose stored rank points
# are enough for two ranks, finished by the plan through the flow's own finish. The flow's log shows the scoring
# state entered; the results scene logs the kept carrier with the fight's values and the rank progress's start values,
# and the next screen of a rank gain; the stored progress holds the ranks the points bought by the rank table, the rest
# of the points, every boost slot spent and the balances. Two runs of one session give the same lines.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
touches="$9"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"

# The stored points: 360 against the rank table's first two entries (100 and 250) leave 10 at rank 2.
stored_tree='{"rank": 0, "rank_points": 360}'
finish_frame=20
cat >"$work/plan.txt" <<PLAN
at 2 read field GameFlow GameFlowManager GetMode
at 2 read field GameFlow GameFlowManager GetMultiplier
at $finish_frame invoke GameFlow GameFlowManager FinishFight
PLAN
harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "11011", "m_StartPattern": ""}'
for run in r1 r2; do
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    write_preference_file "$bundle/home_$run" \
        "{\"prefs.Config\": $(python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$stored_tree")}"
    play "$bundle/home_$run" "$work/$run.log" 60 "480x320@1" "$touches" --date 2026-03-04T05:06:07Z
    cp "$(app_home "$bundle/home_$run")/Library/Preferences/tavix-player.plist" "$work/$run.plist" ||
        fail "no preference file"
done
# The runs' own lines, without the engine's unload statistics, which are timed on the host's clock.
for run in r1 r2; do
    grep "^FightProbe: \|^FightHarness: \|^GameFlowManager: " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/r1.lines" "$work/r2.lines" || { diff "$work/r1.lines" "$work/r2.lines" | head; fail "two runs differ"; }

python3 - "$work" "$names" "$config" "$finish_frame" <<'PY' || fail "the flow's lines are not the computed ones"
import json, plistlib, sys
import prefs_lib
work, names, config, finish_frame = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
t = prefs_lib.registry(names)
lines = open(f"{work}/r1.lines").read().split("\n")
assert lines.count(t["kLogFightState"] + "ScoringState") == 1, lines
def reading(frame, text):
    prefix = f"FightProbe: frame {frame} {text}: "
    found = [l[len(prefix):] for l in lines if l.startswith(prefix)]
    assert len(found) == 1, (text, found)
    return found[0]
# A normal fight; the level number is 0 until level progress loads it, so the multiplier is 1.
assert reading(2, "field GameFlow GameFlowManager GetMode") == "0"
assert reading(2, "field GameFlow GameFlowManager GetMultiplier") == "1"
assert reading(finish_frame, "invoke GameFlow GameFlowManager FinishFight") == "done"

ranks = json.load(open(f"{config}/ranks.json"))
rank, points = 0, 360
while points >= ranks[rank][t["kRankPointsNeeded"]] and rank < len(ranks) - 1:
    points -= ranks[rank][t["kRankPointsNeeded"]]
    rank += 1
assert (rank, points) == (2, 10), (rank, points)

# The scoring tick: the flow's first update (the fight's frame 1) enters scoring with the timer at the interval of
# 0.3 s; each later frame takes the frame clock's 0.0333333 s off in single precision and scores a point (times the
# multiplier 1) when the timer falls below 0. The probe, made before the fight, acts in its own update before the
# flow's, so the finish's frame scores after the carrier was filled.
from single_text import f32
timer, score = f32(0.3), 0
for _ in range(2, finish_frame):
    timer = f32(timer - f32(0.0333333))
    if timer < 0:
        timer = f32(timer + f32(0.3))
        score += 1
harness = [l[len("FightHarness: "):] for l in lines if l.startswith("FightHarness: ")]
carrier = next(l for l in harness if l.startswith("results carrier FightResultsCarrier"))
fields = carrier.split(" ")[3:]
values = dict(zip(fields[0::2], fields[1::2]))
want = {"score": str(score), "balance": "360", "collected": "0", "premiumCollected": "0", "startRank": "0",
        "startPoints": "360", "startCoins": "40"}
for key, value in want.items():
    assert values[key] == value, (key, values[key], value, carrier)
assert harness[-1] == "results next screen " + t["ContinueSceneName"], harness

# The stored progress: the ranks bought, the rest of the points, every boost spent, the balances as the boot left them.
stored = json.loads(plistlib.load(open(f"{work}/r1.plist", "rb"))["prefs.Config"])
assert int(stored[t["kPrefRank"]]) == rank and int(stored[t["kPrefRankPoints"]]) == points, stored
assert [str(v) for v in stored[t["kPrefBoostSlots"]]] == ["False"] * 5, stored[t["kPrefBoostSlots"]]
assert int(stored[t["kPrefCommonCurrency"]]) == 40 and int(stored[t["kPrefPremiumCurrency"]]) == 5, stored
assert str(stored[t["kPrefTutorialDone"]]) == "True", stored
print("the flow's lines are the computed ones")
PY
echo "PASS"
