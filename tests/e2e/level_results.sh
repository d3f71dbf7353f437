#!/usr/bin/env bash
# The level results screen after a rank-up fight, played through the fight harness: the game's fight scene, the
# game's relay in the results scene's place and the game's level results scene (content/level_results_scene.py) as
# the screen the relay loads, on virtual time at the frame clock 0.05, on a home whose rank points sit one below the
# next rank's need.
#
# Run L: the plan's points make the rank at the finish; the relay loads the level results in level mode: the rank's
# texts and the level-up panel, the bar's width and text in every frame as the rule and the frame count give them,
# the rewards panel hidden, then 3.3 s on the first reward's popup with its icon, title and description, each tap on
# its close showing the next, the panel after the last; a tap on continue loads the score results (the harness's results scene under its name) with the fight's carrier still
# there. Two runs of one bundle give the same lines. Run A: the account mode without a backend (the screen opened
# without the rank-up flag): the profile's failed answer logged once, only the continue button left, continue to the
# lobby.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
relay="$9"
results="${10}"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
frame_clock=0.05
random_seed=5

python3 - "$work/scenes.txt" "$relay" "$results" <<'PY' || fail "no scene list with the level results"
import sys
path, relay, results = sys.argv[1:4]
lines = open(path).read().split("\n")
lines[lines.index("kResultsScene results.json")] = "kResultsScene " + relay
lines = [l for l in lines if l] + ["ContinueSceneName " + results, "ResultsSceneName results.json",
                                   "MenuSceneName results.json"]
open(path, "w").write("\n".join(lines) + "\n")
PY
stage_harness "$(python3 -c 'import json, sys
print(json.dumps(next(o for o in json.load(open(sys.argv[1]))["objects"] if o["class"] == "TagManager")["fields"]["tags"]))' "$managers")"
use_game_resources "$(dirname "$resources")/resources.assets" "$(dirname "$scene")/mainData.json"

flow="GameFlow GameFlowManager"
screen="UiCamera LevelResultsScreen"
finish_frame=20
frames=190
# The closes and the continue, by frame: the first popup is due 3.3 s (66 frames) after the screen's start.
close_frames="130 140"
continue_frame=160
watch() {
    echo "every text LevelText"
    echo "every text LevelStatText"
    echo "every text StatGainText"
    echo "every active LevelUpPanel"
    echo "every field $screen barFrames"
    echo "every field ResultsBar sp2dSlicedSprite panelSize"
    echo "every text ResultsBarText"
    echo "every active RewardPopup"
    echo "every active RewardsPanel"
    echo "every text RewardTitle"
    echo "every text RewardDescription"
    echo "every sprite RewardIcon"
    echo "every named HarnessResults"
}
# The stored 99 points are one below rank 0's need; the plan's 41 make the rank and leave 40.
{
    echo "at $finish_frame invoke $flow AddToBalance 41"
    echo "at $finish_frame invoke $flow FinishFight"
    watch
} >"$work/plan_l.txt"
echo '{"rank": 0, "rank_points": 99}' >"$work/stored_l.json"
# scene_point NAME: the design position of a part of the generated scene.
scene_point() {
    python3 "$(dirname "$0")/scene_places.py" "$names/../../content/scenes/LevelResults.json" "$1"
}
read -r close_x close_y < <(scene_point RewardClose)
read -r continue_x continue_y < <(scene_point ResultsContinue)
# Taps on the popup's close and on continue, at their places on the design screen.
{
    for f in $close_frames; do
        echo "f$f began 0 $(points "$close_x" "$close_y")"
        echo "f$((f + 2)) ended 0 $(points "$close_x" "$close_y")"
    done
    echo "f$continue_frame began 0 $(points "$continue_x" "$continue_y")"
    echo "f$((continue_frame + 2)) ended 0 $(points "$continue_x" "$continue_y")"
} >"$work/touches.txt"

harness_bundle l "{\"m_Mode\": 0, \"m_TutorialDone\": true, \"m_PowerCharges\": 2,
    \"m_CommonBalance\": 40, \"m_PremiumBalance\": 2, \"m_Boosts\": \"00100\",
    \"m_StartPattern\": \"\", \"m_TrackFight\": true}"

