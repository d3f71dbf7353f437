#!/usr/bin/env bash
# The HUD's start in the game's fight scene through the fight harness, one run per case of the harness's fields and
# the stored preferences (480x320@2, virtual time): a normal fight, a recorded opponent's, a challenge and a fight
# before the tutorial, each with its own stored selected power, capacity level, record and charges. At frame 2 the
# meter's capacity and fill, the selected power, the stored record, the stage counter's digit, the power buttons'
# state children, the mode badge's sprite, the score counter, the caption and the two mode objects are those the
# case, the items document, the scene description and the screen give. Each run's log is clean (no exception: the
# other modes find the badge's sprite and the caption's text mesh in the scene), and its screenshot shows the badge's
# picture where the toolkit camera puts it.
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

{
    for field in meterCapacity selectedPower storedRecord; do
        echo "at 2 read field TouchControls FightHud $field"
    done
    echo "at 2 read field PowerMeterFill sp2dSlicedSprite panelSize"
    echo "at 2 read renderer PowerMeterFill"
    echo "at 2 read field ScreenFlash sp2dSlicedSprite panelSize"
    echo "at 2 read sprite ModeBadge"
    echo "at 2 read sprite StageCounterDigit0"
    for name in ScoreCounter NormalOnly VersusOnly Caption; do
        echo "at 2 read active $name"
    done
    echo "at 2 read text Caption"
    for button in PowerButtonA PowerButtonB PowerButtonC; do
        for state in 0 1 2 3 4; do
            echo "at 2 read active $button/State$state"
        done
    done
} >"$work/plan.txt"
: >"$work/touches.txt"

# name, mode, tutorial done, stored charges, stored selected power, capacity level, stored record (none: absent).
cases=(
    "n 0 true 3 gear_second 0 none"
    "r 1 true 3 gear_third 2 4321"
    "c 2 true 3 gear_first 2 0"
    "t 0 false 3 gear_fourth 1 7"
)
for row in "${cases[@]}"; do
    read -r run mode tutorial charges power level record <<<"$row"
    harness_bundle "$run" "{\"m_Mode\": $mode, \"m_TutorialDone\": $tutorial, \"m_PowerCharges\": $charges,
                            \"m_CommonBalance\": 40, \"m_PremiumBalance\": 5, \"m_Boosts\": \"00000\",
                            \"m_StartPattern\": \"\"}"
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    # The preference store's tree (its player preference key's text) and the record's own player preference.
    entries="$(python3 - "$names" "$power" "$level" "$record" <<'PY'
import json, sys
import prefs_lib
t = prefs_lib.registry(sys.argv[1])
power, level, record = sys.argv[2], int(sys.argv[3]), sys.argv[4]
entries = {t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]:
           json.dumps({t["kPrefSelectedPower"]: power, t["kItemCapacity"]: level})}
if record != "none":
    entries[t["kPrefRecord"]] = int(record)
