#!/usr/bin/env bash
# The online fights' result screens as the flow reaches them: the fight harness plays the game's fight scene with the
# game's relay in the results scene's place and the game's reward results, prize pick overlay and rank results
# staged under their scene names, on virtual time at the frame clock 0.05. The fights' modes are set as the fight
# e2e runs set them (the harness boot's m_Mode, with the session's flags and the recorded opponent); the screens that
# start these fights from the menus are not built yet. No backend is given: the report is answered at once as not
# sent.
#
# Run V (mode 1, a recorded opponent): the finish at frame 20 goes through the relay to the reward results, which
# loads the overlay on top; the screenshot shows its three closed boxes where its description puts them; a tap on
# the second box before any prize was set does nothing (the boxes' items are off). Run R (mode 2, a challenge): the
# finish goes on to the rank results, whose kept mark shows the refused report. Two runs of each give the same lines
# and pictures.
#
# Run S (mode 1, signed in, the fight tracked as the menus start it): the stand-in started, an account signed in
# there and an entry fetched for it, which is the opponent's record the boot stores; the boot sets the account's
# session and the player runs with --backend. The reward results' report reaches the stand-in: its request log holds
# the report, its results table the entry with the three kind texts of the flow's step results and the flow's score
# as the number, its account the seed's loss rule applied (no kind text is the rule's win text).
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
stage="$7"
managers="$8"
content="$9"
export TAVIX_BACKEND="${10}"
level() {  # level NAME: the staged level description of the game's scene NAME
    python3 - "$stage" "$1" <<'PY'
import json, sys
stage, name = sys.argv[1:3]
main = json.load(open(f"{stage}/mainData.json"))
levels = next(o for o in main["objects"] if o["class"] == "BuildSettings")["fields"]["levels"]
print(f"{stage}/level{levels.index('Assets/Scenes/%s.scene' % name) - 1}.json")
PY
}
scene="$(level Fight)"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
frame_clock=0.05
random_seed=7

python3 - "$work/scenes.txt" "$(level Relay)" "$(level Victory)" "$(level PrizePick)" "$(level RankResults)" <<'PY' ||
import sys
path, relay, victory, prize, rank = sys.argv[1:6]
lines = [l for l in open(path).read().split("\n") if l]
assert "kResultsScene results.json" in lines, lines
lines[lines.index("kResultsScene results.json")] = "kResultsScene " + relay
lines += ["VictoryName " + victory, "ResultsOverlaySceneName " + prize, "RankResultsSceneName " + rank,
          "MenuSceneName results.json", "ContinueSceneName results.json"]
open(path, "w").write("\n".join(lines) + "\n")
PY
    fail "no scene list with the result screens"
# Staged again for the longer scene list: the build settings' levels come from it.
tags="$(python3 -c 'import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
print(json.dumps(next(o for o in objects if o["class"] == "TagManager")["fields"]["tags"]))' "$managers")"
stage_harness "$tags"
use_game_resources "$(dirname "$resources")/resources.assets" "$(dirname "$scene")/mainData.json"

flow="GameFlow GameFlowManager"
finish_frame=20
shot_frame=40
frames=60
{
    echo "at $finish_frame invoke $flow FinishFight"
    echo "every named SceneRelay"
    echo "every named ResultsController"
    echo "every named SceneContent"
    echo "every named RankKeptMark"
    echo "every named RewardSlots"
    echo "at $((finish_frame - 1)) read field $flow score"
    echo "at $((finish_frame - 1)) read field $flow stepResults"
} >"$work/plan.txt"
# The second box's centre in design pixels (y up), tapped at frame 45, after the screenshot.
box_two="$(python3 - "$content/scenes/PrizePick.json" <<'PY'
import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
def place(name):
    go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    t = next(o for o in objects if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
    return t["fields"]["m_LocalPosition"]
root, box = place("SceneContent"), place("PrizeBox2")
print(root["x"] + box["x"], root["y"] + box["y"])
PY
)"
read -r bx by <<<"$box_two"
touch_at="$(points "$bx" "$by")"
printf 'f45 began 0 %s\nf46 ended 0 %s\n' "$touch_at" "$touch_at" >"$work/touches_v.txt"
: >"$work/touches_r.txt"

for mode in 1 2; do
    name=$([ $mode = 1 ] && echo v || echo r)
    harness_bundle "$name" "{\"m_Mode\": $mode, \"m_TutorialDone\": true, \"m_PowerCharges\": 2,
        \"m_CommonBalance\": 40, \"m_PremiumBalance\": 5, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\"}"
    printf -v "bundle_$name" '%s' "$bundle"