run() {  # run NAME FRAMES: plan L on a fresh home
    local name="$1"
    rm -rf "$bundle/home_$name"
    write_fight_plan "$bundle/home_$name" <"$work/plan_l.txt"
    write_preference_file "$bundle/home_$name" \
        "{\"prefs.Config\": $(python3 -c 'import json,sys; print(json.dumps(open(sys.argv[1]).read()))' "$work/stored_l.json")}"
    play "$bundle/home_$name" "$work/$name.log" "$2"
    grep -q "Exception" <<<"$output" &&
        { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $name"; }
    grep "^FightProbe: \|^FightHarness: \|^GameFlowManager: \|^LevelResultsScreen: " "$work/$name.log" >"$work/$name.lines"
}
run l "$frames"
run lagain "$frames"
cmp -s "$work/l.lines" "$work/lagain.lines" || { diff "$work/l.lines" "$work/lagain.lines" | head; fail "two runs differ"; }

python3 - "$work" "$names" "$config" "$frame_clock" "$finish_frame" "$close_frames" "$continue_frame" <<'PY' || fail "the level results' frames"
import json, math, re, sys
import prefs_lib, probe_frames
from single_text import f32
work, names, config = sys.argv[1:4]
dt, finish_frame = f32(float(sys.argv[4])), int(sys.argv[5])
close_frames, continue_frame = [int(f) for f in sys.argv[6].split()], int(sys.argv[7])
t = prefs_lib.registry(names)
lines = [l for l in open(f"{work}/l.lines").read().split("\n") if l]
def frames(reading):
    return probe_frames.frames_of(lines, reading)

# The rank the finish makes from the stored points and the plan's, by the rank table; the level results' rewards
# from the items document.
ranks = json.load(open(f"{config}/ranks.json"))
items = json.load(open(f"{config}/items.json"))
rank, points = 0, 99 + 41
while points >= ranks[rank][t["kRankPointsNeeded"]] > 0:
    points -= ranks[rank][t["kRankPointsNeeded"]]
    rank += 1
assert rank == 1, rank
maximum, current = f32(ranks[rank][t["kRankPointsNeeded"]]), f32(points)
rewards = [e for e in items.values() if isinstance(e, dict) and e.get(t["kRequiredRank"]) == rank
           and t["RivalsLadderKey"] not in json.dumps(e) and e.get(t["kItemEffects"]) in (t["BoostKind"], t["UpgradeCardMode"])]
assert rewards, "no reward at the rank"

counter = frames("field UiCamera LevelResultsScreen barFrames")
present = sorted(f for f, v in counter.items() if re.fullmatch(r"[\d.]+", v))
assert present, "the level results never came"
start = present[0]
assert start > finish_frame, (start, finish_frame)
bar = frames("field ResultsBar sp2dSlicedSprite panelSize")
text = frames("text ResultsBarText")

def single_text(v):
    return str(int(v)) if float(v).is_integer() else repr(v)

# The rank padded to 2, its record's value and the gain over the rank before.
value, before = f32(ranks[rank][t["kRankValue"]]), f32(ranks[max(rank - 1, 0)][t["kRankValue"]])
assert frames("text LevelText")[start] == "%02d" % rank, frames("text LevelText")[start]
assert frames("text LevelStatText")[start] == single_text(value)
assert frames("text StatGainText")[start] == t["StatGainPrefix"] + single_text(f32(value - before))
assert frames("active LevelUpPanel")[start].startswith("self true")

# The start's frame counts the delay's first step; each later frame f (the counter's value before it) draws from the
# second on; the width holds once the shown value would pass the points.
width = 0.0
for f in range(start, continue_frame):
    n = int(float(counter[f]))
    assert n == f - start + 1, (f, counter[f])
    k = n - 1
    if k >= 1:
        shown = f32(math.ceil(f32(f32(f32(k) - f32(0.5)) * f32(maximum - current)) / 60))
        if not f32(shown / maximum) > f32(current / maximum):
            width = f32(f32(shown / maximum) * 192)
            want = single_text(shown)
        else:
            want = single_text(current)
        assert text[f] == want + "/" + single_text(maximum), (f, text[f], want)
    got = [float(x) for x in re.findall(r"-?[\d.]+(?:e[-+]?\d+)?", bar[f])]
    assert abs(got[0] - width) < 1e-3 and abs(got[1] - 10) < 1e-6, (f, bar[f], width)

# The panel hidden from the start; the first popup in the first frame whose time since the start reaches 3.3 s.
panel = frames("active RewardsPanel")
popup = frames("active RewardPopup")
assert panel[start].startswith("self false"), panel[start]
first = next(f for f in sorted(popup) if f >= start and popup[f].startswith("self true"))
since, frame = f32(0.0), start
steps = [f32(0.0), f32(0.02)]
while since < f32(3.3):
    frame += 1
    since = f32(since + (steps.pop(0) if steps else dt))
assert first == frame, (first, frame)
# Each reward in turn, a tap on the close moving to the next, until the popup goes with the last; the panel shows in
# that frame and not before.
title, description = frames("text RewardTitle"), frames("text RewardDescription")
gone = next(f for f in sorted(popup) if f > first and popup[f].startswith("self false"))
seen = []
for f in range(first, gone):
    pair = (title[f], description[f])
    if not seen or seen[-1] != pair:
        seen.append(pair)
assert seen == [(r[t["ItemLockedTextField"]], r[t["ItemDisplayNameField"]]) for r in rewards], seen
# The last close comes from the tap that began at its frame, once the button's press is over.
last_tap = close_frames[len(rewards) - 1]
assert last_tap < gone <= last_tap + 10, (last_tap, gone)
assert all(panel[f].startswith("self false") for f in range(start, gone)), "the panel shown early"
assert all(panel[f].startswith("self true") and popup[f].startswith("self false")
           for f in range(gone, continue_frame)), "the panel or popup after the last close"
sprite = frames("sprite RewardIcon")
# The first reward's icon by the popup's table: the ability boost's sprite for the ability boost.
assert rewards[0][t["ItemNameField"]] == t["AbilityBoostItem"], rewards[0]
assert sprite[first].endswith("sprite %s clip none" % t["AbilityBoostSprite"]), sprite[first]
# Continue leads to the score results, where the fight's carrier is still found.
harness = [l[len("FightHarness: "):] for l in lines if l.startswith("FightHarness: ")]
assert "results " + t["ResultsSceneName"] in harness, harness
assert any(l.startswith("results carrier ") for l in harness), harness
print("level results: rank %d, %d points of %d, %d reward(s), first popup at frame %d" %
      (rank, current, maximum, len(rewards), first))
PY

# Run A: the account mode, as the screen opens without the rank-up flag, here without a backend: the fight makes no
# rank, the relay loads the score results, whose place the level results take; the profile's request is answered at
# once with status 0, which the screen logs and leaves only its continue button; continue loads the lobby (the
# harness's results scene under its name).
python3 - "$work" "$names" "$results" <<'PY' || fail "no scene list for the account mode"
import json, sys
import prefs_lib
work, names, results = sys.argv[1:4]
t = prefs_lib.registry(names)
lines = [l for l in open(f"{work}/scenes.txt").read().split("\n") if l and not l.startswith(("ContinueSceneName ",
                                                                                           "ResultsSceneName "))]
lines += ["ResultsSceneName " + results, "RankResultsNextScene results.json"]
open(f"{work}/scenes.txt", "w").write("\n".join(lines) + "\n")
main = json.load(open(f"{work}/mainData.json"))
next(o for o in main["objects"] if o["class"] == "BuildSettings")["fields"]["levels"] = [
    "Assets/Scenes/%s.scene" % t.get(l.split()[0], l.split()[0]) for l in lines]
json.dump(main, open(f"{work}/mainData.json", "w"), indent=1)
PY
{
    echo "at $finish_frame invoke $flow FinishFight"
    echo "at 80 invoke $screen Continue"
    for part in LevelText LevelStatText StatGainText ResultsBar ResultsBarText RewardsPanel ResultsContinue \
        AccountLevelPanel; do
        echo "every active $part"
    done
    echo "every field $screen levelMode"
    echo "every named HarnessResults"
} >"$work/plan_l.txt"
echo '{"rank": 0, "rank_points": 10}' >"$work/stored_l.json"
harness_bundle a "{\"m_Mode\": 0, \"m_TutorialDone\": true, \"m_PowerCharges\": 2,
    \"m_CommonBalance\": 40, \"m_PremiumBalance\": 2, \"m_Boosts\": \"00100\",
    \"m_StartPattern\": \"\", \"m_TrackFight\": true}"
run a 100
[ "$(grep -c "^LevelResultsScreen: no profile, status 0$" "$work/a.log")" = 1 ] ||
    { grep "LevelResultsScreen" "$work/a.log" | head; fail "the failed profile was not logged once"; }
python3 - "$work" "$names" <<'PY' || fail "the account mode without a profile"
import re, sys
import prefs_lib, probe_frames
work, names = sys.argv[1:3]
t = prefs_lib.registry(names)
lines = [l for l in open(f"{work}/a.lines").read().split("\n") if l]
mode = probe_frames.frames_of(lines, "field UiCamera LevelResultsScreen levelMode")
there = sorted(f for f, v in mode.items() if v in ("true", "false"))
assert there, "the level results never came"
# The mode is the account's from the screen's first frame; the failed answer comes in the next, from which only the
# continue button is on until the continue.
assert all(mode[f] == "false" for f in range(there[0], 80)), mode
for f in range(there[0] + 1, 80):
    assert mode[f] == "false", (f, mode[f])
    for part in ("LevelText", "LevelStatText", "StatGainText", "ResultsBar", "ResultsBarText", "RewardsPanel",
                 "AccountLevelPanel"):
        v = probe_frames.frames_of(lines, "active " + part)[f]
        assert v.startswith("self false"), (f, part, v)
    assert probe_frames.frames_of(lines, "active ResultsContinue")[f].startswith("self true"), f
harness = [l[len("FightHarness: "):] for l in lines if l.startswith("FightHarness: ")]
assert "results " + t["RankResultsNextScene"] in harness, harness
PY
echo "PASS"
