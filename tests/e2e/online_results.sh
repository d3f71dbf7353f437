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
# as the number, its account the seed's report rule applied. The run's seed makes a report whose first text is
# "TimeUp" a win that raises the points and leaves the balance, any other a loss that adds 3 to the balance; the
# first fight's first step ends by a time-up and the boot's premium is the starting balance, so the first reply
# gains no premium and the screen draws its bonus: the intro plays, its end turns the boxes' items on, a tap
# opens the second box, whose prize look and text the screenshot shows; the preferences grow by exactly that text
# (coins or units), in the store and in the stored file; the overlay closes itself and the screen's clip reveals the
# three reward icons, drawn in their kinds' colours at their places (the kinds differ by slot). A tap on the rematch
# fetches the next entry (numbered by the stored upgrade level) and the game's loadout, staged in its place, shows
# it in its online form; its intro popup closed and its fight button tapped, the second fight's finish reports that
# entry (a loss), and its reward results give the premium prize of 3, shown when the third box is opened. The
# stand-in's tables hold both reports, both entries settled and the account's balance grown by 3, as the stored
# preference file does. A second signed-in run against a fresh stand-in gives the same frames, pictures and tables.
#
# Run C (mode 2, signed in): the challenge's first step ends by a time-up, so its report (the number 0) is a win,
# which the seed's rule answers with level1 raised by 1; the rank results reveal the three icons in their first
# frame with both marks hidden, the answer shows the up mark and hides the hint (the screenshot shows the mark and
# the icons where the scene puts them), and a tap on continue opens the game's level results in the account mode.
# Runs M and L (the same challenge): the new match's tap fetches the next entry at the stand-in and loads the fight
# again as a challenge against it; the next button's tap loads the lobby.
#
# Bad input, signed in: in run S a tap on the third box while the second's pick plays picks nothing (the items are
# off). Run B: the stand-in's starting balance is the 64-bit limit, so the gain leaves 32 bits: the gain text shows it
# whole, the prize its low 32 bits (-501), the premium is stored whole and no bonus is drawn. Runs P and Q: the
# stand-in answers the report with an account whose points and balance are the upper (P) or lower (Q) 64-bit limit
# (its data fault): the points text shows them whole with the up (P) or kept (Q) mark, the gain wraps round as the
# runtime's sum does (Q), the prize gets its low 32 bits, the premium is stored whole. Run N: an items
# document without the capacity entry: the draw that gave run S units gives coins. Run F: the stand-in answers the
# first report with status 500: nothing is shown or stored, the connection dialog stands in front of the overlay,
# and its confirm button reports again (the log holds both), whose answer is shown; the dialog stands whole in the
# middle of the screen. Run G: the same refused report; the dialog's cancel gives up: the overlay goes, the menu
# loads, nothing was stored.
# Run O: the overlay's scene is left out of the build: the reply is shown without a prize, and the menu button loads
# the menu.
# Run D: the stand-in answers the report with a success whose data is no account (its data fault): the reader's
# error is logged, nothing is shown or stored, the overlay goes, and the menu button works.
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

python3 - "$work/scenes.txt" "$(level Relay)" "$(level Victory)" "$(level PrizePick)" "$(level RankResults)" \
    "$(level Loadout)" "$(level LevelResults)" <<'PY' ||
import sys
path, relay, victory, prize, rank, loadout, level_results = sys.argv[1:8]
lines = [l for l in open(path).read().split("\n") if l]
assert "kResultsScene results.json" in lines, lines
lines[lines.index("kResultsScene results.json")] = "kResultsScene " + relay
lines += ["VictoryName " + victory, "ResultsOverlaySceneName " + prize, "RankResultsSceneName " + rank,
          "MenuSceneName results.json", "ContinueSceneName " + level_results, "ScoreResultsNextScene " + loadout,
          "RankResultsNextScene results.json"]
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
# The signed-in run's tap on the second box comes well after the intro has turned the boxes' items on (the reply
# comes a few frames into the screen; the intro is half a second); the prize screenshot falls after the pick clip's
# 0.6 s, while the box's reveal (0.4 s) still holds the overlay; the last frame after the screen's clip (1 s) and
# the icons' reveals (0.4 s).
tap_s=60
# A tap on the third box while the second's pick clip plays: the items are off, it picks nothing.
second_s=66
prize_frame=78
# The signed-in challenge's continue, after the report's answer, and its last frame.
continue_c=50
frames_c=70
# The new match's fight runs a while after its load.
frames_m=90
# The failed report's dialog's retry, after the screenshot that shows it.
retry_f=42
# Without the overlay, the menu button's tap after the reply.
menu_o=40
# The icons' screenshot after the last reveal has settled; then a tap on the rematch button, and the loadout.
icons_frame=112
rematch_s=115
close_s=130
fight_s=150
# The second fight's finish, its reward results (the prize the second reply gives), a tap on the third box after the
# intro, and its screenshot while the prize shows.
finish_s=180
box_s=205
prize2_frame=222
frames_s=240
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
# The signed-in run: the first step's result is a time-up before the finish (the kinds then differ by slot), and it
# reads the second box's looks and text and the reward icons every frame.
{
    echo "at $((finish_frame - 10)) invoke $flow OnTimeUp"
    echo "at $finish_s invoke $flow FinishFight"
    echo "at $((finish_s - 1)) read field $flow score"
    echo "at $((finish_s - 1)) read field $flow stepResults"
    echo "every field SceneContent PrizePickPopup prizeKind"
    echo "every field SceneContent PrizePickPopup prizeText"
    cat "$work/plan.txt"
    python3 - "$names" <<'PY'
import sys, prefs_lib
t = prefs_lib.registry(sys.argv[1])
box = "SceneContent/PrizeBox2/" + t["SlotNamePrefix"] + t["SlotTwoText"] + t["SlotNameSuffix"]
for part in ("ClosedLookSuffix", "OpenedLookSuffix", "PrizeKind0Suffix", "PrizeKind1Suffix", "PrizeKind2Suffix"):
    print("every renderer " + box + t[part])
print("every text " + box + t["PrizeTextSuffix"])
print("every legacy SceneContent")
print("every legacy " + t["ResultsControllerObjectName"])
print("every named RewardIcon(Clone)")
print("every pref " + t["kPrefCommonCurrency"])
print("every pref " + t["kPrefPowerCharges"])
print("every text " + t["OpponentNameTextName"])
print("every active PremiumGroup")
print("every text PremiumGroup/PremiumText")
PY
} >"$work/plan_s.txt" || fail "no plan for the signed-in run"
# The second box's centre in design pixels (y up), tapped at frame 45 after the screenshot (and in the signed-in run),
# and the third's.
box_two="$(python3 - "$content/scenes/PrizePick.json" <<'PY'
import sys, fight_description
overlay = fight_description.Description(sys.argv[1], None)
print(*overlay.world("PrizeBox2")[:2], *overlay.world("PrizeBox3")[:2])
PY
)"
read -r bx by box3_x box3_y <<<"$box_two"
touch_at="$(points "$bx" "$by")"
printf 'f45 began 0 %s\nf46 ended 0 %s\n' "$touch_at" "$touch_at" >"$work/touches_v.txt"
# The dialog stands in the middle of what the screen's camera shows: its place plus the middle of its design screen,
# which the 480 x 320 screen shows whole.
dialog_button() {  # dialog_button SCENE KEY: the centre of the dialog's button KEY (Ok, Confirm or Cancel) over the
    # game's scene SCENE, in design pixels
    python3 - "$content" "$1" "$2" <<'PY'
import sys
from dialog_pixels import Dialog, design_middle
content, scene, key = sys.argv[1:4]
x0, y0, x1, y1, _ = Dialog(content, design_middle(f"{content}/scenes/{scene}.json")).button(key)
print((x0 + x1) / 2, (y0 + y1) / 2)
PY
}
# The rank results' refused report (no backend) shows the connection message; a tap on its OK button closes it
# after the screenshot, so the last one shows the kept mark it covered.
ok_r=44
ok_at="$(points $(dialog_button RankResults Ok))"
printf 'f%d began 0 %s\nf%d ended 0 %s\n' $ok_r "$ok_at" $((ok_r + 1)) "$ok_at" >"$work/touches_r.txt"

