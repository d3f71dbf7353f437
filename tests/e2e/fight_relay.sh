#!/usr/bin/env bash
# The game's relay scene between a fight and the screen after it, played through the fight harness with the relay
# as content/ stages it in the results scene's place and the harness's results scene under the names of the
# screens the flow chooses, on virtual time at the frame clock 0.05.
#
# Run T: the tutorial's first death finishes the fight 3 s later with the menu as the next screen; run R: a finish
# whose points make a rank goes on to the level results. In both the relay's scene comes in the frame after the
# finish, clears the object pools at its start (the units' pool, full during the fight, is gone), and loads the
# stored next screen once its delay has passed on the frame clock; the screen after it finds the fight's carrier and
# no next screen left in the session. Two runs of one bundle give the same lines.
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
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
frame_clock=0.05
random_seed=7

# The relay in the results scene's place; the harness's results scene as each screen the flow may choose.
python3 - "$work/scenes.txt" "$relay" <<'PY' || fail "no scene list with the relay"
import sys
path, relay = sys.argv[1:3]
lines = open(path).read().split("\n")
assert "kResultsScene results.json" in lines, lines
lines[lines.index("kResultsScene results.json")] = "kResultsScene " + relay
lines = [l for l in lines if l] + ["MenuSceneName results.json", "ContinueSceneName results.json"]
open(path, "w").write("\n".join(lines) + "\n")
PY
stage_harness "$(python3 -c 'import json, sys
print(json.dumps(next(o for o in json.load(open(sys.argv[1]))["objects"] if o["class"] == "TagManager")["fields"]["tags"]))' "$managers")"
use_game_resources "$(dirname "$resources")/resources.assets" "$(dirname "$scene")/mainData.json"

flow="GameFlow GameFlowManager"
watch() {  # the readings of every frame: the relay's object, the results scene's, the units' pool
    echo "every named SceneRelay"
    echo "every named HarnessResults"
    echo "every pool FootMelee"
}
# Run T: one hit past any full health at frame 10; two units from their pool before it.
{
    echo "at 5 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 5 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 10 invoke $flow DamagePlayer false 1000 0"
    watch
} >"$work/plan_t.txt"
# Run R: the stored 15 points and the plan's 345 make two ranks (the rank table's 100 and 250); the finish at 20.
finish_frame=20
{
    echo "at 5 invoke GameFlow ObjectPool SpawnByName FootMelee"
    echo "at 5 invoke $flow AddToBalance 345"
    echo "at $finish_frame invoke $flow FinishFight"
    watch
} >"$work/plan_r.txt"
echo '{"rank": 0, "rank_points": 15}' >"$work/stored_r.json"
: >"$work/touches.txt"

while read -r name tutorial; do
    harness_bundle "$name" "{\"m_Mode\": 0, \"m_TutorialDone\": $tutorial, \"m_PowerCharges\": 2,
        \"m_CommonBalance\": 40, \"m_PremiumBalance\": 2, \"m_Boosts\": \"00100\",
        \"m_StartPattern\": \"\", \"m_TrackFight\": true}"
    printf -v "bundle_$name" '%s' "$bundle"
done <<'BOOTS'
t false
r true
BOOTS

run() {  # run NAME BUNDLE FRAMES: the plan of NAME's first letter on a fresh home
    local name="$1" plan="${1:0:1}"
    bundle="$2"
    rm -rf "$bundle/home_$name"
    write_fight_plan "$bundle/home_$name" <"$work/plan_$plan.txt"
    quiet_attacks "$bundle/home_$name"
    if [ -f "$work/stored_$plan.json" ]; then
        write_preference_file "$bundle/home_$name" \
            "{\"prefs.Config\": $(python3 -c 'import json,sys; print(json.dumps(open(sys.argv[1]).read()))' "$work/stored_$plan.json")}"
    fi
    play "$bundle/home_$name" "$work/$name.log" "$3"
    grep -q "Exception" <<<"$output" &&
        { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $name"; }
    # The runs' own lines, without the engine's unload statistics, which are timed on the host's clock.
    grep "^FightProbe: \|^FightHarness: \|^GameFlowManager: " "$work/$name.log" >"$work/$name.lines"
}
run t "$bundle_t" 90
run tagain "$bundle_t" 90
run r "$bundle_r" 40
cmp -s "$work/t.lines" "$work/tagain.lines" || { diff "$work/t.lines" "$work/tagain.lines" | head; fail "two runs differ"; }

python3 - "$work" "$names" "$frame_clock" "$finish_frame" <<'PY' || fail "the relay's frames and screens"
import itertools, sys
import prefs_lib, probe_frames
from single_text import f32
work, names = sys.argv[1:3]
dt, finish_frame = f32(float(sys.argv[3])), int(sys.argv[4])
t = prefs_lib.registry(names)

def lines(run):
    return [l for l in open(f"{work}/{run}.lines").read().split("\n") if l]
def frames_of(run, reading):
    return probe_frames.frames_of(lines(run), reading)
def harness(run):
    return [l[len("FightHarness: "):] for l in lines(run) if l.startswith("FightHarness: ")]
# The flow's finish and the relay's load wait on the frame clock: the first frame whose frames reach the delay.
def delay_frames(seconds):
    return next(n for n in itertools.count(1) if f32(n * dt) >= f32(seconds))
# A scene loaded in a frame starts in it; the game clock then holds for one frame, moves by the nominal 0.02 s in
# the next, and goes on with the frame clock: the relay's 0.1 s are due in the first frame whose time since its start
# reaches them.
def relay_due(start):
    since, frame = f32(0.0), start + 1
    steps = [f32(0.0), f32(0.02)]
    while True:
        since = f32(since + (steps.pop(0) if steps else dt))
        if since >= f32(0.1):
            return frame
        frame += 1

def check(run, finish_call, screen):
    relay = frames_of(run, "named SceneRelay")
    results = frames_of(run, "named HarnessResults")
    pool = frames_of(run, "pool FootMelee")
    present = sorted(f for f, v in relay.items() if v == "1")
    assert present, (run, "the relay never came")
    first, last = present[0], present[-1]
    # A load asked for in a frame is done in the next: the relay is there from the frame after the finish's call up
    # to the one whose due call loads the next screen.
    assert first == finish_call + 1, (run, first, finish_call)
    assert present == list(range(first, last + 1)) and last == relay_due(first), (run, present, relay_due(first))
    assert all(v == "0" for f, v in relay.items() if f < first or f > last), (run, relay)
    assert all(results[f] == "0" for f in results if f <= last), (run, results)
    assert all(results[f] == "1" for f in results if f > last), (run, results)
    # The units' pool holds its two before the relay, and is gone from the relay's first frame on: its start cleared
    # every pool.
    assert pool[finish_call].startswith("held ") and pool[finish_call].endswith(" spawned " + str(spawned[run])), (run, pool[finish_call])
    assert all(pool[f] == "missing" for f in pool if f >= first), (run, {f: pool[f] for f in pool if f >= first})
    got = harness(run)
    assert "results " + t[screen] in got, (run, got)
    assert any(l.startswith("results carrier ") for l in got), (run, got)
    assert got[-1] == "results next screen absent", (run, got)

spawned = {"t": 2, "r": 1}
# Run T: the death at frame 10 schedules the offer's call, which in the tutorial finishes at once, to the menu.
check("t", 10 + delay_frames(3), "MenuSceneName")
# Run R: the finish at its frame, with a rank made: the level results.
check("r", finish_frame, "ContinueSceneName")
PY
echo "PASS"