done

# The signed-in run's stand-in: a new account and the entry it fetched, whose record is the boot's opponent.
settings="$content/settings/development.json"
mkdir -p "$work/online"
start_backend "$work/online" --seed "$content/settings/backend_seed.json" --settings "$settings" \
    --clock 2030-01-01T00:00:00Z
backend_session="$(backend_sign_in "$settings" ResultsHero)" || fail "no account at the stand-in"
backend_call entry/fetch "session=$backend_session" entry_number=1 >"$work/entry_reply.json" || fail "no entry"
python3 - "$work/entry_reply.json" "$work/opponent.json" <<'PY' || fail "no opponent record from the stand-in"
import json, sys
json.dump(json.load(open(sys.argv[1]))["data"], open(sys.argv[2], "w"), indent=1)
PY
harness_bundle s "{\"m_Mode\": 1, \"m_TutorialDone\": true, \"m_PowerCharges\": 2, \"m_CommonBalance\": 40,
    \"m_PremiumBalance\": 5, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\", \"m_TrackFight\": true,
    \"m_BackendSession\": \"$backend_session\"}"
bundle_s="$bundle"

run() {  # run NAME BUNDLE [OPTION...]: the plan on a fresh home, screenshots at the shot frame and at the last
    local name="$1" kind="${1:0:1}"
    bundle="$2"
    rm -rf "$bundle/home_$name"
    write_fight_plan "$bundle/home_$name" <"$work/plan.txt"
    play "$bundle/home_$name" "$work/$name.log" "$frames" 480x320@1 "$work/touches_$kind.txt" \
        --screenshot-at "$shot_frame:$work/$name.png" --screenshot-at "$((frames - 1)):$work/${name}_end.png" "${@:3}"
    grep -q "Exception" <<<"$output" &&
        { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $name"; }
    grep "^FightProbe: frame \|^FightHarness: \|^GameFlowManager: " "$work/$name.log" >"$work/$name.lines"
}
run v "$bundle_v"
run vagain "$bundle_v"
run r "$bundle_r"
run ragain "$bundle_r"
: >"$work/touches_s.txt"
run s "$bundle_s" --backend "$BACKEND_URL"
stop_backend
"$TAVIX_BACKEND" dump "$work/online/backend.sqlite" results >"$work/backend_results.json" ||
    fail "tavix-backend dump results ended with status $?"
"$TAVIX_BACKEND" dump "$work/online/backend.sqlite" accounts >"$work/backend_accounts.json" ||
    fail "tavix-backend dump accounts ended with status $?"
for name in v r; do
    cmp -s "$work/$name.lines" "$work/${name}again.lines" ||
        { diff "$work/$name.lines" "$work/${name}again.lines" | head; fail "two runs of $name differ"; }
    for shot in "$name.png" "${name}_end.png"; do
        cmp -s "$work/$shot" "$work/${shot/$name/${name}again}" || fail "two runs of $name drew different pictures"
    done
done

python3 - "$work" "$content" "$finish_frame" "$shot_frame" <<'PY' || fail "the result screens' frames and pictures"
import json, sys
import png_rows, probe_frames
work, content = sys.argv[1:3]
finish_frame, shot_frame = int(sys.argv[3]), int(sys.argv[4])

def lines(run):
    return [l for l in open(f"{work}/{run}.lines").read().split("\n") if l]
def frames_of(run, reading):
    return probe_frames.frames_of(lines(run), reading)
def description(name):
    return json.load(open(f"{content}/{name}"))["objects"]
def colour(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))
def pictures():
    return {p["name"]: p for p in json.load(open(f"{content}/art/online_results.json"))["images"]}