for mode in 1 2; do
    name=$([ $mode = 1 ] && echo v || echo r)
    harness_bundle "$name" "{\"m_Mode\": $mode, \"m_TutorialDone\": true, \"m_PowerCharges\": 2,
        \"m_CommonBalance\": 40, \"m_PremiumBalance\": 5, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\"}"
    printf -v "bundle_$name" '%s' "$bundle"
done

# The signed-in runs' stand-in (a fresh one for each): a new account and the entry it fetched, whose record is the
# boot's opponent. Its report rule: a first text "TimeUp" wins 20 points and leaves the balance, so the first reply
# gains no premium (the boot's premium is the starting balance) and the screen draws its bonus; any other loses,
# adding 3 to the balance, the second reply's premium prize.
settings="$content/settings/development.json"
python3 - "$content/settings/backend_seed.json" "$work/seed.json" <<'PY' || fail "no seed for the signed-in run"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["report"].update({"win_result": "TimeUp", "win_points": 20, "win_balance": 0, "loss_points": 5, "loss_balance": 3,
                       "win_level1": 1})
# A rival's profile lists as many entries as it counts: the tracking's statistics read that many at the fight's end.
for rival in seed["roster"]:
    rival["account"]["profile"]["value8"] = len(rival["account"]["profile"]["entries"])
json.dump(seed, open(sys.argv[2], "w"), indent=1)
PY
seed_value() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$work/seed.json" "$1"; }

run() {  # run NAME BUNDLE [OPTION...]: the plan on a fresh home, screenshots at the shot frame and at the last
    local name="$1" kind="${1:0:1}"
    bundle="$2"
    rm -rf "$bundle/home_$name"
    write_fight_plan "$bundle/home_$name" <"${plan:-$work/plan.txt}"
    # A run may replace the items document with its own (as the configuration store's downloaded copy).
    [ -z "${items_document:-}" ] || write_fight_document "$bundle/home_$name" items "$items_document"
    play "$bundle/home_$name" "$work/$name.log" "${run_frames:-$frames}" 480x320@1 "$work/touches_$kind.txt" \
        --screenshot-at "$shot_frame:$work/$name.png" --screenshot-at "$((${run_frames:-$frames} - 1)):$work/${name}_end.png" "${@:3}"
    grep -q "Exception" <<<"$output" &&
        { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $name"; }
    grep "^FightProbe: frame \|^FightHarness: \|^GameFlowManager: " "$work/$name.log" >"$work/$name.lines"
}
run v "$bundle_v"
run vagain "$bundle_v"
run r "$bundle_r"
run ragain "$bundle_r"
# The rematch button, then the loadout's intro popup's close button and its fight button, from their descriptions.
read -r close_x close_y fight_x fight_y <<<"$(python3 - "$content" <<'PY'
import sys, fight_description
loadout = fight_description.Description(sys.argv[1] + "/scenes/Loadout.json", None)
print(*loadout.world("MatchIntroClose")[:2], *loadout.world("FightButton")[:2])
PY
)"
tap() { printf 'f%d began 0 %s\nf%d ended 0 %s\n' "$1" "$2" $(($1 + 1)) "$2"; }
{
    tap $tap_s "$touch_at"
    tap $second_s "$(points "$box3_x" "$box3_y")"
    tap $rematch_s "$(points 300 30)"
    tap $close_s "$(points "$close_x" "$close_y")"
    tap $fight_s "$(points "$fight_x" "$fight_y")"
    tap $box_s "$(points "$box3_x" "$box3_y")"
} >"$work/touches_s.txt"
signed_in() {  # signed_in NAME FOLDER MODE PLAN FRAMES [OPTION...]: run NAME of the fight mode MODE on the plan, against a
    # fresh stand-in whose database and dumps go to FOLDER
    local name="$1" folder="$2" mode="$3" table
    mkdir -p "$folder"
    start_backend "$folder" --seed "${seed_file:-$work/seed.json}" --settings "$settings" --clock 2030-01-01T00:00:00Z \
        ${faults_file:+--faults "$faults_file"}
    backend_session="$(backend_sign_in "$settings" ResultsHero)" || fail "no account at the stand-in"
    backend_call entry/fetch "session=$backend_session" entry_number=1 >"$folder/entry_reply.json" || fail "no entry"
    python3 - "$folder/entry_reply.json" "$work/opponent.json" <<'PY' || fail "no opponent record from the stand-in"
import json, sys
json.dump(json.load(open(sys.argv[1]))["data"], open(sys.argv[2], "w"), indent=1)
PY
    harness_bundle "$name" "{\"m_Mode\": $mode, \"m_TutorialDone\": true, \"m_PowerCharges\": 2, \"m_CommonBalance\": 40,
        \"m_PremiumBalance\": ${premium:-$(seed_value starting_balance)}, \"m_Boosts\": \"00000\", \"m_StartPattern\": \"\",
        \"m_TrackFight\": true, \"m_BackendSession\": \"$backend_session\"}"
    printf -v "bundle_$name" '%s' "$bundle"
    plan="$4" run_frames=$5 run "$name" "$bundle" --backend "$BACKEND_URL" "${@:6}"
    stop_backend
    for table in results accounts entries; do
        "$TAVIX_BACKEND" dump "$folder/backend.sqlite" "$table" >"$folder/backend_$table.json" ||
            fail "tavix-backend dump $table ended with status $?"
    done
    printf -v "session_$name" '%s' "$backend_session"
}
for name in s sagain; do
    signed_in "$name" "$work/online${name#s}" 1 "$work/plan_s.txt" $frames_s \
        --screenshot-at "$prize_frame:$work/${name}_prize.png" --screenshot-at "$icons_frame:$work/${name}_icons.png" \
        --screenshot-at "$prize2_frame:$work/${name}_prize2.png"
