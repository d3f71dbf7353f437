#!/usr/bin/env bash
# The game flow's endings in the game's fight scene, played through the fight harness (its boot scene, the fight
# scene as content/ stages it, its results scene) on virtual time at the frame clock 0.05 with a set random seed.
#
# Run C: a normal fight after the tutorial whose stored premium balance pays the first continue: the plan's hits
# through DamagePlayer end in a death (a hit of 1 empties the first rank's full health of 1), which schedules the
# continue offer in 3 s;
# a hit within the delay schedules nothing more; the offer pauses the fight and shows (screenshot), a tap on its
# buy button pays the continue and revives the fighter; a hit after it schedules the finish in 3 s with the end
# reason "died", a second one nothing more; the results scene gets the carrier and the game-over screen.
# Run T: the tutorial's fight on a fresh home dies once: the offer's call finishes at once, on to the menu, with the
# tutorial flag stored. Run Q: sent to the background and back, the unpaused fight opens the pause menu
# (screenshot, the HUD's score digits frozen under it); a second trip to the background while it is open opens
# nothing more; a tap on its quit button quits: the end reason "quit", the menu's screen. Run R: the plan adds points to the fight's balance, which with the stored ones make two ranks,
# and finishes. For each the flow's lines, the results scene's lines and the stored preference file are computed
# from the plans, the documents and the frame clock; run Q twice gives the same lines and screenshot.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
panels_art="$9"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"
frame_clock=0.05
random_seed=7
content="$names/../../content"

tap() {  # tap FRAME X Y: a touch held two frames
    echo "f$1 began 0 $(points "$2" "$3")"
    echo "f$(($1 + 2)) ended 0 $(points "$2" "$3")"
}
hit="invoke GameFlow GameFlowManager DamagePlayer false 1 0"

# Run C. The hits at frames 10 and 20 (within the 3 s of the first's call), the buy's tap well after the offer's
# call at frame 10 + 60, the hits at frames 120 and 130 after the continue.
{
    echo "at 2 read field GameFlow GameFlowManager GetMultiplier"
    for frame in 10 20 120 130; do echo "at $frame $hit"; done
    echo "every field GameFlow GameFlowManager paused"
    echo "every field GameFlow GameFlowManager score"
    for place in 0 1 2 3 4 5 6; do echo "at 85 read sprite ScoreCounterDigit$place"; done
    for place in 0 1 2 3 4 5 6; do echo "at 85 read position ScoreCounterDigit$place"; done
    echo "at 85 read text ContinueOffer(Clone)/CostText"
    echo "at 85 read text ContinueOffer(Clone)/BalanceText"
    echo "at 110 read field GameFlow GameFlowManager GetContinuesUsed"
    echo "every sounds"
} >"$work/plan_c.txt"
read -r bx by < <(button_at ContinueOffer BuyButton)
tap 95 "$bx" "$by" >"$work/touches_c.txt"
# Run T: one hit past any full health.
{
    echo "at 10 invoke GameFlow GameFlowManager DamagePlayer false 1000 0"
    echo "every field GameFlow GameFlowManager paused"
} >"$work/plan_t.txt"
: >"$work/touches_t.txt"
# Run Q: the background at frame 30, the foreground at 31, again at 40 and 41 with the menu open, the quit's tap
# at 60.
{
    echo "every field GameFlow GameFlowManager paused"
    echo "every field GameFlow GameFlowManager score"
    for place in 0 1 2 3 4 5 6; do echo "at 50 read sprite ScoreCounterDigit$place"; done
    for place in 0 1 2 3 4 5 6; do echo "at 50 read position ScoreCounterDigit$place"; done
    echo "at 50 read collider MenuBlocker"
    for frame in 29 35 50; do echo "at $frame read named PauseMenu(Clone)"; done
    echo "every sounds"
} >"$work/plan_q.txt"
read -r qx qy < <(button_at PauseMenu QuitButton)
tap 60 "$qx" "$qy" >"$work/touches_q.txt"
second_trip=40
printf 'f30 background\nf31 foreground\nf%d background\nf%d foreground\n' "$second_trip" "$((second_trip + 1))" \
    >"$work/events_q.txt"
# Run R: the stored 15 points and the plan's 345 make 360, which against the rank table's first two entries (100
# and 250) leave 10 at rank 2.
finish_frame=20
stored_points=15
added_points=345
{
    echo "at 2 read field GameFlow GameFlowManager GetMode"
    echo "at 2 read field GameFlow GameFlowManager GetMultiplier"
    echo "at 5 invoke GameFlow GameFlowManager AddToBalance $added_points"
    echo "at $finish_frame invoke GameFlow GameFlowManager FinishFight"
} >"$work/plan_r.txt"
: >"$work/touches_r.txt"
echo "{\"rank\": 0, \"rank_points\": $stored_points}" >"$work/stored_r.json"