def world(objects, name):
    """The object's position as its description's parents add up (local positions, no rotation or scale)."""
    by_id = {o["id"]: o for o in objects}
    go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    t = next(o for o in objects if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
    x = y = 0.0
    while t is not None:
        x += t["fields"]["m_LocalPosition"]["x"]
        y += t["fields"]["m_LocalPosition"]["y"]
        father = t["fields"].get("m_Father")
        t = by_id[father[1:]] if father else None
    return x, y

# The relay comes in the frame after the finish; the result screen follows it and stays.
for run, screen in (("v", "ResultsController"), ("r", "RewardSlots")):
    relay = frames_of(run, "named SceneRelay")
    shown = frames_of(run, f"named {screen}")
    present = sorted(f for f, v in relay.items() if v == "1")
    assert present and present[0] == finish_frame + 1, (run, present)
    assert all(shown[f] == "0" for f in shown if f <= present[-1]), (run, shown)
    assert all(shown[f] == "1" for f in shown if f > present[-1]), (run, shown)
# The rank results' kept mark: hidden at its start, shown from the refused report's answer on (a later frame).
relay_end = max(f for f, v in frames_of("r", "named SceneRelay").items() if v == "1")
kept = frames_of("r", "named RankKeptMark")
assert kept[relay_end + 1] == "0", kept
answered = min(f for f, v in kept.items() if v == "1")
assert answered <= shot_frame and all(kept[f] == "1" for f in kept if f >= answered), kept
overlay = frames_of("v", "named SceneContent")
assert all(overlay[f] == "1" for f in overlay if f >= shot_frame), overlay
assert all(v == "0" for v in frames_of("r", "named SceneContent").values()), "no overlay over the rank results"

# The overlay's boxes: the screen is the 480 x 320 design screen, y from the top; a point inside each closed box,
# away from its label, its outline and its lid, shows the closed look's colour; the same after the tap on box 2,
# which came before any prize and so found the items off.
prize = description("scenes/PrizePick.json")
looks = pictures()
closed = looks["prize_box_closed"]
for shot in ("v.png", "v_end.png"):
    _, height, rows = png_rows.load(f"{work}/{shot}")
    cases = []
    for box in ("Box1x_Closed", "Box2x_Closed", "Box3x_Closed"):
        x, y = world(prize, box)
        for dx, dy in ((closed["width"] / 4, -closed["height"] / 4), (-closed["width"] / 4, -closed["height"] / 4)):
            cases.append(((int(x + dx), int(height - (y + dy))), colour(closed["background"])))
    png_rows.check_pixels(rows, cases)

# The rank results: the kept mark shows the refused report, drawn where its description puts it.
rank = description("scenes/RankResults.json")
kept = looks["rank_kept"]
x, y = world(rank, "RankKeptMark")
_, height, rows = png_rows.load(f"{work}/r.png")
inside = (int(x - kept["width"] / 3), int(height - (y - kept["height"] / 4)))
png_rows.check_pixels(rows, [(inside, colour(kept["background"]))])
PY
python3 - "$work" "$content/settings/backend_seed.json" "$finish_frame" "$backend_session" "$names" \
    <<'PY' || fail "the signed-in run's report at the stand-in"
import json, sys
import prefs_lib, probe_frames
work, seed_path, finish_frame, session = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
t = prefs_lib.registry(sys.argv[5])
seed = json.load(open(seed_path))
rule = seed["report"]
log = [l for l in open(f"{work}/s.log").read().split("\n") if l]
assert "FightHarness: backend session " + session in log, [l for l in log if "backend session" in l]
# The flow's score and step results just before the finish: the carrier takes them at the finish.
score = int(probe_frames.frames_of(log, "field GameFlow GameFlowManager score")[finish_frame - 1])
steps = json.loads(probe_frames.frames_of(log, "field GameFlow GameFlowManager stepResults")[finish_frame - 1])
# The reward kinds' members in their order (0 to 4); another value is sent as its number.
kind_names = [t["RewardKind" + m] for m in ("None", "Cleared", "TimeUp", "Defeated", "Flawless")]
texts = [kind_names[steps[slot]] if slot < len(steps) else "-1" for slot in range(3)]

requests = [json.loads(l) for l in open(f"{work}/online/backend.log")]
reports = [r for r in requests if r["path"].endswith("/entry/report")]
assert len(reports) == 1, [r["path"] for r in requests]
assert reports[0]["fields"] == ["session", "entry_id", "results", "report_number"], reports[0]
assert reports[0]["status"] == 200 and not reports[0]["fault"], reports[0]

entry = json.load(open(f"{work}/entry_reply.json"))["data"]
results = json.load(open(f"{work}/backend_results.json"))
assert len(results) == 1, results
row = results[0]
assert "entry-%d" % row["entry"] == entry["id"], (row, entry["id"])
assert json.loads(row["results"]) == texts, (row["results"], texts)
assert row["report_number"] == score and row["result_count"] == 3, row
won = texts[0] == rule["win_result"]
assert row["won"] == int(won), row
change = rule["win_points"] if won else rule["loss_points"]
assert row["points_after"] == max(0, row["points_before"] + change), row
assert row["balance_change"] == (rule["win_balance"] if won else rule["loss_balance"]), row
account = next(a for a in json.load(open(f"{work}/backend_accounts.json")) if a["id"] == row["account"])
assert account["balance"] == seed["starting_balance"] + row["balance_change"], account
assert account["points"] == row["points_after"], account
PY
echo "PASS"