done
# The signed-in challenge (run C): the first step's time-up makes its report a win, which raises level1 by the seed's
# rule; the rank results show the icons at once, then the up mark; a tap on continue opens the level results.
{
    echo "at $((finish_frame - 10)) invoke $flow OnTimeUp"
    cat "$work/plan.txt"
    for part in RankUpMark RankHint RewardIcon\(Clone\); do echo "every named $part"; done
    echo "every field UiCamera LevelResultsScreen levelMode"
} >"$work/plan_c.txt"
continue_at="$(python3 - "$content" <<'PY'
import sys, fight_description
print(*fight_description.Description(sys.argv[1] + "/scenes/RankResults.json", None).world("ContinueButton")[:2])
PY
)"
tap $continue_c "$(points $continue_at)" >"$work/touches_c.txt"
signed_in c "$work/online_c" 2 "$work/plan_c.txt" $frames_c
# The rank results' other two buttons, signed in (mode 2, the same challenge): run M taps the new match, which fetches
# the next entry and loads the fight again as a challenge against it (the caption the challenge's); run L taps the
# next button, which loads the lobby (the harness's results scene under that name).
{
    cat "$work/plan_c.txt"
    for field in mode opponentEntryId; do echo "every field $flow $field"; done
    echo "every text Caption"
} >"$work/plan_m.txt"
button_at() {  # button_at NAME: the rank results' button NAME's centre in design pixels
    python3 - "$content" "$1" <<'PY'
import sys, fight_description
print(*fight_description.Description(sys.argv[1] + "/scenes/RankResults.json", None).world(sys.argv[2])[:2])
PY
}
tap $continue_c "$(points $(button_at MatchButton))" >"$work/touches_m.txt"
tap $continue_c "$(points $(button_at NextButton))" >"$work/touches_l.txt"
signed_in m "$work/online_m" 2 "$work/plan_m.txt" $frames_m
signed_in l "$work/online_l" 2 "$work/plan_c.txt" $frames_c

# Bad input, signed in (mode 1, the first fight's report a win with no balance change by the rule). Run B: the
# account's balance at the 64-bit limit, so the gain leaves 32 bits; run N: an items document without the capacity
# entry, so the drawn bonus is always coins. Both read the popup's prize, the gain text and the stores.
{
    echo "at $((finish_frame - 10)) invoke $flow OnTimeUp"
    cat "$work/plan.txt"
    echo "every field SceneContent PrizePickPopup prizeKind"
    echo "every field SceneContent PrizePickPopup prizeText"
    echo "every text PremiumGroup/PremiumText"
    echo "every text PointsText"
    python3 - "$names" <<'PY'
import sys, prefs_lib
t = prefs_lib.registry(sys.argv[1])
for key in ("kPrefCommonCurrency", "kPrefPowerCharges", "kPrefPremiumCurrency"):
    print("every pref " + t[key])
PY
} >"$work/plan_b.txt"
{
    cat "$work/plan_b.txt"
    echo "every named PointsUpMark"
    echo "every named PointsKeptMark"
} >"$work/plan_f.txt"
python3 - "$work/seed.json" "$work/seed_b.json" "$config/items.json" "$work/items_n.json" <<'PY' ||
import json, sys
seed = json.load(open(sys.argv[1]))
seed["starting_balance"] = 2 ** 63 - 1
json.dump(seed, open(sys.argv[2], "w"), indent=1)
items = json.load(open(sys.argv[3]))
del items["capacity"]
json.dump(items, open(sys.argv[4], "w"), indent=1)
PY
    fail "no documents for the bad-input runs"
: >"$work/touches_b.txt"
: >"$work/touches_n.txt"
seed_file="$work/seed_b.json" premium=500 signed_in b "$work/online_b" 1 "$work/plan_b.txt" 45
items_document="$work/items_n.json" signed_in n "$work/online_n" 1 "$work/plan_b.txt" 45
# Runs P and Q: the report answered by a success whose data is an account (the seed's first rival's record) with the
# points and balance at the upper (P) or lower (Q) 64-bit limit.
for name in p q; do
    python3 - "$work/seed.json" "$name" >"$work/faults_$name.txt" <<'PY' || fail "no fault for run $name"
import json, sys
seed, name = json.load(open(sys.argv[1])), sys.argv[2]
account = dict(seed["roster"][0]["account"])
limit = 2 ** 63 - 1 if name == "p" else -2 ** 63
account.update({"session": None, "number_a": limit, "balance": limit})
print("/api/entry/report first 1 data " + json.dumps(account, separators=(",", ":")))
PY
    : >"$work/touches_$name.txt"
    premium=500 faults_file="$work/faults_$name.txt" signed_in $name "$work/online_$name" 1 "$work/plan_f.txt" 45
done
# Run F: the first report is answered with status 500: the connection dialog, and its confirm button (retry) reports
# again, answered.
echo "/api/entry/report first 1 status 500" >"$work/faults_f.txt"
retry_at="$(dialog_button Victory Confirm)"
tap $retry_f "$(points $retry_at)" >"$work/touches_f.txt"
faults_file="$work/faults_f.txt" signed_in f "$work/online_f" 1 "$work/plan_f.txt" 60
# Run G: the same refused report; the dialog's cancel (give up) unloads the overlay and loads the menu, nothing stored.
tap $retry_f "$(points $(dialog_button Victory Cancel))" >"$work/touches_g.txt"
faults_file="$work/faults_f.txt" signed_in g "$work/online_g" 1 "$work/plan_f.txt" 60
# Run D: the report answered by a success whose data is no account.
echo "/api/entry/report first 1 data 5" >"$work/faults_d.txt"
tap $menu_o "$(points 410 30)" >"$work/touches_d.txt"
expected_exception="ArgumentException: RecordMapper: cannot convert a JSON integer into the field's type." \
    faults_file="$work/faults_d.txt" signed_in d "$work/online_d" 1 "$work/plan_f.txt" 50
# Run O: the overlay's scene left out of the build (the bundle staged last, from a scene list without it): the reply
# finds no overlay's root, so no prize; the screen is usable: its menu button loads the menu (the harness's results
# scene under that name).
grep -v "^ResultsOverlaySceneName " "$work/scenes.txt" >"$work/scenes_o.txt" && mv "$work/scenes_o.txt" "$work/scenes.txt" ||
    fail "no scene list without the overlay"
stage_harness "$tags"
use_game_resources "$(dirname "$resources")/resources.assets" "$(dirname "$scene")/mainData.json"
tap $menu_o "$(points 410 30)" >"$work/touches_o.txt"
signed_in o "$work/online_o" 1 "$work/plan_f.txt" 50
# The replay against a fresh stand-in on the same clock: the same session, prize, frames and pictures.
cmp -s "$work/s.lines" "$work/sagain.lines" ||
    { diff "$work/s.lines" "$work/sagain.lines" | head; fail "two signed-in runs differ"; }
for shot in s.png s_prize.png s_icons.png s_prize2.png s_end.png; do
    cmp -s "$work/$shot" "$work/${shot/s/sagain}" || fail "two signed-in runs drew different pictures ($shot)"
done
for table in results accounts entries; do
    cmp -s "$work/online/backend_$table.json" "$work/onlineagain/backend_$table.json" ||
        fail "two signed-in runs left different $table at the stand-in"
done
for name in v r; do
    cmp -s "$work/$name.lines" "$work/${name}again.lines" ||
        { diff "$work/$name.lines" "$work/${name}again.lines" | head; fail "two runs of $name differ"; }
    for shot in "$name.png" "${name}_end.png"; do
        cmp -s "$work/$shot" "$work/${shot/$name/${name}again}" || fail "two runs of $name drew different pictures"
    done
done

