#!/usr/bin/env bash
# The combo row played by the pad in the game's fight scene through the fight harness (virtual time, mode 0, the
# tutorial done, 480x320@1, the mover running from frame 1): a fixture attack document whose prompted group sends
# five returnable walkers down one lane (the boss staying where the plan puts it) and an unprompted one after it, the
# player placed by plan in their lane (its depth key the walkers' read in a first run). Each walker's tap is timed
# from a run that taps the ones before it: the strike box's live frames after an early tap, laid on that run's
# readings of the walker, give the first tap whose box covers it on every live frame. Struck so, each walker is sent
# back on the frame after the box's first meeting, as that model puts it, and ticks its icon there: the hit sounds
# numbered by the icons left (1, 1, 2, 3, 4), the icons left one fewer each, the fifth completing the row with the
# success sound, 5000 points times the multiplier more than a plain tick's and 15 coins; the icons gone 0.3 s and the
# panel 1 s after. Screenshots show the row after four ticks (the four icons' hit mark, the fifth neither mark nor
# any picture: the returnable walker's kind has none) and after the fifth (all five ticked), and the score's seven
# digits where they stand, each the digit of the score read at the screenshot's frame. The run tapping only the
# first four lets the fifth walker reach the player: the frame after its box meets the player's body its icon is
# crossed, the row ends with the fail sound and no pay, and a screenshot shows its miss mark beside the four hit
# marks. Two runs give the same log and the same screenshots.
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
content="$names/../../content"

source "$(dirname "$0")/fight_attack_fixture.sh"
attack_fixture_documents "$config"
# combo_document FIRST: five returnable walkers of the first spawn point in a prompted group, the boss staying (the
# pad's strike sends such a walker back, the plain one it lets by), and after it an
# unprompted group of one walker, so no second row follows the first; the prompted group first (true) or second.
# No group pause ends within the runs.
combo_document() {
    python3 - "$work/attack_script.xml" "$work/attack_combo.xml" "$1" <<'PY' || fail "no combo document"
import copy, sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
root.find("levels/level").set("group_pause", "60")
groups = root.find("groups")
prompted = groups.find("group")
for step in list(prompted):
    prompted.remove(step)
for _ in range(5):
    prompted.append(ET.fromstring('<step kind="RunnerOne" move="Stay"/>'))
prompted.set("prompted", "true")
plain = copy.deepcopy(prompted)
plain.set("prompted", "false")
for step in list(plain)[1:]:
    plain.remove(step)
if sys.argv[3] == "false":
    groups.remove(prompted)
    groups.append(plain)
    groups.append(prompted)
else:
    groups.append(plain)
tree.write(sys.argv[2])
PY
}

frames=600
calibration_tap=40
look_y=150
player_x=200
boss_y=120
screen=480x320@1
fixture_home='{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
               "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