# The runs' bundles, one a boot: the tutorial flag, the power charges, both balances and the boost slots; each
# starts the fight's tracking. Run C's stored premium pays the first continue, not the second; run T's pays one too.
while read -r name tutorial charges coins premium boosts; do
    harness_bundle "$name" "{\"m_Mode\": 0, \"m_TutorialDone\": $tutorial, \"m_PowerCharges\": $charges,
        \"m_CommonBalance\": $coins, \"m_PremiumBalance\": $premium, \"m_Boosts\": \"$boosts\",
        \"m_StartPattern\": \"\", \"m_TrackFight\": true}"
    printf -v "bundle_$name" '%s' "$bundle"
done <<'BOOTS'
c true 2 40 2 11011
t false 0 0 2 00100
q true 2 40 5 01001
r true 2 40 5 11011
BOOTS

run() {  # run NAME BUNDLE FRAMES [OPTION...]: the plan and touches of NAME's first letter on a fresh home
    local name="$1" plan="${1:0:1}"
    bundle="$2"
    rm -rf "$bundle/home_$name"
    write_fight_plan "$bundle/home_$name" <"$work/plan_$plan.txt"
    # A stored progress the run starts from; the others start from the boot's values alone.
    if [ -f "$work/stored_$plan.json" ]; then
        write_preference_file "$bundle/home_$name" \
            "{\"prefs.Config\": $(python3 -c 'import json,sys; print(json.dumps(open(sys.argv[1]).read()))' "$work/stored_$plan.json")}"
    fi
    play "$bundle/home_$name" "$work/$name.log" "$3" "480x320@1" "$work/touches_$plan.txt" "${@:4}"
    grep -q "Exception" <<<"$output" &&
        { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $name"; }
    cp "$(app_home "$bundle/home_$name")/Library/Preferences/tavix-player.plist" "$work/$name.plist" ||
        fail "no preference file in run $name"
    # The runs' own lines, without the engine's unload statistics, which are timed on the host's clock.
    grep "^FightProbe: \|^FightHarness: \|^GameFlowManager: " "$work/$name.log" >"$work/$name.lines"
}
run c "$bundle_c" 260 --screenshot-at "90:$work/c.png"
run t "$bundle_t" 140
for name in q qagain; do
    run "$name" "$bundle_q" 120 --app-events "$work/events_q.txt" --screenshot-at "50:$work/$name.png"
done
run r "$bundle_r" 60
# Run Q twice: the same lines (the runs' own, without the engine's unload statistics, timed on the host's clock) and
# the same screenshot.
cmp -s "$work/q.lines" "$work/qagain.lines" || { diff "$work/q.lines" "$work/qagain.lines" | head; fail "two runs differ"; }
cmp -s "$work/q.png" "$work/qagain.png" || fail "two runs of one session drew different screenshots"

python3 - "$work" "$names" "$config" "$content" "$panels_art" "$frame_clock" "$finish_frame" "$stored_points" \
    "$added_points" "$second_trip" <<'PY' ||
import itertools, json, plistlib, re, sys
import fight_scoring, prefs_lib
from fight_pixels import drawn, pixel, near
from png_rows import load
from single_text import f32
work, names, config, content, panels_art = sys.argv[1:6]
frame_clock, finish_frame = float(sys.argv[6]), int(sys.argv[7])
stored_points, added_points = int(sys.argv[8]), int(sys.argv[9])
second_trip = int(sys.argv[10])
t = prefs_lib.registry(names)
dt = f32(frame_clock)
items = json.load(open(f"{config}/items.json"))
prices = [level[t["kLevelPrice"]] for level in items[t["kItemContinue"]][t["kCfgLevels"]]]

def lines(run):
    return [l for l in open(f"{work}/{run}.lines").read().split("\n") if l]
def frames_of(run, reading):
    out = {}
    for l in lines(run):
        m = re.match(r"FightProbe: frame (\d+) " + re.escape(reading) + ": (.*)$", l)
        if m:
            out[int(m.group(1))] = m.group(2)
    return out
def flow_lines(run):
    return [l for l in lines(run) if l.startswith("GameFlowManager: ")]
def logged_with(run, frame, action):
    """The flow's lines of the plan's action at the frame: the ones just before the probe's line of it."""
    found = lines(run)
    at = found.index(f"FightProbe: frame {frame} {action}: done")
    before = []
    for l in reversed(found[:at]):
        if not l.startswith("GameFlowManager: "):
            break
        before.insert(0, l)
    return before
def scheduled(method):
    return t["kLogScheduledPrefix"] + method + t["kLogScheduledMiddle"] + "3 s"
died = t["kLogEndReason"] + t["kReasonDied"]
# The finish's name, which the game-over screen shares: the registry lists it under the screen's name.
game_over = t["ResultsSceneName"]
def harness(run):
    return [l[len("FightHarness: "):] for l in lines(run) if l.startswith("FightHarness: ")]
def carrier(run):
    line = next(l for l in harness(run) if l.startswith("results carrier"))
    if line == "results carrier missing":
        return None
    words = line.split(" ")[3:]
    return dict(zip(words[0::2], words[1::2]))
def next_screen(run):
    assert harness(run)[-1].startswith("results next screen "), harness(run)
    return harness(run)[-1][len("results next screen "):]
def stored(run):
    # The store's compact text: leaves bare, its booleans in their text form, True and False.
    return prefs_lib.stored(plistlib.load(open(f"{work}/{run}.plist", "rb"))["prefs.Config"])
def flow_frames(run):
    """The probe's frames with the flow alive, each with its pause flag and score."""
    paused = {f: v == "true" for f, v in frames_of(run, "field GameFlow GameFlowManager paused").items()
              if v in ("true", "false")}
    return paused, {f: int(v) for f, v in frames_of(run, "field GameFlow GameFlowManager score").items()
                    if re.fullmatch(r"\d+", v)}

# The scoring tick (fight_scoring): one point a scoring frame, the multiplier 1.
def ticks(frames):
    return len(fight_scoring.ticking(frames, dt))
def check_scores(run, paused, scores, between_frames):
    """Every frame's score against the tick over the frames the flow's update found unpaused: a pause or resume
    made inside a frame (a scheduled call, a button) comes after the flow's update, so a frame scores when the one
    before ended unpaused; one delivered between frames (the return from the background) already holds in it."""
    for frame in sorted(scores):
        running = [k for k in range(2, frame + 1) if not paused[k if between_frames else k - 1]]
        assert scores[frame] == ticks(running), (run, frame, scores[frame], ticks(running))
# The calls scheduled in 3 s fire in the first frame whose frames of the frame clock reach 3 s.
delay_frames = next(n for n in itertools.count(1) if f32(n * dt) >= 3)

# The screenshots at the content scale 1 (fight_pixels).
panel_art = {i["name"]: i for i in json.load(open(panels_art))["images"]}
atlas_art = {i["name"]: i for i in json.load(open(f"{content}/art/fight_atlas.json"))["images"]}
def prefab_world(panel, child):
    objects = json.load(open(f"{content}/resources/FightPanels/{panel}.json"))["objects"]
    by_id = {o["id"]: o for o in objects}
    go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == child)
    transform = next(o for o in objects if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
    at = [0.0, 0.0]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        at = [at[0] + p["x"], at[1] + p["y"]]
        father = transform["fields"].get("m_Father")
        transform = by_id[father[1:]] if father else None
    return at
def hud_digits(run, frame, rows, score):
    """The HUD's seven score digits, read and in the screenshot: the score's digits, padded with 0 on the left."""
    shown = str(score).rjust(7, "0")
    misses = []
    for place in range(7):
        got = frames_of(run, f"sprite ScoreCounterDigit{place}")[frame]
        assert re.fullmatch(rf"colour 1 1 1 1 sprite digit_{shown[place]} clip \S+", got), (run, place, got)
        x, y = map(float, frames_of(run, f"position ScoreCounterDigit{place}")[frame].split()[:2])
        misses += drawn(rows, atlas_art["digit_" + shown[place]], (x, y), 3)
    assert not misses, (run, misses)

hit = "invoke GameFlow GameFlowManager DamagePlayer false 1 0"
state_line = t["kLogFightState"] + "ScoringState"

# Run C: the first death with the stored 2 at least the first price schedules the offer; the hit within the delay
# nothing; after the continue the death schedules the finish with the end reason; the next hit nothing.
premium_c = 2
assert premium_c >= prices[0] and premium_c - prices[0] < prices[1], prices
assert flow_lines("c").count(state_line) == 1, flow_lines("c")
assert logged_with("c", 10, hit) == [scheduled(t["kContinueOfferName"])], logged_with("c", 10, hit)
assert logged_with("c", 20, hit) == [], logged_with("c", 20, hit)
assert logged_with("c", 120, hit) == [scheduled(game_over), died], logged_with("c", 120, hit)
assert logged_with("c", 130, hit) == [], logged_with("c", 130, hit)
assert flow_lines("c").count(died) == 1
assert frames_of("c", "field GameFlow GameFlowManager GetMultiplier")[2] == "1"
paused, scores = flow_frames("c")
offer_frame = 10 + delay_frames
assert delay_frames == 60 and min(f for f in paused if paused[f]) == offer_frame, sorted(f for f in paused if paused[f])[:3]
# Paused from the offer's frame until the buy's tap (the player's frame 95 is the probe's 94; the button answers on
# its release a few frames on), then running until the finish's call, 3 s after the hit of frame 120.
resumed = min(f for f in paused if f > offer_frame and not paused[f])
assert 94 <= resumed <= 100 and all(paused[f] for f in range(offer_frame, resumed)), resumed
assert not any(paused[f] for f in range(resumed, max(paused) + 1))
assert max(paused) == 120 + delay_frames, max(paused)
assert t["kContinueSound"] in frames_of("c", "sounds")[resumed], frames_of("c", "sounds")[resumed]
# The flow's start plays the start sound in the fight's first frame, the one whose pool reading already shows the
# audio pool's copy out; it plays on, so no later frame starts it again.
sounds_c = frames_of("c", "sounds")
assert sorted(sounds_c)[0] == 1 and [f for f in sounds_c if t["kFightStartSound"] in sounds_c[f].split(",")] == [1], \
    [(f, sounds_c[f]) for f in sorted(sounds_c)[:3]]
check_scores("c", paused, scores, False)
pad = t["kPadText"]
assert frames_of("c", "text ContinueOffer(Clone)/CostText")[85] == str(prices[0]).rjust(3, pad)
assert frames_of("c", "text ContinueOffer(Clone)/BalanceText")[85] == str(premium_c).rjust(5, pad)
assert frames_of("c", "field GameFlow GameFlowManager GetContinuesUsed")[110] == "1"
want = {"score": str(scores[max(paused)]), "balance": "0", "collected": "0", "premiumCollected": "0",
        "startRank": "0", "startPoints": "0", "startCoins": "40"}
got = carrier("c")
assert all(got[k] == v for k, v in want.items()), (got, want)
assert next_screen("c") == game_over, harness("c")
# The screenshot (the player's frame 90, the probe's 89, the offer shown and the score standing since frame 70):
# the offer's panel, its buy and decline buttons, the HUD's digits of the score.
width, height, rows = load(f"{work}/c.png")
assert (width, height) == (480, 320)
misses = drawn(rows, panel_art["panel_back"], prefab_world("ContinueOffer", "OfferBack"), 4)
for button, picture in (("BuyButton", "panel_buy"), ("DeclineButton", "panel_decline")):
    misses += drawn(rows, panel_art[picture], prefab_world("ContinueOffer", button), panel_art[picture]["shapes"][0]["outline"] + 2)
assert not misses, misses
assert scores[85] == scores[offer_frame]
hud_digits("c", 85, rows, scores[85])
s = stored("c")
assert (s[t["kPrefRank"]], s[t["kPrefRankPoints"]]) == (0, 0), s
assert s[t["kPrefPremiumCurrency"]] == premium_c - prices[0] and s[t["kPrefCommonCurrency"]] == 40, s
assert s[t["kPrefBoostSlots"]] == [False] * 5 and s[t["kPrefTutorialDone"]] is True, s

# Run T: the tutorial's first death with the stored 2 schedules the offer's call, which finishes at once: no offer,
# no pause, the menu's screen and the tutorial flag stored.
assert flow_lines("t") == [state_line, scheduled(t["kContinueOfferName"])], flow_lines("t")
paused, scores = flow_frames("t")
assert max(paused) == 10 + delay_frames and not any(paused.values()), max(paused)
check_scores("t", paused, scores, False)
got = carrier("t")
assert got["score"] == str(ticks(range(2, 10 + delay_frames + 1))) and got["startCoins"] == "0", got
assert next_screen("t") == t["MenuSceneName"], harness("t")
s = stored("t")
assert s[t["kPrefTutorialDone"]] is True and s[t["kPrefPremiumCurrency"]] == 2, s
assert s[t["kPrefBoostSlots"]] == [False] * 5 and (s[t["kPrefRank"]], s[t["kPrefRankPoints"]]) == (0, 0), s

# Run Q: the return from the background before the player's frame 31 (the probe's 30) opens the pause menu in the
# unpaused fight: its sound, the blocker's collider off; the score stands; the quit's tap ends the fight with its
# reason, keeps no carrier, goes to the menu and spends no boost.
paused, scores = flow_frames("q")
assert min(f for f in paused if paused[f]) == 30 and all(paused[f] for f in range(30, max(paused) + 1)), paused
sounds_q = frames_of("q", "sounds")
assert t["kMenuSound"] in sounds_q[30].split(","), sounds_q[30]
# The second return from the background finds the fight paused: no second menu, no second sound. A return resumes
# the sources the trip paused, which the probe counts as started again: the mix follows the run's unscaled time,
# which the pause's time scale 0 does not stop, so the menu's short sound of frame 30 has ended by then and only the
# fight's music comes back. The probe's frame before the player's is the one of each return.
assert sounds_q[second_trip].split(",") == [t["kFightMusic"]], sounds_q[second_trip]
assert sorted(sounds_q[30].split(",")) == sorted([t["kMenuSound"], t["kFightMusic"]]), sounds_q[30]
assert frames_of("q", "collider MenuBlocker")[50].startswith("enabled false ")
check_scores("q", paused, scores, True)
quit_frame = max(paused)
assert 59 <= quit_frame <= 66 and t["kMenuSound"] in sounds_q[quit_frame].split(","), quit_frame
assert [f for f in sounds_q if f != second_trip and t["kMenuSound"] in sounds_q[f].split(",")] == [30, quit_frame], sounds_q
assert all(sounds_q[f] == "none" for f in range(31, quit_frame) if f != second_trip), sounds_q
assert [frames_of("q", "named PauseMenu(Clone)")[f] for f in (29, 35, 50)] == ["0", "1", "1"], frames_of("q", "named PauseMenu(Clone)")
assert flow_lines("q") == [state_line, t["kLogEndReason"] + t["kReasonQuit"]], flow_lines("q")
assert carrier("q") is None and next_screen("q") == t["MenuSceneName"], harness("q")
width, height, rows = load(f"{work}/q.png")
misses = []
for button, picture in (("ResumeButton", "panel_resume"), ("QuitButton", "panel_quit")):
    misses += drawn(rows, panel_art[picture], prefab_world("PauseMenu", button), panel_art[picture]["shapes"][0]["outline"] + 2)
# The menu's value in layout 0 (mode 0): the score on its seven digits.
shown = str(scores[50]).rjust(7, "0")
digit0 = prefab_world("PauseMenu", "Digit0")
for place in range(7):
    image = panel_art["panel_digit_" + shown[place]]
    misses += drawn(rows, image, (digit0[0] + 14 * place, digit0[1]), image["shapes"][0]["outline"] + 1.5)
assert not misses, misses
hud_digits("q", 50, rows, scores[50])
s = stored("q")
assert s[t["kPrefBoostSlots"]] == [False, True, False, False, True], s
assert s[t["kPrefPremiumCurrency"]] == 5 and s[t["kPrefCommonCurrency"]] == 40 and s[t["kPrefTutorialDone"]] is True, s

# Run R: the stored and the added points bought ranks by the rank table, the rest kept; the finish's frame scores after the
# carrier was filled, as the probe acts before the flow's update.
ranks = json.load(open(f"{config}/ranks.json"))
rank, points = 0, stored_points + added_points
while points >= ranks[rank][t["kRankPointsNeeded"]] and rank < len(ranks) - 1:
    points -= ranks[rank][t["kRankPointsNeeded"]]
    rank += 1
assert (rank, points) == (2, 10), (rank, points)
assert flow_lines("r") == [state_line], flow_lines("r")
assert frames_of("r", "field GameFlow GameFlowManager GetMode")[2] == "0"
assert frames_of("r", f"invoke GameFlow GameFlowManager AddToBalance {added_points}")[5] == "done"
got = carrier("r")
want = {"score": str(ticks(range(2, finish_frame))), "balance": str(stored_points + added_points), "collected": "0",
        "premiumCollected": "0", "startRank": "0", "startPoints": str(stored_points), "startCoins": "40"}
assert all(got[k] == v for k, v in want.items()), (got, want)
assert next_screen("r") == t["ContinueSceneName"], harness("r")
s = stored("r")
assert (s[t["kPrefRank"]], s[t["kPrefRankPoints"]]) == (rank, points), s
assert s[t["kPrefBoostSlots"]] == [False] * 5, s
assert s[t["kPrefCommonCurrency"]] == 40 and s[t["kPrefPremiumCurrency"]] == 5 and s[t["kPrefTutorialDone"]] is True, s
print("the flow's lines are the computed ones")
PY
    fail "the flow's lines are not the computed ones"
echo "PASS"