python3 - "$work" "$content" "$finish_frame" "$shot_frame" "$names" "$tap_s" "$prize_frame" "$frames_s" \
    "$bundle_s/home_s" "$icons_frame" "$rematch_s" "$work/seed.json" "$fight_s" "$box_s" "$prize2_frame" \
    "$continue_c" "$second_s" <<'PY' || fail "the result screens' frames and pictures"
import glob, json, plistlib, re, sys
import fight_description, png_rows, prefs_lib, probe_frames
work, content = sys.argv[1:3]
finish_frame, shot_frame = int(sys.argv[3]), int(sys.argv[4])
t = prefs_lib.registry(sys.argv[5])
tap_s, prize_frame, frames_s = (int(v) for v in sys.argv[6:9])
home_s = sys.argv[9]
icons_frame, rematch_s = int(sys.argv[10]), int(sys.argv[11])
rule = json.load(open(sys.argv[12]))["report"]
fight_s, box_s, prize2_frame = (int(v) for v in sys.argv[13:16])
continue_c, second_s = int(sys.argv[16]), int(sys.argv[17])

def lines(run):
    return [l for l in open(f"{work}/{run}.lines").read().split("\n") if l]
def frames_of(run, reading):
    return probe_frames.frames_of(lines(run), reading)
def description(name):
    return fight_description.Description(f"{content}/{name}", None)
def colour(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))
def pictures():
    return {p["name"]: p for p in json.load(open(f"{content}/art/online_results.json"))["images"]}
def world(scene, name):
    """The object's design point: its description's local positions added up (no rotation or scale)."""
    return tuple(scene.world(name)[:2])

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