walker_pool=RunnerWalkerReturnerMelee
pool_size=$(python3 - "$scene" "$walker_pool" <<'PY'
import sys
from fight_description import pools
held = dict(pools(sys.argv[1], sys.argv[1].rsplit("/", 1)[0] + "/sharedassets1.json"))
print(held[sys.argv[2]])
PY
) || fail "no walker pool"
# plan Y: the runs' plan with the player at height Y (inside the arena the running mover keeps it in) and health for
# every walker of the runs.
plan() {
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 3 move Player $player_x $1 0"
    echo "at 4 set Player PlayerFighter maxHealth 20"
    echo "at 4 set Player PlayerFighter health 20"
    # The boss where its box holds the lane, so each walker sent back reaches it and goes back to its pool in time
    # for the fifth (the pool holds four).
    echo "at 150 invoke Boss FightController MoveVertically true 0.2 $boss_y"
    for reading in "tag BossUnit" "position Player" "field Player DepthSortItem GetSortKey" \
        "collider AttackHitBox" "position AttackHitBox" "field Player PlayerFighter GetHealth" \
        "field Boss ComboChallenge active" "field Boss ComboChallenge done" "field Boss ComboChallenge remaining" \
        "field Boss ComboChallenge key" "sounds" "field GameFlow GameFlowManager score" \
        "field GameFlow GameFlowManager multiplier" "pool PickupCoin" "pool PickupCoins" "named ComboIcon(Clone)" \
        "named ComboPanel(Clone)" "position ComboAnchor/ComboIcon(Clone)" "legacy ComboPanel(Clone)"; do
        echo "every $reading"
    done
    for place in 0 1 2 3 4 5 6; do
        echo "every position ScoreCounterDigit$place"
        echo "every sprite ScoreCounterDigit$place"
    done
    local k copy field
    for ((k = 0; k < pool_size; k++)); do
        copy="$walker_pool(Clone)$k"
        echo "every position $copy"
        for field in "DepthSortItem GetSortKey" "BossUnit serial" "BossUnit groupNumber" "ReturnableWalker returned"; do
            echo "every field $copy $field"
        done
    done
}
# run NAME Y TOUCHES [PLAYER_OPTION...]: the fixture fight with the player at height Y on the touch session TOUCHES;
# its probe lines kept.
run() {
    harness_bundle "$1" "$fixture_home"
    plan "$2" | write_fight_plan "$bundle/home_$1"
    write_fight_document "$bundle/home_$1" phase_script "$work/phase_script.xml"
    write_fight_document "$bundle/home_$1" attack_script "$work/attack_combo.xml"
    play "$bundle/home_$1" "$work/$1.log" "$frames" "$screen" "$3" "${@:4}"
    no_exceptions "$1"
    grep "^FightProbe: " "$work/$1.log" >"$work/$1.lines"
}

# A first look, the player out of the way: the row must be the first group's (the first pick is the seeded draw's;
# else the two change places), and the walkers' depth key gives the lane.
pad_taps "$work/none.txt"
combo_document true
run look "$look_y" "$work/none.txt"
if ! grep -q "^FightProbe: frame 1 field Boss ComboChallenge active: true" "$work/look.lines"; then
    combo_document false
    run look "$look_y" "$work/none.txt"
fi
lane_y=$(python3 - "$work" "$look_y" <<'PY'
import sys
from combo_touches import Run
work, look_y = sys.argv[1], float(sys.argv[2])
run = Run(work, "look")
walkers = run.walkers()
# (Here the walkers are not sent back, so the pool's four are all that come out.)
assert walkers, "no walker came out"
# A walker's key once it walks (held at its spawn point it has another): its key on its last frame out, of those
# gone before the run's end.
last = max(run("tag BossUnit"))
keys = {float(run(f"field {n} DepthSortItem GetSortKey")[run.span(n, f)[-1]]) for n, f in walkers
        if run.span(n, f)[-1] < last}
assert len(keys) == 1, ("the walkers walk in different lanes", keys)
player_key = float(run("field Player DepthSortItem GetSortKey")[100])
print(look_y + keys.pop() - player_key)
PY
) || fail "no lane: $lane_y"

# Each walker's tap from the run that taps the ones before it (the calibration tap first, far from any walker), and
# the frame its live box will meet the walker.
struck=()
meets=()
for k in 1 2 3 4 5; do
    pad_taps "$work/taps$k.txt" "$calibration_tap" "${struck[@]}"
    run "r$k" "$lane_y" "$work/taps$k.txt"
    found=$(python3 - "$work" "$k" "$calibration_tap" "${struck[*]}" "$content" "$walker_pool" <<'PY'
import sys
from combo_touches import Run, live_frames, prefab_box, tap_for
work, k, calibration, struck, content, pool = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6]
struck = [int(v) for v in struck.split()]
live = live_frames(Run(work, "r1"), calibration)
assert live, "no live strike box after the calibration tap"
run = Run(work, f"r{k}")
walker, first = run.walkers()[k - 1]
size, _ = prefab_box(content, pool)
# Clear of the tap before (its box's live frames) and of the calibration's.
found = tap_for(run, live, walker, first, size, max([calibration] + struck) + 30)
assert found is not None, ("no tap reaches walker", k, walker)
print(*found)
PY
) || fail "no tap for walker $k: $found"
    struck+=("${found% *}")
    meets+=("${found#* }")