print(json.dumps(entries))
PY
)" || fail "no preference entries"
    write_preference_file "$bundle/home_$run" "$entries"
    play "$bundle/home_$run" "$work/$run.log" 6 480x320@2 "$work/touches.txt" --screenshot-at "4:$work/$run.png"
    grep -q "Exception" <<<"$output" && { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception in run $run"; }
done

python3 - "$work" "$names" "$scene" "$fixture" "$config" "$atlas_art" "${cases[@]}" <<'PY' || fail "the HUD's start is not the computed one"
import json, os, re, sys
import prefs_lib
from single_text import f32, round_trip
from fight_description import Description, Placement
from png_rows import load
work, names, scene_path, fixture, config, atlas_file = sys.argv[1:7]
cases = [row.split() for row in sys.argv[7:]]
t = prefs_lib.registry(names)
items = json.load(open(os.path.join(config, t["kConfigItems"] + ".json")))
scene = json.load(open(scene_path))["objects"]
# The harness's recorded opponent, whose account's name the flow's wake writes as the caption.
opponent = json.load(open(os.path.join(fixture, "opponent.json")))["account"]["text_a"]
failures = []
main = json.load(open(f"{work}/mainData.json"))["objects"]
d = Description(scene_path, next(o for o in main if o["class"] == "TagManager")["fields"]["tags"])
area = Placement(d).extents(480, 320, 2)
atlas = {i["name"]: i for i in json.load(open(atlas_file))["images"]}

def one(run, reading):
    prefix = f"FightProbe: frame 2 {reading}: "
    found = [l.rstrip("\n")[len(prefix):] for l in open(f"{work}/{run}.log") if l.startswith(prefix)]
    if len(found) != 1:
        failures.append(f"run {run}: {len(found)} lines for {reading}")
        return ""
    return found[0]

def expect(run, what, actual, expected):
    if actual != expected:
        failures.append(f"run {run}, {what}: {actual!r}, expected {expected!r}")

def vec(v): return " ".join(round_trip(c) for c in v)

def active(on):
    word = "true" if on else "false"
    return f"self {word} hierarchy {word}"

# The flow's charge cap: the scene's value on the game flow, else the class's 1.
flow = next(o for o in scene if o["class"] == "MonoBehaviour" and
            o["fields"].get("m_Script") == "@scriptGameFlowManager")
cap = int(flow["fields"].get("powerChargeCap", 1))
upgrades = [t["kItemUpgradeC"], t["kItemUpgradeD"], t["kItemUpgradeE"]]
for run, mode, tutorial, charges, power, level, record in cases:
    mode, charges, level = int(mode), int(charges), int(level)
    tutorial = tutorial == "true"
    versus = mode in (1, 2)
    # The capacity: 10 before the tutorial, 1 against a recorded opponent, else the document's value at the level.
    capacity = f32(items[t["kItemCapacity"]][t["kCfgLevels"]][level][t["kLevelValue"]])
    if not tutorial:
        capacity = 10
    if mode == 1:
        capacity = 1
    # The charges: 10 before the tutorial, the stored ones in a normal fight, the flow's capped ones otherwise.
    shown = 10 if not tutorial else (charges if mode == 0 else min(charges, cap))
    expect(run, "capacity", one(run, "field TouchControls FightHud meterCapacity"), round_trip(capacity))
    expect(run, "fill", one(run, "field PowerMeterFill sp2dSlicedSprite panelSize"),
           vec([f32(f32(shown / capacity) * 58), 6]))
    expect(run, "fill shown", one(run, "renderer PowerMeterFill"), "true")
    expect(run, "selected power", one(run, "field TouchControls FightHud selectedPower"),
           str(upgrades.index(power) if power in upgrades else 3))
    stored = 0 if record == "none" else int(record)
    expect(run, "record", one(run, "field TouchControls FightHud storedRecord"), str(stored or 2**63 - 1))
    # 480x320@2: the screen's 960 x 640 pixels over the content scale 2.
    expect(run, "flash", one(run, "field ScreenFlash sp2dSlicedSprite panelSize"), vec([960 / 2, 640 / 2]))
    badge = t["kModeBadgeSprite"] if versus else "badge_normal"
    expect(run, "badge", one(run, "sprite ModeBadge").split(" sprite ")[-1].split(" clip ")[0], badge)
    # The badge drawn: its picture's background 2 pixels inside its outline near its four corners, off its label.
    width_px, height_px, rows = load(f"{work}/{run}.png")
    scale_px = width_px / area[2]
    centre = Placement(d).world("ModeBadge", area)
    art = atlas[badge]
    want = bytes.fromhex(art["background"][1:])
    for fx, fy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        px = int((centre[0] + fx * (art["width"] / 2 - 4) - area[0]) * scale_px)
        py = int((area[1] - (centre[1] + fy * (art["height"] / 2 - 4))) * scale_px)
        pixel = rows[py][px * 4:px * 4 + 3]
        expect(run, f"badge pixel {fx} {fy}", all(abs(pixel[i] - want[i]) <= 2 for i in range(3)), True)
    expect(run, "stage digit", one(run, "sprite StageCounterDigit0").split(" sprite ")[-1].split(" clip ")[0],
           "digit_1")
    expect(run, "score counter", one(run, "active ScoreCounter"), active(not versus))
    expect(run, "normal only", one(run, f"active {t['kHiddenInModeName']}"), active(not versus))
    expect(run, "versus only", one(run, f"active {t['kHiddenInNormalName']}"), active(versus))
    # The caption: hidden in a normal fight; the opponent's name against a recorded one, the challenger's text in
    # a challenge.
    expect(run, "caption", one(run, "active Caption"), active(versus))
    if versus:
        name = opponent if mode == 1 else t["kChallengeOpponentName"]
        expect(run, "caption text", one(run, "text Caption"), name)
    for button in ("PowerButtonA", "PowerButtonB", "PowerButtonC"):
        for state in range(5):
            expect(run, f"{button} state {state}", one(run, f"active {button}/State{state}"), active(state == 0))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PY
echo "PASS"