# The overlay's boxes: the screen is the 480 x 320 design screen, y from the top. The report, sent to no backend, was
# refused, so the connection dialog stands whole in front of them, in the middle of what the screen's camera shows
# (its place plus the middle of its design screen, shown whole here): its panel's fill at two corners and both its
# buttons. Left of the panel a point inside the first closed box, and right of it one inside the third, show the
# closed look's colour (the second lies behind the dialog); the same after the tap on box 2, which came before any
# prize and so found the items off.
from dialog_pixels import Dialog, design_middle
prize = description("scenes/PrizePick.json")
looks = pictures()
closed = looks["prize_box_closed"]
dialog = Dialog(content, design_middle(content + "/scenes/Victory.json"))
for shot in ("v.png", "v_end.png"):
    _, height, rows = png_rows.load(f"{work}/{shot}")
    cases = []
    for box, side in (("Box1x_Closed", -1), ("Box3x_Closed", 1)):
        x, y = world(prize, box)
        inside = int(x + side * (closed["width"] / 2 - 8))
        assert (inside < dialog.px0) if side < 0 else (inside >= dialog.px1), (box, inside)
        cases.append(((inside, int(height - (y - closed["height"] / 4))), colour(closed["background"])))
    for x, y in ((dialog.px0 + dialog.band + 4, dialog.py0 + dialog.band + 4),
                 (dialog.px1 - dialog.band - 5, dialog.py1 - dialog.band - 5)):
        cases.append(((x, height - 1 - y), dialog.fill))
    for key in ("Confirm", "Cancel"):
        x0, y0, x1, y1, button = dialog.button(key)
        cases.append((((x0 + x1) // 2, height - 1 - (y0 + 4)), button))
    png_rows.check_pixels(rows, cases)

# The rank results: the refused report's connection message stands whole in the middle (its panel's fill at two
# corners, its OK button); after the tap on OK the last screenshot shows the kept mark where its description puts it
# and no dialog.
rank = description("scenes/RankResults.json")
kept = looks["rank_kept"]
message = Dialog(content, design_middle(content + "/scenes/RankResults.json"))
corners = [(message.px0 + message.band + 4, message.py0 + message.band + 4),
           (message.px1 - message.band - 5, message.py1 - message.band - 5)]
_, height, rows = png_rows.load(f"{work}/r.png")
x0, y0, x1, y1, button = message.button("Ok")
png_rows.check_pixels(rows, [((x, height - 1 - y), message.fill) for x, y in corners] +
                      [(((x0 + x1) // 2, height - 1 - (y0 + 4)), button)])
x, y = world(rank, "RankKeptMark")
_, height, rows = png_rows.load(f"{work}/r_end.png")
inside = (int(x - kept["width"] / 3), int(height - (y - kept["height"] / 4)))
png_rows.check_pixels(rows, [(inside, colour(kept["background"]))])
assert all(tuple(rows[height - 1 - y][x * 4:x * 4 + 3]) != message.fill for x, y in corners), "the message stayed"

# The signed-in run. The reply (no premium gain) sets the drawn prize, which starts the intro; its end turned the
# items on before the tap, so the tap picked the second box, whose pick clip reveals at its end.
def road1(reading):
    """The signed-in run's readings up to the rematch."""
    return {f: v for f, v in frames_of("s", reading).items() if f < rematch_s}
box = "SceneContent/PrizeBox2/" + t["SlotNamePrefix"] + t["SlotTwoText"] + t["SlotNameSuffix"]
def look(suffix):
    return road1("renderer " + box + t[suffix])
popup = road1("legacy SceneContent")
intro = sorted(f for f, v in popup.items() if v.startswith("clip " + t["PrizeIntroAnimationName"] + " "))
assert intro and intro[-1] < tap_s, (intro, tap_s)
replied = intro[0]
picked = min(f for f, v in popup.items() if v.startswith("clip " + t["PickAnimation2"] + " "))
assert tap_s <= picked <= tap_s + 1, (picked, tap_s)
closed_drawn = look("ClosedLookSuffix")
revealed = min(f for f, v in closed_drawn.items() if v == "false")
# The pick clip's length (0.6 s at 0.05 s a frame) before the reveal.
assert revealed == picked + 12, (picked, revealed)
# The tap on the third box during the pick found the items off: no other pick clip played, its box stayed closed
# (the prize screenshot below shows it closed too).
assert picked < second_s < revealed, (picked, second_s, revealed)
assert all(v in ("missing", "clip none") or v.startswith("clip " + t["PrizeIntroAnimationName"] + " ") or
           v.startswith("clip " + t["PickAnimation2"] + " ") for f, v in popup.items()), popup
kinds = [s_ for s_ in ("PrizeKind0Suffix", "PrizeKind1Suffix", "PrizeKind2Suffix") if look(s_)[revealed] == "true"]
assert look("OpenedLookSuffix")[revealed] == "true" and len(kinds) == 1, kinds
kind = ("PrizeKind0Suffix", "PrizeKind1Suffix", "PrizeKind2Suffix").index(kinds[0])
shown = road1("text " + box + t["PrizeTextSuffix"])
assert all(v == t["DefaultPrizeText"] for f, v in shown.items() if replied <= f < revealed), shown
amount = int(shown[revealed])
# No premium was gained: the bonus is units (kind 2, 1 or 2 of them) or coins (kind 1, 100 to 500 in fives).
coins = {f: int(v) for f, v in frames_of("s", "pref " + t["kPrefCommonCurrency"]).items()}
units = {f: int(v) for f, v in frames_of("s", "pref " + t["kPrefPowerCharges"]).items()}
grown = (coins, units)[kind - 1]
other = (units, coins)[kind - 1]
assert kind in (1, 2) and amount in (range(100, 501, 5) if kind == 1 else (1, 2)), (kind, amount)
assert grown[replied] - grown[replied - 1] == amount and other[replied] == other[replied - 1], (kind, amount)
assert all(grown[f] == grown[replied] for f in grown if replied <= f < rematch_s), grown
# The stored preference file at the end holds the grown value (and the other as it stood).
plist = glob.glob(home_s + "/.local/share/*/*/Library/Preferences/*.plist")
assert len(plist) == 1, plist
stored = plistlib.load(open(plist[0], "rb"))["prefs.Config"]
def stored_int(key):
    return int(re.search(r'"%s":(-?[0-9]+)' % re.escape(key), stored).group(1))
assert stored_int(t["kPrefCommonCurrency"]) == coins[frames_s - 1], (stored, coins[frames_s - 1])
assert stored_int(t["kPrefPowerCharges"]) == units[frames_s - 1], (stored, units[frames_s - 1])

# The prize screenshot, between the reveal and the overlay's end: the second box opened with its prize look, the
# others still closed.
overlay = road1("named SceneContent")
closed_from = min(f for f, v in overlay.items() if f > replied and v == "0")
assert revealed <= prize_frame < closed_from, (revealed, prize_frame, closed_from)
# The box's clip (0.4 s) has stopped before the overlay closes.
assert popup[closed_from - 1] == "clip none" and closed_from <= revealed + 8 + 2, (closed_from, revealed)
boxes = [t["SlotNamePrefix"] + b + t["SlotNameSuffix"] for b in (t["UpgradeAchievementId"], t["SlotTwoText"],
                                                                   t["SlotThreeText"])]
def check_opened(shot, number, prize_kind):
    """The screenshot shows the box NUMBER opened with the kind's prize look, the other two still closed."""
    _, height, rows = png_rows.load(f"{work}/{shot}")
    opened, prize_look = looks["prize_box_opened"], looks["prize_kind%d" % prize_kind]
    cases = []
    for other in (b for n, b in enumerate(boxes, start=1) if n != number):
        x, y = world(prize, other + t["ClosedLookSuffix"])
        cases.append(((int(x + closed["width"] / 4), int(height - (y - closed["height"] / 4))),
                      colour(closed["background"])))
    x, y = world(prize, boxes[number - 1] + t["OpenedLookSuffix"])
    # Inside the opened box, clear of the prize look in its middle and of the lid at its top.
    cases.append(((int(x - opened["width"] * 3 / 8), int(height - (y - opened["height"] / 4))),
                  colour(opened["background"])))
    # Inside the prize look, clear of its letter.
    cases.append(((int(x - prize_look["width"] / 3), int(height - (y - prize_look["height"] / 3))),
                  colour(prize_look["background"])))
    png_rows.check_pixels(rows, cases)
check_opened("s_prize.png", 2, kind)

# Then the screen's clip plays from the overlay's end; its events at 0.2, 0.5 and 0.8 s reveal the icons one by one.
clip = road1("legacy " + t["ResultsControllerObjectName"])
assert clip[closed_from].startswith("clip " + t["VictoryName"] + " "), clip[closed_from]
icons = {f: int(v) for f, v in road1("named RewardIcon(Clone)").items()}
appear = [min(f for f, v in icons.items() if v >= n) for n in (1, 2, 3)]
assert [f - closed_from for f in appear] == [4, 10, 16], (closed_from, appear)
# The last screenshot: each icon at (400, 160 - 30 slot) under the slots' parent, in its kind's colour (the flow's
# step results: the first a time-up, the others none); 48 pixels tall at 30 apart, each is read where no neighbour
# covers it, left of its letter and inside the reveal's ring.
steps = json.loads(frames_of("s", "field GameFlow GameFlowManager stepResults")[finish_frame - 1])
assert steps[:3] == [2, 0, 0], steps
icon_looks = {p["name"]: p for p in json.load(open(f"{content}/art/widgets.json"))["images"]}
sx, sy = world(description("scenes/Victory.json"), t["RewardSlotParentName"])
assert appear[-1] + 8 <= icons_frame < rematch_s, (appear, icons_frame)
_, height, rows = png_rows.load(f"{work}/s_icons.png")
cases = []
for slot, dy in ((0, 18), (1, 0), (2, -18)):
    x, y = sx + 400 - 18, sy + 160 - 30 * slot + dy
    cases.append(((int(x), int(height - y)), colour(icon_looks["reward_kind%d" % steps[slot]]["background"])))
png_rows.check_pixels(rows, cases)

# Each report's balance change by the seed's rule (its first text the win's or not): none for the first, so the
# bonus above; the second, after the rematch's fight, is the premium prize, its gain text and group shown.
reports = [json.loads(l) for l in open(f"{work}/online/backend.log") if '"/api/entry/report"' in l]
assert len(reports) == 2, reports
gains = [rule["win_balance"] if json.loads(r["values"]["results"])[0] == rule["win_result"] else rule["loss_balance"]
         for r in reports]
assert gains[0] < 1 <= gains[1], gains
group = frames_of("s", "active PremiumGroup")
gain_text = frames_of("s", "text PremiumGroup/PremiumText")
assert group[replied].startswith("self false"), group[replied]
def road2(reading):
    """The signed-in run's readings after the second fight's start."""
    return {f: v for f, v in frames_of("s", reading).items() if f > fight_s}
popup2 = road2("legacy SceneContent")
intro2 = sorted(f for f, v in popup2.items() if v.startswith("clip " + t["PrizeIntroAnimationName"] + " "))
assert intro2 and intro2[-1] < box_s, (intro2, box_s)
replied2 = intro2[0]
kind2 = road2("field SceneContent PrizePickPopup prizeKind")
text2 = road2("field SceneContent PrizePickPopup prizeText")
assert kind2[replied2] == "0" and text2[replied2] == str(gains[1]), (kind2[replied2], text2[replied2])
assert gain_text[replied2] == t["AmountPrefixText"] + str(gains[1]).rjust(4, "0"), gain_text[replied2]
assert group[replied2].startswith("self true"), group[replied2]
third = "SceneContent/PrizeBox3/" + t["SlotNamePrefix"] + t["SlotThreeText"] + t["SlotNameSuffix"]
picked2 = min(f for f, v in popup2.items() if v.startswith("clip " + t["PickAnimation3"] + " "))
assert box_s <= picked2 <= box_s + 1 and picked2 + 12 <= prize2_frame < picked2 + 12 + 8, (picked2, prize2_frame)
check_opened("s_prize2.png", 3, 0)

# The signed-in challenge: its report (the number 0) answered by the stand-in as a win, which raised level1. The rank
# results reveal the three icons in their first frame, both marks hidden; the answer shows the up mark and hides the
# hint; the screenshot shows both where the scene puts them (the icons at (537, 108 - 30 slot) under the slots).
reports = [json.loads(l) for l in open(f"{work}/online_c/backend.log") if '"/api/entry/report"' in l]
assert len(reports) == 1 and reports[0]["values"]["report_number"] == "0", reports
assert json.loads(reports[0]["values"]["results"])[0] == rule["win_result"] and rule["win_level1"] > 0, reports
slots = frames_of("c", "named " + t["RewardSlotParentName"])
first = min(f for f, v in slots.items() if v == "1")
up, hint = frames_of("c", "named " + t["RankUpMarkName"]), frames_of("c", "named " + t["RankHintName"])
kept_c = frames_of("c", "named " + t["RankKeptMarkName"])
icons_c = frames_of("c", "named RewardIcon(Clone)")
assert icons_c[first] == "3" and up[first] == "0" and kept_c[first] == "0" and hint[first] == "1", first
risen = min(f for f, v in up.items() if v == "1")
assert first < risen <= shot_frame, (first, risen)
assert all(kept_c[f] == "0" for f in kept_c), "the kept mark showed"
assert all(up[f] == "1" and hint[f] == "0" for f in up if risen <= f <= continue_c), (up, hint)
_, height, rows = png_rows.load(f"{work}/c.png")
rank_up = looks["rank_up"]
x, y = world(rank, t["RankUpMarkName"])
cases = [((int(x - rank_up["width"] / 3), int(height - (y - rank_up["height"] / 4))), colour(rank_up["background"]))]
steps_c = json.loads(frames_of("c", "field GameFlow GameFlowManager stepResults")[finish_frame - 1])
assert steps_c[:3] == [2, 0, 0], steps_c
sx, sy = world(rank, t["RewardSlotParentName"])
for slot, dy in ((0, 18), (1, 0), (2, -18)):
    x, y = sx + 537 - 18, sy + 108 - 30 * slot + dy
    cases.append(((int(x), int(height - y)), colour(icon_looks["reward_kind%d" % steps_c[slot]]["background"])))
png_rows.check_pixels(rows, cases)
# Continue: the rank-up flag false, the level results open in their account mode.
mode = frames_of("c", "field UiCamera LevelResultsScreen levelMode")
opened = min(f for f, v in mode.items() if v in ("true", "false"))
assert continue_c < opened <= continue_c + 4 and all(mode[f] == "false" for f in mode if f >= opened), mode
assert all(slots[f] == "0" for f in slots if f >= opened), "the rank results stayed"
PY
python3 - "$work" "$work/seed.json" "$finish_frame" "$session_s" "$names" "$bundle_s/home_s" "$rematch_s" \
    "$finish_s" "$fight_s" <<'PY' || fail "the signed-in run's reports and rematch at the stand-in"
import glob, json, plistlib, re, sys
import prefs_lib, probe_frames
work, seed_path, session = sys.argv[1], sys.argv[2], sys.argv[4]
t = prefs_lib.registry(sys.argv[5])
home_s, rematch_s = sys.argv[6], int(sys.argv[7])
finishes = [int(sys.argv[3]), int(sys.argv[8])]
fight_s = int(sys.argv[9])
seed = json.load(open(seed_path))
rule = seed["report"]
log = [l for l in open(f"{work}/s.log").read().split("\n") if l]
assert "FightHarness: backend session " + session in log, [l for l in log if "backend session" in l]
# The reward kinds' members in their order (0 to 4); another value is sent as its number.
kind_names = [t["RewardKind" + m] for m in ("None", "Cleared", "TimeUp", "Defeated", "Flawless")]
def sent(finish):
    """The flow's score and the kind texts of its step results just before a finish: the carrier takes them then."""
    score = int(probe_frames.frames_of(log, "field GameFlow GameFlowManager score")[finish - 1])
    steps = json.loads(probe_frames.frames_of(log, "field GameFlow GameFlowManager stepResults")[finish - 1])
    return score, [kind_names[steps[slot]] if slot < len(steps) else "-1" for slot in range(3)]

requests = [json.loads(l) for l in open(f"{work}/online/backend.log")]
paths = [r["path"] for r in requests]
reports = [r for r in requests if r["path"].endswith("/entry/report")]
# The rematch: after the report the settled entry is no longer cached, so the manager fetches the next one, numbered
# by the stored upgrade level; the loadout shows it in its online form, and its fight's finish reports it.
fetches = [r for r in requests if r["path"].endswith("/entry/fetch")]
assert len(reports) == 2 and len(fetches) == 2, paths
assert requests.index(reports[0]) < requests.index(fetches[1]) < requests.index(reports[1]), paths
assert fetches[1]["fields"] == ["session", "entry_number"] and fetches[1]["status"] == 200, fetches[1]
for report in reports:
    assert report["fields"] == ["session", "entry_id", "results", "report_number"], report
    assert report["status"] == 200 and not report["fault"], report

plist = glob.glob(home_s + "/.local/share/*/*/Library/Preferences/*.plist")
stored = plistlib.load(open(plist[0], "rb"))["prefs.Config"]
def stored_int(key):
    return int(re.search(r'"%s":(-?[0-9]+)' % re.escape(key), stored).group(1))
level = stored_int(t["kItemUpgradeA"])
assert fetches[1]["values"]["entry_number"] == str(level), (fetches[1]["values"], level)
entries = json.load(open(f"{work}/online/backend_entries.json"))
first = json.load(open(f"{work}/online/entry_reply.json"))["data"]
assert len(entries) == 2 and "entry-%d" % entries[0]["id"] == first["id"], (entries, first["id"])
assert entries[1]["number"] == level and all(e["settled"] for e in entries), entries
accounts = json.load(open(f"{work}/online/backend_accounts.json"))
opponent = next(a for a in accounts if a["id"] == entries[1]["opponent"])
screen = probe_frames.frames_of(log, "legacy " + t["ResultsControllerObjectName"])
left = min(f for f, v in screen.items() if f > rematch_s and v == "missing")
shown = probe_frames.frames_of(log, "text " + t["OpponentNameTextName"])
assert all(v == "missing" for f, v in shown.items() if f < left), "the online form before the rematch's load"
assert all(shown[f] == opponent["name"] for f in shown if left <= f < fight_s), (opponent, shown[left])

# Each report in the stand-in's results: its entry, the kind texts, the score as the number, the seed's rule.
results = json.load(open(f"{work}/online/backend_results.json"))
assert len(results) == 2, results
points = None
for row, entry, finish in zip(results, entries, finishes):
    score, texts = sent(finish)
    assert row["entry"] == entry["id"], (row, entry)
    assert json.loads(row["results"]) == texts, (row["results"], texts)
    assert row["report_number"] == score and row["result_count"] == 3, row
    won = texts[0] == rule["win_result"]
    assert row["won"] == int(won), row
    assert points is None or row["points_before"] == points, (row, points)
    points = max(0, row["points_before"] + (rule["win_points"] if won else rule["loss_points"]))
    assert row["points_after"] == points, row
    assert row["balance_change"] == (rule["win_balance"] if won else rule["loss_balance"]), row
# The first fight's first step ended by a time-up, the rule's win text; the second's did not.
assert [r["won"] for r in results] == [1, 0], results
account = next(a for a in accounts if a["id"] == results[0]["account"])
assert account["balance"] == seed["starting_balance"] + sum(r["balance_change"] for r in results), account
assert account["points"] == points, account
# The premium each reply gave is stored: the file ends with the account's balance.
assert stored_int(t["kPrefPremiumCurrency"]) == account["balance"], (stored, account)
PY
python3 - "$work" "$names" "$continue_c" "$bundle_m/home_m" "$finish_frame" <<'PY' || fail "the rank results' new match and lobby"
import glob, json, plistlib, re, sys
import prefs_lib, probe_frames
work, t = sys.argv[1], prefs_lib.registry(sys.argv[2])
tap, home_m, finish_frame = int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
def lines(run):
    return [l for l in open(f"{work}/{run}.log").read().split("\n") if l]
def frames_of(run, reading):
    return probe_frames.frames_of(lines(run), reading)
def requests(run):
    return [json.loads(l) for l in open(f"{work}/online_{run}/backend.log")]
def left(run):
    """The first frame after the tap without the rank results, which stayed until then."""
    slots = frames_of(run, "named " + t["RewardSlotParentName"])
    shown = min(f for f, v in slots.items() if v == "1")
    gone = min(f for f, v in slots.items() if f > tap and v == "0")
    assert shown < tap and all(slots[f] == "1" for f in slots if shown <= f <= tap), slots
    return gone

# Run M: after the report, the new match's tap fetches the next entry (numbered by the stored upgrade level; the
# first fetch is the test's own, whose entry the boot gave the first fight); its answer loads the fight as a
# challenge against that entry, the caption the challenge's in both fights.
log = requests("m")
paths = [r["path"] for r in log]
reports = [r for r in log if r["path"].endswith("/entry/report")]
fetches = [r for r in log if r["path"].endswith("/entry/fetch")]
assert len(reports) == 1 and reports[0]["values"]["report_number"] == "0", paths
assert len(fetches) == 2 and log.index(reports[0]) < log.index(fetches[1]), paths
assert fetches[1]["fields"] == ["session", "entry_number"] and fetches[1]["status"] == 200, fetches[1]
stored = plistlib.load(open(glob.glob(home_m + "/.local/share/*/*/Library/Preferences/*.plist")[0], "rb"))["prefs.Config"]
level = int(re.search(r'"%s":(-?[0-9]+)' % re.escape(t["kItemUpgradeA"]), stored).group(1))
assert fetches[1]["values"]["entry_number"] == str(level), (fetches[1]["values"], level)
entries = json.load(open(f"{work}/online_m/backend_entries.json"))
assert len(entries) == 2 and entries[1]["number"] == level and not entries[1]["settled"], entries
assert entries[0]["settled"], entries
gone = left("m")
mode = frames_of("m", "field GameFlow GameFlowManager mode")
entry = frames_of("m", "field GameFlow GameFlowManager opponentEntryId")
caption = frames_of("m", "text Caption")
back = min(f for f, v in mode.items() if f >= gone and v != "missing")
assert back <= gone + 2, (gone, back)
for f in mode:
    if f < finish_frame or f >= back:
        second = f >= back
        assert mode[f] == "2", (f, mode[f])
        assert entry[f] == "entry-%d" % entries[int(second)]["id"], (f, entry[f], entries)
        assert caption[f] == t["kChallengeOpponentName"], (f, caption[f])
assert max(mode) > back + 20 and mode[max(mode)] == "2", "the new fight did not run"

# Run L: the next button loads the lobby (the harness's results scene under its name); no entry is fetched.
log = requests("l")
assert len([r for r in log if r["path"].endswith("/entry/fetch")]) == 1, [r["path"] for r in log]
gone = left("l")
assert gone <= tap + 4, (tap, gone)
assert "FightHarness: results " + t["RankResultsNextScene"] in lines("l"), "the next button loaded no lobby"
PY
python3 - "$work" "$names" "$bundle_b/home_b" "$bundle_n/home_n" "$content" "$retry_f" "$bundle_o/home_o" "$menu_o" \
    "$bundle_d/home_d" "$bundle_g/home_g" "$bundle_p/home_p" "$bundle_q/home_q" <<'PY' || fail "the bad-input runs"
import glob, json, plistlib, re, sys
import prefs_lib, probe_frames
work, t = sys.argv[1], prefs_lib.registry(sys.argv[2])
homes = {"b": sys.argv[3], "n": sys.argv[4]}
def frames_of(run, reading):
    return probe_frames.frames_of([l for l in open(f"{work}/{run}.lines").read().split("\n") if l], reading)
def stored_int(run, key):
    plist = glob.glob(homes[run] + "/.local/share/*/*/Library/Preferences/*.plist")
    stored = plistlib.load(open(plist[0], "rb"))["prefs.Config"]
    return int(re.search(r'"%s":(-?[0-9]+)' % re.escape(key), stored).group(1))
def reply_frame(run):
    texts = frames_of(run, "field SceneContent PrizePickPopup prizeText")
    return min(f for f, v in texts.items() if v not in ("missing", t["DefaultPrizeText"]))
def low32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value

# Run B: the answered balance is the 64-bit limit. The gain (64 bits) is shown whole, the prize gets its low 32 bits
# (here negative), the premium is stored whole, and no bonus is drawn.
account = json.load(open(f"{work}/online_b/backend_accounts.json"))[-1]
assert account["balance"] == 2 ** 63 - 1, account
gain = account["balance"] - 500
f = reply_frame("b")
assert frames_of("b", "field SceneContent PrizePickPopup prizeKind")[f] == "0"
assert frames_of("b", "field SceneContent PrizePickPopup prizeText")[f] == str(low32(gain)) == "-501", low32(gain)
assert frames_of("b", "text PremiumGroup/PremiumText")[f] == t["AmountPrefixText"] + str(gain)
assert stored_int("b", t["kPrefPremiumCurrency"]) == account["balance"]
for key in ("kPrefCommonCurrency", "kPrefPowerCharges"):
    values = frames_of("b", "pref " + t[key])
    assert values[f] == values[f - 1] and stored_int("b", t[key]) == int(values[f]), (key, values[f - 1], values[f])

# Runs P and Q: the answer's points and balance at the 64-bit limits (the boot's premium 500). The points text shows
# them whole, over the stored account's none: up at the upper limit, kept at the lower; the gain is the difference
# wrapped round to 64 bits as the runtime's sum does (the lower limit less 500 wraps to a large gain), shown whole,
# the prize its low 32 bits; the premium is stored whole, and no bonus is drawn.
homes["p"], homes["q"] = sys.argv[11], sys.argv[12]
for run, limit, mark in (("p", 2 ** 63 - 1, "PointsUpMark"), ("q", -2 ** 63, "PointsKeptMark")):
    reports = [json.loads(l) for l in open(f"{work}/online_{run}/backend.log") if '"/api/entry/report"' in l]
    assert len(reports) == 1 and reports[0]["fault"].startswith("first 1 data {"), reports
    gain = (limit - 500 + 2 ** 63) % 2 ** 64 - 2 ** 63
    f = reply_frame(run)
    assert frames_of(run, "text PointsText")[f] == str(limit).rjust(4, "0"), (run, frames_of(run, "text PointsText")[f])
    other = ({"PointsUpMark", "PointsKeptMark"} - {mark}).pop()
    assert frames_of(run, "named " + mark)[f] == "1" and frames_of(run, "named " + other)[f] == "0", run
    assert frames_of(run, "field SceneContent PrizePickPopup prizeKind")[f] == "0", run
    assert frames_of(run, "field SceneContent PrizePickPopup prizeText")[f] == str(low32(gain)), (run, low32(gain))
    assert frames_of(run, "text PremiumGroup/PremiumText")[f] == t["AmountPrefixText"] + str(gain), (run, gain)
    assert stored_int(run, t["kPrefPremiumCurrency"]) == limit, run
    for key in ("kPrefCommonCurrency", "kPrefPowerCharges"):
        values = frames_of(run, "pref " + t[key])
        assert values[f] == values[f - 1] and stored_int(run, t[key]) == int(values[f]), (run, key)

# Run N: no capacity entry reads a capacity of 0, so the same draw that gave the signed-in run units gives coins.
kinds_s = frames_of("s", "renderer SceneContent/PrizeBox2/" + t["SlotNamePrefix"] + t["SlotTwoText"] +
                    t["SlotNameSuffix"] + t["PrizeKind2Suffix"])
assert "true" in kinds_s.values(), "the signed-in run drew units"
f = reply_frame("n")
amount = int(frames_of("n", "field SceneContent PrizePickPopup prizeText")[f])
assert frames_of("n", "field SceneContent PrizePickPopup prizeKind")[f] == "1" and amount in range(100, 501, 5), amount
coins = frames_of("n", "pref " + t["kPrefCommonCurrency"])
units = frames_of("n", "pref " + t["kPrefPowerCharges"])
assert int(coins[f]) - int(coins[f - 1]) == amount and units[f] == units[f - 1], (coins[f - 1], coins[f], units[f])
assert stored_int("n", t["kPrefCommonCurrency"]) == int(coins[f]), coins[f]

# Run F: the refused report changes nothing (no mark, no prize, the stores as they were) and shows the dialog, whose
# confirm button (the screenshot at frame 40 shows it where its prefab stands) reports again; that answer is shown.
from dialog_pixels import Dialog, design_middle
import png_rows
content, retry_f = sys.argv[5], int(sys.argv[6])
requests = [json.loads(l) for l in open(f"{work}/online_f/backend.log")]
reports = [r for r in requests if r["path"].endswith("/entry/report")]
assert [(r["status"], r["fault"]) for r in reports] == [(500, "first 1 status 500"), (200, None)], reports
assert reports[0]["values"] == reports[1]["values"], reports
f = reply_frame("f")
assert f > retry_f, (f, retry_f)
for reading in ("named PointsUpMark", "named PointsKeptMark"):
    marks = frames_of("f", reading)
    assert all(marks[g] == "0" for g in marks if g < f), (reading, marks)
assert frames_of("f", "named PointsUpMark")[f] == "1"
for key in ("kPrefCommonCurrency", "kPrefPowerCharges", "kPrefPremiumCurrency"):
    values = frames_of("f", "pref " + t[key])
    assert len({values[g] for g in values if 1 <= g < f}) == 1, (key, values)
assert frames_of("f", "field SceneContent PrizePickPopup prizeText")[f - 1] == t["DefaultPrizeText"]
dialog = Dialog(content, design_middle(content + "/scenes/Victory.json"))
_, height, rows = png_rows.load(f"{work}/f.png")
cases = []
for key in ("Confirm", "Cancel"):
    x0, y0, x1, y1, button = dialog.button(key)
    cases += [((x0 + 6, height - 1 - (y0 + 6)), button), ((x1 - 7, height - 1 - (y1 - 7)), button)]
# The panel's fill inside its band at two corners: the whole dialog is on the screen.
for x, y in ((dialog.px0 + dialog.band + 4, dialog.py0 + dialog.band + 4),
             (dialog.px1 - dialog.band - 5, dialog.py1 - dialog.band - 5)):
    cases.append(((x, height - 1 - y), dialog.fill))
png_rows.check_pixels(rows, cases)

# Run G: the same refused report; the cancel button's tap (give up) sent no second report, stored nothing, unloaded
# the overlay and loaded the menu.
homes["g"] = sys.argv[10]
reports = [json.loads(l) for l in open(f"{work}/online_g/backend.log") if '"/api/entry/report"' in l]
assert [(r["status"], r["fault"]) for r in reports] == [(500, "first 1 status 500")], reports
overlay = frames_of("g", "named SceneContent")
came = min(g for g, v in overlay.items() if v == "1")
assert came < retry_f and all(overlay[g] == "1" for g in overlay if came <= g <= retry_f), overlay
assert all(overlay[g] == "0" for g in overlay if g > retry_f + 2), overlay
for reading in ("named PointsUpMark", "named PointsKeptMark"):
    assert set(frames_of("g", reading).values()) <= {"0", "missing"}, reading
for key in ("kPrefCommonCurrency", "kPrefPowerCharges", "kPrefPremiumCurrency"):
    values = frames_of("g", "pref " + t[key])
    assert len(set(values.values())) == 1 and stored_int("g", t[key]) == int(values[1]), (key, values)
assert "FightHarness: results " + t["MenuSceneName"] + "\n" in open(f"{work}/g.log").read(), "give up loaded no menu"

# Run O: no overlay in the build. The reply is shown (a mark, the premium stored) without a prize or a bonus drawn,
# and the menu button loads the menu.
homes["o"], menu_o = sys.argv[7], int(sys.argv[8])
assert set(frames_of("o", "named SceneContent").values()) == {"0"}, "an overlay without its scene"
assert set(frames_of("o", "field SceneContent PrizePickPopup prizeText").values()) == {"missing"}
marks = frames_of("o", "named PointsUpMark")
answered = min(g for g, v in marks.items() if v == "1")
assert answered < menu_o, (answered, menu_o)
for key in ("kPrefCommonCurrency", "kPrefPowerCharges"):
    values = frames_of("o", "pref " + t[key])
    assert len({values[g] for g in values if g < menu_o}) == 1, (key, values)
account = json.load(open(f"{work}/online_o/backend_accounts.json"))[-1]
assert stored_int("o", t["kPrefPremiumCurrency"]) == account["balance"], account
log = open(f"{work}/o.log").read()
assert "Level '%s' (-1) couldn't be loaded" % t["ResultsOverlaySceneName"] in log, "the overlay was loaded"
assert "FightHarness: results " + t["MenuSceneName"] + "\n" in log, "the menu button loaded no menu"

# Run D: the report's answer is a success whose data (5) is no account: the reader's error was logged once (the
# run's expected exception), nothing is shown, stored or drawn, and the menu button works.
homes["d"] = sys.argv[9]
reports = [json.loads(l) for l in open(f"{work}/online_d/backend.log") if '"/api/entry/report"' in l]
assert [r["fault"] for r in reports] == ["first 1 data 5"], reports
# The overlay came with the screen and went with the answer (no prize can come, and its touch shield would keep the
# taps from the screen's buttons), its prize never set.
overlay = frames_of("d", "named SceneContent")
came = min(g for g, v in overlay.items() if v == "1")
went = min(g for g, v in overlay.items() if g > came and v == "0")
assert went < menu_o and all(overlay[g] == "0" for g in overlay if g >= went), overlay
texts = frames_of("d", "field SceneContent PrizePickPopup prizeText")
assert all(texts[g] == t["DefaultPrizeText"] for g in texts if came <= g < went), texts
for reading in ("named PointsUpMark", "named PointsKeptMark"):
    assert set(frames_of("d", reading).values()) == {"0"}, reading
for key in ("kPrefCommonCurrency", "kPrefPowerCharges", "kPrefPremiumCurrency"):
    values = frames_of("d", "pref " + t[key])
    assert len({values[g] for g in values if g < menu_o}) == 1, (key, values)
    assert stored_int("d", t[key]) == int(values[1]), (key, values[1])
assert "FightHarness: results " + t["MenuSceneName"] + "\n" in open(f"{work}/d.log").read(), "no menu after the tap"
PY
echo "PASS"