done
echo "taps: ${struck[*]}; meetings: ${meets[*]}"
pad_taps "$work/taps_all.txt" "$calibration_tap" "${struck[@]}"

# The screenshots' frames (the player's; the probe's frame of a screenshot is one to three before it): after four
# ticks, once the fourth icon's clip (0.5 s) is over and before the fifth; after the fifth, before the icons go
# (0.3 s); in the run of four taps, after the fifth walker's miss, before the icons go.
read -r shot_four shot_five shot_miss < <(python3 - "$work" "$content" "$walker_pool" "${meets[*]}" <<'PY'
import json, os, sys
from combo_touches import Run, box, nums, overlap, prefab_box
work, content, pool, meets = sys.argv[1], sys.argv[2], sys.argv[3], [int(v) for v in sys.argv[4].split()]
size, _ = prefab_box(content, pool)
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes", "Fight.json")))["objects"]}
body_size, body_centre = box(scene, "PlayerTrigger")
run = Run(work, "r5")
walker, start = run.walkers()[4]
at, players = run(f"position {walker}"), run("position Player")
met = next(f for f in run.span(walker, start) if overlap(nums(at[f]), size, nums(players[f]), body_size, body_centre))
four = meets[3] + 1 + 15 + 2
assert four + 2 < meets[4], ("no room for the screenshot after four ticks", meets)
print(four + 2, meets[4] + 1 + 5, met + 1 + 5)
PY
) || fail "no screenshot frames"
run row "$lane_y" "$work/taps_all.txt" --screenshot-at "$shot_four:$work/row_four.png" \
    --screenshot-at "$shot_five:$work/row_five.png"
run again "$lane_y" "$work/taps_all.txt" --screenshot-at "$shot_four:$work/again_four.png" \
    --screenshot-at "$shot_five:$work/again_five.png"
run miss "$lane_y" "$work/taps5.txt" --screenshot-at "$shot_miss:$work/miss.png"
cmp -s "$work/row.lines" "$work/again.lines" || { diff "$work/row.lines" "$work/again.lines" | head; fail "two runs differ"; }
for shot in four five; do
    cmp -s "$work/row_$shot.png" "$work/again_$shot.png" || fail "two runs drew different screenshots ($shot)"
done
cmp -s "$work/r5.lines" "$work/miss.lines" || { diff "$work/r5.lines" "$work/miss.lines" | head; fail "the miss run differs"; }

python3 - "$work" "$names" "$content" "$walker_pool" "$(dirname "$config")/art/fight_atlas.json" "${struck[*]}" \
    "$lane_y" "${meets[*]}" <<'PY' || fail "the combo row played by the pad is not the computed one"
import json, os, re, sys
import prefs_lib, probe_frames
from combo_touches import Run, box, nums, overlap, prefab_box
from fight_pixels import drawn
from png_rows import load
work, names, content, pool, atlas_file, struck, lane_y, meets = sys.argv[1:9]
struck, lane_y, meets = [int(v) for v in struck.split()], float(lane_y), [int(v) for v in meets.split()]
t = prefs_lib.registry(names)
atlas = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
size, _ = prefab_box(content, pool)
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes", "Fight.json")))["objects"]}
body_size, body_centre = box(scene, "PlayerTrigger")
failures = []
def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, expected {want!r}")
# The row's hit sound for the icons left before the hit: 5 less them, the first two both the first.
def hit_sound(left):
    return t["kComboHitSoundPrefix"] + str(max(1, 5 - left)) + t["kComboHitSoundSuffix"]
def combo_sounds(run, f):
    return [w for w in run("sounds")[f].split(",") if w.startswith(t["kComboHitSoundPrefix"])]
def coins(run, f):
    return sum(int(run(f"pool {p}")[f].split(" spawned ")[1]) for p in ("PickupCoin", "PickupCoins"))
def digit(reading):
    m = re.fullmatch(r"colour 1 1 1 1 sprite digit_(\d) clip \S+", reading)
    return m.group(1) if m else reading

row = Run(work, "row")
walkers = row.walkers()[:5]
players = row("position Player")
expect("the player's height", nums(players[10])[1], lane_y)
# The row: five icons for the group's five walkers, none ticked.
first = min(f for f, v in row("named ComboIcon(Clone)").items() if v == "5")
expect("the row's key", row("field Boss ComboChallenge key")[first],
       row(f"field {walkers[0][0]} BossUnit groupNumber")[walkers[0][1]])
expect("icons left at the start", row("field Boss ComboChallenge remaining")[first], "5")
# Each walker cleared by its tap the frame after the live box met it: its icon ticked there, in the order they came.
ticks = []
for k, (walker, out) in enumerate(walkers):
    met = row.live_meeting(walker, size, out)
    if met is None:
        failures.append(f"walker {k}: the strike box never met it")
        continue
    tick = met + 1
    ticks.append(tick)
    # Where the model of the run before put it: the tap's live frames on the walker's path there.
    expect(f"walker {k}'s meeting after its tap at {struck[k]}", met, meets[k])
    # Sent back at its tick, not before.
    returned = row(f"field {walker} ReturnableWalker returned")
    expect(f"walker {k} sent back at its tick", (returned[tick - 1], returned[tick]), ("false", "true"))
    remaining = row("field Boss ComboChallenge remaining")
    expect(f"icons left before tick {k}", remaining[tick - 1], str(5 - k))
    expect(f"icons left at tick {k}", remaining[tick], str(4 - k))
    want = [hit_sound(5 - k)] + ([t["kSoundComboSuccess"]] if k == 4 else [])
    # (The probe lists the sounds playing by their sources, not in the order they began.)
    expect(f"sounds at tick {k}", sorted(combo_sounds(row, tick)), sorted(want))
    expect(f"row done at tick {k}", row("field Boss ComboChallenge done")[tick], "true" if k == 4 else "false")
    # Nothing hurt the player.
    expect(f"health at tick {k}", row("field Player PlayerFighter GetHealth")[tick], "20")
if len(ticks) == 5:
    score = {f: int(v) for f, v in row("field GameFlow GameFlowManager score").items()}
    m = int(row("field GameFlow GameFlowManager multiplier")[ticks[4]])
    rises = [score[f] - score[f - 1] for f in ticks]
    # A tick's own points are the same each time; the last adds the row's 5000 times the multiplier.
    expect("the score's rises at the ticks", [r - rises[0] for r in rises], [0, 0, 0, 0, 5000 * m])
    expect("the coins of the success", coins(row, ticks[4]) - coins(row, ticks[4] - 1), 15)
    expect("the success clip", t["kAnimComboSuccess"] in row("legacy ComboPanel(Clone)")[ticks[4]], True)
    # The frame clock's 1/30 s: the icons 0.3 s (9 frames), the panel 1 s (30).
    icons, panels = row("named ComboIcon(Clone)"), row("named ComboPanel(Clone)")
    end = ticks[4]
    for f, n_icons, n_panel in ((end + 8, 5, 1), (end + 10, 0, 1), (end + 29, 0, 1), (end + 31, 0, 0)):
        expect(f"icons and panel at {f}", (icons[f], panels[f]), (str(n_icons), str(n_panel)))

# The screenshots: the first icon's place read at the screenshot's frame and the row's spacing; a ticked icon shows
# its hit mark, an unticked one (of a kind without a picture) nothing; the score's digits the score read then.
SPACING = 52
icons = [n for n in atlas if n.startswith("icon_") and "@" not in n]
def shot(run, png, marks):
    lines = open(f"{work}/{run}.log").read().split("\n")
    frames = [int(m.group(1)) for m in re.finditer(r"FightProbe: frame (\d+) ", "\n".join(lines))]
    written = [i for i, l in enumerate(lines) if l.startswith("tavix-player: presented frame ") and png in l]
    assert written, ("no screenshot", png)
    frame = None
    for l in lines[:written[0]]:
        m = re.match(r"FightProbe: frame (\d+) ", l)
        if m:
            frame = int(m.group(1))
    at = Run(work, run)
    _, _, rows = load(f"{work}/{png}")
    first_icon = nums(at("position ComboAnchor/ComboIcon(Clone)")[frame])
    misses = []
    for i, mark in enumerate(marks):
        at_icon = (first_icon[0] + SPACING * i, first_icon[1])
        if mark is not None:
            misses += drawn(rows, atlas[mark], at_icon, 2)
            continue
        # An unticked walker's icon: its kind has no picture, and neither mark shows, so no corner of the icon's
        # pictures shows any of their backgrounds.
        for name in icons:
            if len(drawn(rows, atlas[name], at_icon, 2)) < 4:
                misses.append((i, "shows a corner of", name))
    shown = "%07d" % int(at("field GameFlow GameFlowManager score")[frame])
    for place in range(7):
        expect(f"{png}: the score's digit {place}", digit(at(f"sprite ScoreCounterDigit{place}")[frame]), shown[place])
        misses += drawn(rows, atlas["digit_" + shown[place]], nums(at(f"position ScoreCounterDigit{place}")[frame]), 3)
    expect(f"{png}: the pictures", misses, [])
    return frame

if len(ticks) == 5:
    f4 = shot("row", "row_four.png", ["icon_hit"] * 4 + [None])
    if not ticks[3] + 15 < f4 < ticks[4]:
        failures.append(f"the four ticks' screenshot at {f4}, not between {ticks[3] + 15} and {ticks[4]}")
    f5 = shot("row", "row_five.png", ["icon_hit"] * 5)
    if not ticks[4] <= f5 < ticks[4] + 9:
        failures.append(f"the row's screenshot at {f5}, not within 0.3 s from {ticks[4]}")

# The run of four taps: the fifth walker reaches the player's body; the frame after, the hurt crosses its icon and
# fails the row (no pay, no coins); its screenshot shows the miss mark beside the four ticks.
miss = Run(work, "miss")
walker, out = miss.walkers()[4]
at, players = miss(f"position {walker}"), miss("position Player")
met = next((f for f in miss.span(walker, out) if overlap(nums(at[f]), size, nums(players[f]), body_size, body_centre)),
           None)
if met is None:
    failures.append("the miss run: the fifth walker never met the player")
else:
    f = met + 1
    remaining, done = miss("field Boss ComboChallenge remaining"), miss("field Boss ComboChallenge done")
    expect("the miss run before the miss", (remaining[met], done[met]), ("1", "false"))
    expect("the miss run at the miss", (remaining[f], done[f]), ("1", "true"))
    expect("the miss run's sounds", [w for w in miss("sounds")[f].split(",") if w.startswith("combo_")],
           [t["kSoundComboFail"]])
    expect("the miss run's fail clip", t["kAnimComboFail"] in miss("legacy ComboPanel(Clone)")[f], True)
    score = miss("field GameFlow GameFlowManager score")
    expect("the miss run's pay", int(score[f]) - int(score[met]), 0)
    expect("the miss run's coins", coins(miss, f) - coins(miss, met), 0)
    expect("the miss run's hurt", float(miss("field Player PlayerFighter GetHealth")[f]) < 20, True)
    fm = shot("miss", "miss.png", ["icon_hit"] * 4 + ["icon_miss"])
    if not f <= fm < f + 9:
        failures.append(f"the miss screenshot at {fm}, not within 0.3 s from {f}")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
PY
echo PASS
