#!/usr/bin/env bash
# A returnable walker of the boss's attack in the game's fight scene through the fight harness (virtual time, mode 0,
# the tutorial done, a fixture attack document of one walker step, the mover running from frame 1) at 480x320@1,
# the player placed by plan in the walker's lane (its depth key the walker's within the strike zone's and the
# body's widths) and the boss by plan at a height whose window holds the lane. A first run taps once early, which
# gives the strike box's live frames after a tap, and lets the walker walk on: on the frame after its box first meets
# the player's body it hurts the player (the health by its damage over the defence, the HUD's player bar, the
# knock-back's slide of 30) and goes back to its pool. A pad tap timed from that run's trajectory so that the live
# box meets the walker sends it back on the frame after: it turns with the table's return speed, flies right to the
# boss, and on the frame after its box enters the boss's trigger the boss's energy falls by the table's return damage
# over the boss's defence, the HUD's boss bar shrinks to the energy's share, the boss flashes, the score gains 100
# times the multiplier and the walker is back in its pool. With the player out of the lane the walker passes the
# player's body untouched and reaches the miss zone, which takes it back to its pool. Two runs of the strike give
# the same log. Bad input: a walker whose carrier or unit the plan takes off raises at the body's contact (once a
# contact, logged) and the run goes on: without its carrier it does no damage and the miss zone still takes it;
# without its unit it hurts the player, is no miss and never goes back to its pool; struck without its carrier it
# is sent back and reaches the boss, which scores and pools it but raises at the damage. The strike ability fired by a
# hold timed from the first run clears the walker in the player's lane on the frame after its box first covers it.
# With the walker's group prompted the combo row shows its icon: the strike and the ability's clearing tick it and
# complete the row (its clip, sounds and 5000 points), the hurt and the counted miss zone cross it and fail the row,
# and the fight's segment (its record started by plan, as the menus start it) counts the hurt, its damage and the
# miss. The player's two heights stand inside the arena, where the running mover leaves it. A walker placed by plan
# where its box meets the body and the miss zone in one step is spent by the first contact delivered, once: one
# report and one return to its pool, the other contact finding it pooled. The strike run again takes screenshots while
# the walker walks in the lane and while it flies back: its picture (content/art/fight_atlas.json) and its shadow where
# its read place and the camera put them, the player's beside it, and on the hit's frame the boss's picture in the
# flash's tint; two such runs give the same screenshots. 200
# walkers spawned in one frame as the boss spawns one walk as one into the tap's live box: all are sent back in one
# physics step, each once, with its pay and its return statistic. A screenshot after the hurt shows the HUD's player
# bar short by the health lost and the boss's bar whole, each where its read place, anchor and panel size put it.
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

source "$(dirname "$0")/fight_attack_fixture.sh"
attack_fixture_documents "$config"
# One returnable walker at the first spawn point, the boss's move to its highest step height, and no second group
# for the length of the runs.
python3 - "$work/attack_script.xml" <<'PY' || fail "no walker document"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
root.find("levels/level").set("group_pause", "60")
group = root.find("groups/group")
for step in list(group):
    group.remove(step)
group.append(ET.fromstring('<step kind="RunnerOne" move="Height80"/>'))
tree.write(sys.argv[1])
PY

frames=520
calibration_tap=40
lane_y=219
# Out of the lane: 20 below the walker's lane in depth, past the strike zone's 18 and the body's 12.5, and still
# inside the arena, so the body's box meets the walker's (the body is 56 high).
aside_y=$((lane_y - 20))
boss_y=120
screen=480x320@1
fixture_home='{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
               "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
walker_pool=RunnerWalkerReturnerMelee
# plan Y: the runs' common plan with the player at height Y. The mover runs from frame 1 (its depth key the feet's);
# both heights stand inside the arena it keeps the fighter in, so the player stays where the plan puts it. The boss
# goes to its height once the step's own move is done.
plan() {
    echo "at 1 invoke Player PlayerMover Resume"
    echo "at 3 move Player 120 $1 0"
    # Health for four of the walker's hits: one hit is a knock-back, not the first rank's death.
    echo "at 4 set Player PlayerFighter maxHealth 4"
    echo "at 4 set Player PlayerFighter health 4"
    echo "at 150 invoke Boss FightController MoveVertically true 0.2 $boss_y"
    # A defence of 4, so the damage taken is not the return damage itself.
    echo "at 4 set Boss BossHitReceiver defenceFactor 4"
    for reading in "tag BossUnit" "position Player" "field Player DepthSortItem GetSortKey" \
        "collider AttackHitBox" "position AttackHitBox" "position Boss/BossHitBox" \
        "field Boss DepthSortItem GetSortKey" "field Boss FightController energy" \
        "field GameFlow GameFlowManager score" "field GameFlow GameFlowManager multiplier" \
        "field BossBar sp2dSlicedSprite panelSize" "field Boss FightController currentTint" \
        "field Player PlayerFighter GetHealth" "field PlayerBar sp2dSlicedSprite panelSize" \
        "pool $walker_pool" "position MissZoneCounted"; do
        echo "every $reading"
    done
    echo "at 5 read field Boss FightController maxEnergy"
    echo "at 5 read field Boss BossHitReceiver defenceFactor"
    echo "at 5 read field Player PlayerFighter GetMaxHealth"
    echo "at 5 read field Player PlayerFighter defence"
    echo "at 5 read field Player PlayerFighter GetSpareFactorA"
}
# The player's further options for the next runs (the screenshots' frames and files).
shot_options=()
# run NAME Y TOUCHES [READING...]: the fixture fight with the player at height Y on the touch session TOUCHES, the
# extra readings every frame (an "at" line is a plan line of its own); its probe lines kept. Only the bad-input
# runs (named bad_*) may raise.
run() {
    harness_bundle "$1" "$fixture_home"
    { plan "$2"; for reading in "${@:4}"; do
        case "$reading" in "at "*) echo "$reading" ;; *) echo "every $reading" ;; esac
    done; } | write_fight_plan "$bundle/home_$1"
    write_fight_document "$bundle/home_$1" phase_script "$work/phase_script.xml"
    # The combo runs play the same walker with its group prompted, so the combo row shows an icon for it.
    local document="$work/attack_script.xml"
    case "$1" in combo_*) document="$work/attack_combo.xml" ;; esac
    write_fight_document "$bundle/home_$1" attack_script "$document"
    case "$1" in
    bad_*)
        # The faults are the game's to report at the point of use: the run itself must go on to its end.
        export HOME="$bundle/home_$1"
        run_bundle "$bundle" 120 --screen "$screen" --virtual-time --frame-clock 0.0333333 --random-seed 1 \
            --frames "$frames" --touch-script "$3" >"$work/$1.log"
        expect_status "$status" 0 "tavix-player on $1"
        ;;
    *)
        play "$bundle/home_$1" "$work/$1.log" "$frames" "$screen" "$3" "${shot_options[@]}"
        no_exceptions "$1"
        ;;
    esac
    grep "^FightProbe: " "$work/$1.log" >"$work/$1.lines"
}
# A first look finds the one walker of the first frame.
pad_taps "$work/none.txt"
run look "$lane_y" "$work/none.txt" "position UnitSpawnA" "position UnitSpawnB"
walker=$(grep -m1 "^FightProbe: frame 1 tag BossUnit: 1 " "$work/look.lines" | sed 's/.*: 1 //')
[ -n "$walker" ] || fail "no single walker placed by the first step"
readings=("position $walker" "field $walker DepthSortItem GetSortKey" "field $walker ReturnableWalker returned"
          "field $walker ReturnableWalker returnSpeed" "field $walker ReturnableWalker returnDamage"
          "field $walker SpawnValueCarrier floatValue")
pad_taps "$work/calibration.txt" "$calibration_tap"
run path "$lane_y" "$work/calibration.txt" "${readings[@]}"
run aside "$aside_y" "$work/none.txt" "${readings[@]}"
# The HUD's bars drawn: the unhurt walk played again with a screenshot three frames after the hurt of the first run,
# the player's bar short by the health lost and the boss's whole, each where its place, anchor and panel size read in
# the run put it.
hurt_shot=$(python3 - "$work" <<'PY'
import sys
import probe_frames
health = probe_frames.frames_of(open(f"{sys.argv[1]}/path.lines").read().split("\n"), "field Player PlayerFighter GetHealth")
print(min(f for f in range(5, max(health) + 1) if float(health[f]) < float(health[5])) + 3)
PY
) || fail "no hurt in the first run"
bars=()
for bar in PlayerBar BossBar; do
    bars+=("position $bar" "sprite $bar" "field $bar sp2dSlicedSprite anchorPoint" "scale $bar")
done
shot_options=(--screenshot-at "$hurt_shot:$work/bars.png")
run bars "$lane_y" "$work/calibration.txt" "${readings[@]}" "${bars[@]}" "position FightCamera"
shot_options=()
# Bad input: the walker without its carrier, or without its unit, from frame 200 (released, before the body).
run bad_carrier "$lane_y" "$work/none.txt" "${readings[@]}" "at 200 strip $walker SpawnValueCarrier"
run bad_unit "$lane_y" "$work/none.txt" "${readings[@]}" "at 200 strip $walker BossUnit"

# The tap whose live box first meets the walker where it walks in the first run.
strike_tap=$(python3 - "$work" "$walker" "$calibration_tap" <<'PY'
import sys
import probe_frames
work, walker, tap = sys.argv[1], sys.argv[2], int(sys.argv[3])
lines = open(f"{work}/path.lines").read().split("\n")
def nums(text):
    return [float(v) for v in text.split()[:3]]
colliders = probe_frames.frames_of(lines, "collider AttackHitBox")
boxes = probe_frames.frames_of(lines, "position AttackHitBox")
players = probe_frames.frames_of(lines, "position Player")
walkers = probe_frames.frames_of(lines, f"position {walker}")
# The box's live frames after a tap, from the player.
live = []
for k in range(0, 20):
    c = colliders[tap + k].split()
    if c[1] == "true":
        live.append((k, nums(boxes[tap + k])[0] - nums(players[tap + k])[0], float(c[7])))
assert live, "no live strike box after the calibration tap"
for t in range(tap + 30, max(walkers) - 20):
    for k, dx, w in live:
        at = walkers.get(t + k, "missing")
        if at == "missing":
            continue
        if abs(nums(at)[0] - (nums(players[t + k])[0] + dx)) < (w + 24) / 2:
            print(t)
            sys.exit(0)
sys.exit("no tap reaches the walker")
PY
) || fail "no strike tap: $strike_tap"
pad_taps "$work/strike.txt" "$strike_tap"
# The walker's two body pictures (its walk and its tier's body, drawn at one spot), the player's, the boss's and the
# camera, read in the strike run and its repeats for their screenshots.
pictures=("position FightCamera" "sprite $walker/WalkerSprite" "sprite $walker/TierBody" "renderer $walker/WalkerSprite"
          "renderer $walker/TierBody" "renderer $walker/WalkerShadow" "renderer $walker/TierBadge"
          "renderer $walker/ComboMarker" "sprite Player/FighterSprite" "sprite Boss")
run strike "$lane_y" "$work/strike.txt" "${readings[@]}" "${pictures[@]}"
run bad_strike "$lane_y" "$work/strike.txt" "${readings[@]}" "at 200 strip $walker SpawnValueCarrier"
# Bad input: the walker without its unit at the strike zone (taken off before the tap), and sent back and then
# without its unit on its way to the boss (two frames after the strike run's return).
run bad_strike_unit "$lane_y" "$work/strike.txt" "${readings[@]}" "at 200 strip $walker BossUnit"
sent=$(grep -m1 "^FightProbe: frame [0-9]* field $walker ReturnableWalker returned: true" "$work/strike.lines" |
       awk '{print $3}')
[ -n "$sent" ] || fail "the strike run's walker never turned"
run bad_boss_unit "$lane_y" "$work/strike.txt" "${readings[@]}" "at $((sent + 2)) strip $walker BossUnit"
# The strike ability (the HUD's power 2, fired by a 0.8 s hold in the top right): a first hold while the walker is
# far gives the ability box's live frames after the hold; a second, timed from the first run's trajectory, reaches
# the walker in the player's lane.
ability=("at 2 set TouchControls FightHud selectedPower 2" "collider AbilityHitBox" "position AbilityHitBox"
         "field GameFlow AbilityManager active.kindId")
hold() {
    printf 'f%d     began   1   460  40\nf%d     ended   1   460  40\n' "$2" "$(($2 + 24))" >"$1"
}
hold "$work/ability_look.txt" "$calibration_tap"
run ability_look "$lane_y" "$work/ability_look.txt" "${readings[@]}" "${ability[@]}"
ability_hold=$(python3 - "$work" "$walker" "$calibration_tap" <<'PY'
import sys
import probe_frames
work, walker, start = sys.argv[1], sys.argv[2], int(sys.argv[3])
def lines(run):
    return open(f"{work}/{run}.lines").read().split("\n")
def nums(text):
    return [float(v) for v in text.split()[:3]]
look, path = lines("ability_look"), lines("path")
colliders = probe_frames.frames_of(look, "collider AbilityHitBox")
boxes = probe_frames.frames_of(look, "position AbilityHitBox")
players = probe_frames.frames_of(look, "position Player")
live = [(k, nums(boxes[start + k])[0] - nums(players[start + k])[0], nums(boxes[start + k])[1] - nums(players[start + k])[1],
         float(colliders[start + k].split()[7]), float(colliders[start + k].split()[8]))
        for k in range(0, 60) if colliders[start + k].split()[1] == "true"]
assert live, "no live ability box after the hold"
k, dx, dy, w, h = live[0]
walkers = probe_frames.frames_of(path, f"position {walker}")
players = probe_frames.frames_of(path, "position Player")
for t in range(start + 80, max(walkers) - 60):
    at, me = walkers.get(t + k, "missing"), nums(players[t + k])
    if at != "missing" and abs(nums(at)[0] - (me[0] + dx)) < (w + 24) / 2 and abs(nums(at)[1] - (me[1] + dy)) < (h + 24) / 2:
        print(t)
        sys.exit(0)
sys.exit("no hold reaches the walker")
PY
) || fail "no ability hold: $ability_hold"
hold "$work/ability.txt" "$ability_hold"
run ability "$lane_y" "$work/ability.txt" "${readings[@]}" "${ability[@]}"
# The strike run again, with screenshots: one while the walker walks in the lane towards the player, one while it
# flies back to the boss, each at a frame of the strike run whose readings put the walker's picture clear of the
# player's and the boss's. Two such runs give the same log and screenshots.
shots=$(python3 - "$work" "$walker" <<'PY'
import sys
import probe_frames
work, walker = sys.argv[1], sys.argv[2]
lines = open(f"{work}/strike.lines").read().split("\n")
def at(reading):
    return {f: [float(v) for v in text.split()[:3]] for f, text in probe_frames.frames_of(lines, reading).items()
            if text != "missing"}
walkers, players, bosses = at(f"position {walker}"), at("position Player"), at("position Boss/BossHitBox")
returned = probe_frames.frames_of(lines, f"field {walker} ReturnableWalker returned")
turned = min(f for f, v in returned.items() if v == "true")
gone = min(f for f in range(turned, max(returned) + 1) if f not in walkers)
body = probe_frames.frames_of(lines, f"sprite {walker}/WalkerSprite")
tier = probe_frames.frames_of(lines, f"sprite {walker}/TierBody")
# Clear of the player's 40 x 56 picture and the boss's 96 x 112 by 4 points, on the 480-wide screen, and its two body
# sprites showing one picture (which of two pictures at one spot is drawn over the other is the renderer's to say).
def clear(f):
    w, p, b = walkers[f], players[f], bosses[f]
    return abs(w[0] - p[0]) > (28 + 40) / 2 + 4 and abs(w[0] - b[0]) > (28 + 96) / 2 + 4 and 20 < w[0] < 460 and \
        body[f].split(" sprite ")[1].split()[0] == tier[f].split(" sprite ")[1].split()[0]
walking = max(f for f in range(turned - 40, turned) if f in walkers and clear(f))
flying = next(f for f in range((turned + gone) // 2, gone) if clear(f))
# The frame the boss's energy first falls: the hit, and its flash.
energy = probe_frames.frames_of(lines, "field Boss FightController energy")
flash = min(f for f in range(6, max(energy) + 1) if float(energy[f]) < float(energy[5]))
print(walking, flying, flash)
PY
) || fail "no frames for the walker's screenshots: $shots"
read -r walk_shot fly_shot flash_shot <<<"$shots"
for again in again again_shots; do
    shot_options=(--screenshot-at "$walk_shot:$work/${again}_walk.png" --screenshot-at "$fly_shot:$work/${again}_fly.png"
                  --screenshot-at "$flash_shot:$work/${again}_flash.png")
    run "$again" "$lane_y" "$work/strike.txt" "${readings[@]}" "${pictures[@]}"
done
shot_options=()
cmp -s "$work/again.lines" "$work/again_shots.lines" || fail "two runs with screenshots differ"
for shot in walk fly flash; do
    cmp -s "$work/again_$shot.png" "$work/again_shots_$shot.png" || fail "two runs drew different $shot screenshots"
done
# Each screenshot shows the walker's picture where the walker's place read at its frame puts it through the camera:
# the background of the picture its body sprites read (content/art/fight_atlas.json) just inside the picture's
# corners, the other walking picture's nowhere there, its shadow's colour over the background across its middle, and
# the player's picture (its background under its full-size overlays) inside the player's corners.
python3 - "$work" "$walker" "$(dirname "$config")/art" <<'PY' || fail "the walker is not drawn where it stands"
import json, sys
import probe_frames
from fight_pixels import near
from png_rows import load
work, walker, art_dir = sys.argv[1:4]
art = {i["name"]: i for name in ("fight_atlas", "fight") for i in json.load(open(f"{art_dir}/{name}.json"))["images"]}
log = open(f"{work}/again.log").read().split("\n")
# The probe's frame of each screenshot: the last it logged before the player wrote the file.
frames, frame = {}, None
for line in log:
    if line.startswith("FightProbe: frame "):
        frame = int(line.split()[2])
    if line.startswith("tavix-player: presented frame ") and " written to " in line:
        frames[line.split(" written to ")[1].strip().strip('"')] = frame
lines = [l for l in log if l.startswith("FightProbe: ")]
def at(reading, f):
    return probe_frames.frames_of(lines, reading)[f]
def place(reading, f):
    return [float(v) for v in at(reading, f).split()[:2]]
def picture(reading, f):
    return at(reading, f).split(" sprite ")[1].split()[0]
def rgba(colour):
    colour = colour.lstrip("#")
    return [int(colour[i:i + 2], 16) for i in range(0, 8, 2)] if len(colour) == 8 else \
        [int(colour[i:i + 2], 16) for i in range(0, 6, 2)] + [255]
def over(under, colour):
    c = rgba(colour)
    return [under[i] + (c[i] - under[i]) * c[3] / 255 for i in range(3)]
def inside(image):
    """The picture's colour off its outline and labels: its background under its full-size filled shapes."""
    colour = rgba(image["background"])[:3]
    for shape in image["shapes"]:
        if shape["kind"] == "rect" and "outline" not in shape and (shape["width"], shape["height"]) == \
                (image["width"], image["height"]):
            colour = over(colour, shape["colour"])
    return colour
def close(got, want):
    return all(abs(got[i] - want[i]) <= 2 for i in range(3))
def screenshot(name):
    """The probe's frame of the screenshot and its pixel at a design point: the camera at (cx, cy) shows the design
    point (x, y) at the pixel (x - cx, 320 - (y - cy))."""
    f = frames[f"{work}/again_{name}.png"]
    _, _, rows = load(f"{work}/again_{name}.png")
    camera = place("position FightCamera", f)
    def pixel(x, y):
        px, py = int(x - camera[0]), int(320 - (y - camera[1]))
        return list(rows[py][px * 4:px * 4 + 3])
    return f, pixel
walking = ("unit_walker_plain", "unit_runner_plain")
for shot in ("walk", "fly"):
    f, pixel = screenshot(shot)
    returned = at(f"field {walker} ReturnableWalker returned", f)
    assert returned == ("true" if shot == "fly" else "false"), (shot, f, returned)
    shown = picture(f"sprite {walker}/WalkerSprite", f)
    assert shown in walking and picture(f"sprite {walker}/TierBody", f) == shown, (shot, f, shown)
    assert all(at(f"renderer {walker}/{child}", f) == "true" for child in ("WalkerSprite", "TierBody", "WalkerShadow")), shot
    other = art[next(n for n in walking if n != shown)]
    image, x, y = art[shown], *place(f"position {walker}", f)
    corners = [(x + fx * (image["width"] / 2 - 4), y + fy * (image["height"] / 2 - 4)) for fx in (-1, 1) for fy in (-1, 1)]
    misses = [(c, pixel(*c)) for c in corners if not close(pixel(*c), inside(image))]
    assert not misses, (shot, f, shown, (x, y), misses)
    assert not any(close(pixel(*c), inside(other)) for c in corners), (shot, f, "drawn as", other["name"])
    # The shadow, over the body, across its middle (clear of the body's outline and its letter).
    shade = over(inside(image), art["unit_shadow"]["background"])
    for side in (-1, 1):
        assert close(pixel(x + side * 9, y), shade), (shot, f, side, pixel(x + side * 9, y), shade)
    # Just outside the picture: neither walking picture.
    for c in [(x + fx * (image["width"] / 2 + 3), y + fy * (image["height"] / 2 - 4)) for fx in (-1, 1) for fy in (-1, 1)]:
        assert not any(close(pixel(*c), inside(art[n])) for n in walking), (shot, f, "drawn wider", c, pixel(*c))
    player = art[picture("sprite Player/FighterSprite", f)]
    px, py = place("position Player", f)
    for fx in (-1, 1):
        for fy in (-1, 1):
            c = (px + fx * (player["width"] / 2 - 4), py + fy * (player["height"] / 2 - 4))
            assert close(pixel(*c), inside(player)), (shot, f, player["name"], c, pixel(*c), inside(player))
    print(f"{shot}: the walker drawn as {shown} at", (x, y), "in frame", f)
# The hit's frame: the boss's sprite takes the flash's tint, and its picture is drawn inside its upper corners (clear
# of its 3-wide outline; its feet stand by the HUD's stick, drawn over the stage) in its background times that tint.
f, boss_pixel = screenshot("flash")
def tint(frame):
    return [float(v) for v in at("sprite Boss", frame).split()[1:5]]
assert tint(f) != tint(f - 1) and tint(f)[3] == 1, (f, tint(f - 1), tint(f))
boss = art[picture("sprite Boss", f)]
bx, by = place("position Boss/BossHitBox", f)
want = [c * t for c, t in zip(rgba(boss["background"])[:3], tint(f)[:3])]
for fx in (-1, 1):
    for fy in (1,):
        c = (bx + fx * (boss["width"] / 2 - 5), by + fy * (boss["height"] / 2 - 5))
        assert close(boss_pixel(*c), want), ("flash", f, c, boss_pixel(*c), want)
print("flash: the boss drawn in", want, "in frame", f)
PY
# The combo row's reports: the walker's group prompted, each contact of the runs above ticks or crosses the walker's
# icon, and the fight segment counts the hurt and the miss. The phase picks the next group as soon as the first's
# step is out, and with only prompted groups it would show a new row over the walker's: a second group, the same
# walker unprompted, follows it. The first pick is the seeded draw's; a first look finds whether it took the
# prompted group, else the two change places, so the row is the first walker's.
# combo_document FIRST: the combo document with the prompted group first (true) or second (false).
combo_document() {
    python3 - "$work/attack_script.xml" "$work/attack_combo.xml" "$1" <<'PY' || fail "no prompted walker document"
import copy, sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
groups = tree.getroot().find("groups")
prompted = groups.find("group")
plain = copy.deepcopy(prompted)
prompted.set("prompted", "true")
if sys.argv[3] == "false":
    groups.remove(prompted)
    groups.append(plain)
    groups.append(prompted)
else:
    groups.append(plain)
tree.write(sys.argv[2])
PY
}
combo_document true
run combo_look "$lane_y" "$work/none.txt" "field Boss ComboChallenge active"
if ! grep -q "^FightProbe: frame 1 field Boss ComboChallenge active: true" "$work/combo_look.lines"; then
    combo_document false
fi
# The harness starts the fight without the menus, which start the fight's record: the plan starts it as they do,
# with the segment the fight's start would have opened.
segment="field GameFlow GameFlowManager analytics.GetLastFightItem"
tracking=("at 1 invoke Services/AnalyticsEvents AnalyticsEvents StartFightTracking null"
          "at 1 invoke Services/AnalyticsEvents AnalyticsEvents AddFightItem")
combo=("field Boss ComboChallenge active" "field Boss ComboChallenge done" "field Boss ComboChallenge remaining"
       "field Boss ComboChallenge key" "field ComboAnchor/ComboIcon(Clone) ComboIcon state"
       "field ComboAnchor/ComboIcon(Clone) ComboIcon serial" "legacy ComboAnchor/ComboIcon(Clone)"
       "legacy ComboPanel(Clone)" "field $walker BossUnit serial" "field $walker BossUnit groupNumber" "sounds"
       "$segment.number4" "$segment.number6" "$segment.damageTotal")
run combo_path "$lane_y" "$work/none.txt" "${readings[@]}" "${tracking[@]}" "${combo[@]}"
run combo_aside "$aside_y" "$work/none.txt" "${readings[@]}" "${tracking[@]}" "${combo[@]}"
run combo_strike "$lane_y" "$work/strike.txt" "${readings[@]}" "${tracking[@]}" "${combo[@]}"
run combo_ability "$lane_y" "$work/ability.txt" "${readings[@]}" "${ability[@]}" "${tracking[@]}" "${combo[@]}"
# A walker queued for two contacts of one step: the plan stands the player at the arena's left edge and, once the
# walker is out, puts it in the gap between the miss zone and the player's body, where its box meets both. The first
# contact delivered spends it (the body's hurt or the miss zone's miss, each sending it back to its pool); the second,
# still queued, finds it back in its pool and does nothing: one report, one return.
edge_x=20
queued_at=200
queued_place=$(python3 - "$work" "$walker" "$queued_at" "$edge_x" "$names" <<'PY'
import json, os, sys
import prefs_lib, probe_frames
work, walker, frame, edge_x, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
t = prefs_lib.registry(names)
content = os.path.join(names, "..", "..", "content")
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes", "Fight.json")))["objects"]}
def box(objects, name):
    go = next(o for o in objects.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    b = next(o for o in objects.values() if o["class"] == "BoxCollider" and o["fields"]["m_GameObject"] == "@" + go["id"])
    return b["fields"]["m_Size"], b["fields"]["m_Center"]
body_size, body_centre = box(scene, "PlayerTrigger")
miss_size, miss_centre = box(scene, t["kMissZoneCountedName"])
lines = open(f"{work}/path.lines").read().split("\n")
miss = [float(v) for v in probe_frames.frames_of(lines, "position MissZoneCounted")[frame].split()]
at = probe_frames.frames_of(lines, f"position {walker}")[frame].split()
miss_right = miss[0] + miss_centre["x"] + miss_size["x"] / 2
body_left = edge_x + body_centre["x"] - body_size["x"] / 2
assert miss_right < body_left, (miss_right, body_left)
print((miss_right + body_left) / 2, at[1], at[2])
PY
) || fail "no place between the zones: $queued_place"
run queued "$lane_y" "$work/none.txt" "${readings[@]}" "${tracking[@]}" "$segment.number4" "$segment.number6" \
    "field $walker BossUnit seen" "at 6 move Player $edge_x $lane_y 0" "at $queued_at move $walker $queued_place"
# 200 units into one contact of one physics step: the plan spawns 200 returnable walkers in one frame as the boss's
# attack spawns its walker (the walker's prefab, the boss's level, the walker's spawn point) and launches them; they
# walk as one, and a pad tap timed as the strike run's, less the frames they start before the fixture's walker, meets
# them all with its live box at once. The boss stays at a height whose window does not hold the lane, so the crowd
# sent back flies past it.
crowd=$(python3 - "$work" "$walker" "$strike_tap" <<'PY'
import sys
import probe_frames
work, walker, tap = sys.argv[1], sys.argv[2], int(sys.argv[3])
look = open(f"{work}/look.lines").read().split("\n")
walkers = probe_frames.frames_of(open(f"{work}/path.lines").read().split("\n"), f"position {walker}")
point = next(p for p in ("UnitSpawnA", "UnitSpawnB")
             if probe_frames.frames_of(look, f"position {p}")[1].split()[:2] == walkers[1].split()[:2])
# The fixture's walker is launched on the frame before the first it moves on.
launched = min(f for f in walkers if f > 1 and walkers[f] != walkers[1]) - 1
# The crowd a frame after it, once the phase has released what it spawned.
print(point, launched + 1, tap + 1)
PY
) || fail "no crowd: $crowd"
read -r crowd_point crowd_at crowd_tap <<<"$crowd"
pad_taps "$work/crowd.txt" "$crowd_tap"
crowd_boss_y=$boss_y
boss_y=30
# The walkers' return statistic read around the tap.
stats=()
for f in $(seq $((crowd_tap - 2)) $((crowd_tap + 20))); do
    stats+=("at $f invoke GameFlow LevelProgress GetLevelStat 8")
done
run swarm "$lane_y" "$work/crowd.txt" "${readings[@]}" "tag Projectile" "field GameFlow GameFlowManager fightStats.balance" \
    "at $crowd_at swarm 200 unitPrefabB $crowd_point" "${stats[@]}"
boss_y=$crowd_boss_y
cmp -s "$work/strike.lines" "$work/again.lines" ||
    { diff "$work/strike.lines" "$work/again.lines" | head; fail "two runs differ"; }

QUEUED_AT=$queued_at EDGE_X=$edge_x \
python3 - "$work" "$names" "$walker" "$walker_pool" "$strike_tap" "$frames" "$lane_y" "$aside_y" <<'PY' || fail "the walker's contacts are not the computed ones"
import json, os, re, sys
import xml.etree.ElementTree as ET
import prefs_lib, probe_frames
from single_text import f32
work, names, walker, pool, strike_tap, frames = sys.argv[1:3] + [sys.argv[3], sys.argv[4], int(sys.argv[5]),
                                                                   int(sys.argv[6])]
lane_y, aside_y = f32(float(sys.argv[7])), f32(float(sys.argv[8]))
t = prefs_lib.registry(names)
dt = f32(0.0333333)
content = os.path.join(names, "..", "..", "content")

def nums(text):
    return [f32(float(v)) for v in text.split()]

# The boxes of the scene's description: the boss's trigger, the player's body, the miss zone; the walker's from the
# shared file.
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes", "Fight.json")))["objects"]}
def box(objects, name):
    go = next(o for o in objects.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    b = next(o for o in objects.values() if o["class"] == "BoxCollider" and o["fields"]["m_GameObject"] == "@" + go["id"])
    return b["fields"]["m_Size"], b["fields"]["m_Center"]
boss_size, boss_centre = box(scene, t["kBossHitBoxObjectName"])
body_size, body_centre = box(scene, "PlayerTrigger")
miss_size, miss_centre = box(scene, t["kMissZoneCountedName"])
import glob
shared = next(objs for objs in ({o["id"]: o for o in json.load(open(p))["objects"]}
                                for p in glob.glob(os.path.join(content, "shared", "*.json")))
              if any(o["class"] == "GameObject" and o["fields"]["m_Name"] == pool for o in objs.values()))
walker_size, _ = box(shared, pool)
# The walker's kind in the fixture document: its return speed and damage.
unit = ET.parse(f"{work}/attack_script.xml").getroot().find("units/RunnerOne")

def overlap(a, a_size, b, b_size, b_centre):
    return (abs(a[0] - (b[0] + b_centre["x"])) < (a_size["x"] + b_size["x"]) / 2 and
            abs(a[1] - (b[1] + b_centre["y"])) < (a_size["y"] + b_size["y"]) / 2)

def readings(run):
    lines = open(f"{work}/{run}.lines").read().split("\n")
    return lambda reading: probe_frames.frames_of(lines, reading)

def present(at, f):
    units = at("tag BossUnit")[f].split()
    return len(units) > 1 and walker in units[1].split(",")

def held(at, f):
    return int(at(f"pool {pool}")[f].split()[1])

# The run's first frame whose readings put the walker's box over the other box; the contact comes in the next
# frame's physics step.
def first_meeting(at, other_at, size, centre, start):
    walkers = at(f"position {walker}")
    for f in range(start, max(walkers)):
        if walkers.get(f, "missing") == "missing":
            return None
        if overlap(nums(walkers[f]), walker_size, nums(other_at[f]), size, centre):
            return f
    return None

# The first frame from START (before END) whose readings put the live box LIVE over the walker; the contact comes in
# the next frame's physics step.
def first_live_meeting(at, live, start, end=None):
    colliders, boxes, walkers = at(f"collider {live}"), at(f"position {live}"), at(f"position {walker}")
    for f in range(start, end if end is not None else max(colliders)):
        c = colliders[f].split()
        if c[1] == "true" and walkers.get(f, "missing") != "missing" and overlap(
                nums(walkers[f]), walker_size, nums(boxes[f]), {"x": float(c[7]), "y": float(c[8])},
                {"x": float(c[3]), "y": float(c[4])}):
            return f
    return None

# 1. Not struck: the walker hurts the player on the frame after it first meets the body in the lane.
at = readings("path")
player_key = f32(float(at("field Player DepthSortItem GetSortKey")[100]))
walker_key = f32(float(at(f"field {walker} DepthSortItem GetSortKey")[200]))
assert abs(walker_key - player_key) < 12.5, (walker_key, player_key)
met = first_meeting(at, at("position Player"), body_size, body_centre, 100)
assert met is not None, "the walker never reached the player's body"
hurt = met + 1
full = f32(float(at("field Player PlayerFighter GetMaxHealth")[5]))
defence = f32(float(at("field Player PlayerFighter defence")[5]))
spare = f32(float(at("field Player PlayerFighter GetSpareFactorA")[5]))
damage = f32(float(at(f"field {walker} SpawnValueCarrier floatValue")[met]))
health = at("field Player PlayerFighter GetHealth")
assert f32(float(health[met])) == full, (health[met], full)
after = f32(full - f32(f32(damage * spare) / (defence if defence > 0 else f32(1))))
assert f32(float(health[hurt])) == after and after < full, (health[hurt], after)
bar = at("field PlayerBar sp2dSlicedSprite panelSize")
assert nums(bar[hurt])[0] == f32(f32(max(after, 0) / full) * 100), (bar[hurt], after, full)
# The knock-back: 30 back over 0.4 s (12 frames), from where the player stood, and no further.
assert after > 0, after
xs = {f: nums(v)[0] for f, v in at("position Player").items()}
assert xs[met] == 120 and xs[hurt + 14] == 90 and xs[hurt + 30] == 90, (xs[met], xs[hurt + 14], xs[hurt + 30])
# The slide starts in the frame after the hit, the tween's first step.
assert xs[hurt] == 120, xs[hurt]
assert all(xs[f] > xs[f + 1] for f in range(hurt, hurt + 12)), [xs[f] for f in range(hurt, hurt + 14)]
# Spent on the player: back in its pool, no unit left.
assert present(at, met) and not present(at, hurt), (at("tag BossUnit")[met], at("tag BossUnit")[hurt])
assert held(at, hurt) == held(at, met) + 1, (at(f"pool {pool}")[met], at(f"pool {pool}")[hurt])

# 2. Out of the lane: the body lets the walker by though the boxes meet; the miss zone takes it back to its pool.
at = readings("aside")
aside_key = f32(float(at("field Player DepthSortItem GetSortKey")[100]))
assert abs(walker_key - aside_key) > 18, (walker_key, aside_key)
met = first_meeting(at, at("position Player"), body_size, body_centre, 100)
assert met is not None, "the walker never passed the player's body"
health = at("field Player PlayerFighter GetHealth")
assert all(f32(float(health[f])) == full for f in range(5, max(health) + 1)), "the walker out of the lane hurt the player"
missed = first_meeting(at, at("position MissZoneCounted"), miss_size, miss_centre, met)
assert missed is not None, "the walker never reached the miss zone"
# Both heights are inside the arena: the running mover keeps the player where the plan put it.
for run, y in (("aside", aside_y), ("path", lane_y)):
    places = readings(run)("position Player")
    assert all(nums(places[f])[:2] == [120, y] for f in range(10, 300)), (run, places[10], places[299])
assert present(at, missed) and not present(at, missed + 1), (at("tag BossUnit")[missed], at("tag BossUnit")[missed + 1])
assert held(at, missed + 1) == held(at, missed) + 1, (at(f"pool {pool}")[missed], at(f"pool {pool}")[missed + 1])

# 3. Struck: sent back on the frame after the live box meets it, with the table's return speed and damage.
at = readings("strike")
walkers = at(f"position {walker}")
struck = first_live_meeting(at, "AttackHitBox", strike_tap, strike_tap + 20)
assert struck is not None, "the strike box never met the walker"
returned = at(f"field {walker} ReturnableWalker returned")
assert returned[struck] == "false" and returned[struck + 1] == "true", (returned[struck], returned[struck + 1])
speed = f32(float(at(f"field {walker} ReturnableWalker returnSpeed")[5]))
return_damage = f32(float(at(f"field {walker} ReturnableWalker returnDamage")[5]))
assert speed == f32(float(unit.get("return_speed"))) and return_damage == f32(float(unit.get("return_damage"))), \
    (speed, return_damage, unit.attrib)
assert f32(float(at(f"field {walker} SpawnValueCarrier floatValue")[struck + 1])) == return_damage
# It walked left up to the strike; from the return it goes right by the return speed's step each frame.
step = f32(speed * dt)
x = nums(walkers[struck + 1])[0]
assert x > nums(walkers[struck])[0], (walkers[struck], walkers[struck + 1])
boss_at = at("position Boss/BossHitBox")
entered = first_meeting(at, boss_at, boss_size, boss_centre, struck + 1)
assert entered is not None, "the returned walker never reached the boss"
for f in range(struck + 2, entered + 1):
    x = f32(x + step)
    assert nums(walkers[f])[0] == x, (f, walkers[f], x)
# The boss's height window holds the walker (a small one: from 25 below to 40 above, both exclusive).
c = f32(float(at("field Boss DepthSortItem GetSortKey")[entered]))
b = f32(float(at(f"field {walker} DepthSortItem GetSortKey")[entered]))
assert b - 25 < c < b + 40, (c, b)
hit = entered + 1
energy = at("field Boss FightController energy")
full_energy = f32(float(at("field Boss FightController maxEnergy")[5]))
defence = f32(float(at("field Boss BossHitReceiver defenceFactor")[5]))
assert all(f32(float(energy[f])) == full_energy for f in range(5, hit)), "the boss lost energy before the hit"
want = f32(full_energy - f32(return_damage / defence))
assert all(f32(float(energy[f])) == want for f in range(hit, max(energy) + 1)), (energy[hit], want)
bar = at("field BossBar sp2dSlicedSprite panelSize")
assert abs(float(bar[max(bar)].split()[0]) - 100 * want / full_energy) < 1e-3, (bar[max(bar)], want)
tint = at("field Boss FightController currentTint")
assert tint[hit] != tint[entered], ("no flash", tint[entered], tint[hit])
score, multiplier = at("field GameFlow GameFlowManager score"), at("field GameFlow GameFlowManager multiplier")
m = int(multiplier[hit])
assert int(score[hit]) - int(score[entered]) - 100 * m in (0, m), (score[entered], score[hit], m)
# Sent back it is a projectile, no longer a unit; the boss takes it back to its pool.
assert not present(at, struck + 1), at("tag BossUnit")[struck + 1]
assert walkers[entered] != "missing" and walkers[hit] == "missing", (walkers[entered], walkers[hit])
assert held(at, hit) == held(at, entered) + 1, (at(f"pool {pool}")[entered], at(f"pool {pool}")[hit])
# Struck, the walker never hurt the player.
health = at("field Player PlayerFighter GetHealth")
assert all(f32(float(health[f])) == full for f in range(5, max(health) + 1)), "a struck walker hurt the player"

# 5. The strike ability's box clears the walker on the frame after its first live frame over it: no unit left, the
# walker back in its pool, the player never hurt.
at = readings("ability")
walkers = at(f"position {walker}")
kinds = at("field GameFlow AbilityManager active.kindId")
cleared = first_live_meeting(at, "AbilityHitBox", 100)
assert cleared is not None, "the ability box never covered the walker"
cleared += 1
assert kinds[cleared - 1] == "2", kinds[cleared - 1]
assert present(at, cleared - 1) and not present(at, cleared), (at("tag BossUnit")[cleared - 1], at("tag BossUnit")[cleared])
assert walkers[cleared] == "missing", walkers[cleared]
assert held(at, cleared) == held(at, cleared - 1) + 1, (at(f"pool {pool}")[cleared - 1], at(f"pool {pool}")[cleared])
health = at("field Player PlayerFighter GetHealth")
assert all(f32(float(health[f])) == full for f in range(5, max(health) + 1)), "a cleared walker hurt the player"

# 4. Bad input: the body's contact with a walker that lost its carrier or its unit raises at the point of use, once
# a contact, logged; the run goes on to its last frame.
def errors(run):
    """Each exception's kind and the first script method of its trace (a build without inlining lists the native
    helper that raised above it)."""
    log = open(f"{work}/{run}.log").read().split("\n")
    found = []
    for i in range(len(log) - 1):
        # An exception's line names its class, with its message after ": " when it has one.
        if not re.match(r"^[A-Za-z.]*Exception(: |$)", log[i]):
            continue
        trace = []
        for line in log[i + 1:]:
            if not line.strip().startswith("at "):
                break
            trace.append(line.strip())
        found.append((log[i].split(":")[0], next((t for t in trace if t.startswith("at TavixGame.")), trace[:1])))
    return found
receiver_error = ("NullReferenceException", "at TavixGame.PlayerHitReceiver.OnTriggerEnter (TavixEngine.Collider)")
# Struck without its carrier: the send-back turns it and makes it a projectile, then raises where it puts the
# return damage on the carrier; it still reaches the boss, which scores and takes it back to its pool, and raises
# where it reads the damage: the energy is untouched.
run = "bad_strike"
assert f"tavix-player: {frames} frames ran," in open(f"{work}/{run}.log").read(), run
at = readings(run)
walkers = at(f"position {walker}")
returned = at(f"field {walker} ReturnableWalker returned")
assert returned[struck] == "false" and returned[struck + 1] == "true", (run, returned[struck], returned[struck + 1])
met = first_meeting(at, at("position Boss/BossHitBox"), boss_size, boss_centre, struck + 1)
assert met == entered and walkers[met + 1] == "missing", (run, met, entered)
assert held(at, met + 1) == held(at, met) + 1, (run, at(f"pool {pool}")[met + 1])
score = at("field GameFlow GameFlowManager score")
m = int(at("field GameFlow GameFlowManager multiplier")[met + 1])
assert int(score[met + 1]) - int(score[met]) - 100 * m in (0, m), (run, score[met], score[met + 1])
energy = at("field Boss FightController energy")
assert all(f32(float(energy[f])) == full_energy for f in range(5, max(energy) + 1)), run
where = [e[1] for e in errors(run)]
assert [e[0] for e in errors(run)] == ["NullReferenceException"] * 2 and "ReturnableWalker.SendBack" in where[0] and \
    "BossHitReceiver" in where[1], (run, errors(run))
# Without its unit at the strike zone: the zone raises where it takes the unit, in the frame after the live box
# meets the walker, which is not sent back; it walks on into the player's body, which hurts the player and raises
# at the unit's report (as without the unit above); all frames ran.
run = "bad_strike_unit"
assert f"tavix-player: {frames} frames ran," in open(f"{work}/{run}.log").read(), run
at = readings(run)
assert at(f"strip {walker} BossUnit")[200] == "done", run
zone_error = ("NullReferenceException", "at TavixGame.PlayerStrikeZone.OnTriggerEnter (TavixEngine.Collider)")
assert errors(run) and errors(run)[0] == zone_error and receiver_error in errors(run) and \
    set(errors(run)) <= {zone_error, receiver_error}, (run, errors(run))
assert first_live_meeting(at, "AttackHitBox", strike_tap, strike_tap + 20) == struck, run
assert all(v == "false" for v in at(f"field {walker} ReturnableWalker returned").values() if v != "missing"), run
met = first_meeting(at, at("position Player"), body_size, body_centre, struck + 1)
assert met is not None, (run, "the walker never reached the player's body")
health = {f: f32(float(v)) for f, v in at("field Player PlayerFighter GetHealth").items()}
assert health[met] == full and health[met + 1] < full, (run, health[met], health[met + 1])
# Sent back and then without its unit: the boss's receiver needs none, and the pool takes the copy back without
# telling the gone unit, so the hit is the strike run's (the energy, the score, the walker back in its pool) and
# nothing raises.
run = "bad_boss_unit"
assert f"tavix-player: {frames} frames ran," in open(f"{work}/{run}.log").read() and errors(run) == [], (run, errors(run))
at = readings(run)
assert "done" in at(f"strip {walker} BossUnit").values(), run
assert first_meeting(at, at("position Boss/BossHitBox"), boss_size, boss_centre, struck + 1) == entered, run
energy = at("field Boss FightController energy")
assert f32(float(energy[entered])) == full_energy and f32(float(energy[hit])) == want, (run, energy[entered], energy[hit])
assert at(f"position {walker}")[hit] == "missing" and held(at, hit) == held(at, entered) + 1, run
for run in ("bad_carrier", "bad_unit"):
    assert f"tavix-player: {frames} frames ran," in open(f"{work}/{run}.log").read(), run
    at = readings(run)
    assert at("strip " + walker + (" SpawnValueCarrier" if run == "bad_carrier" else " BossUnit"))[200] == "done"
    met = first_meeting(at, at("position Player"), body_size, body_centre, 200)
    assert met is not None, (run, "the walker never reached the player's body")
    walkers = at(f"position {walker}")
    # Not spent on the player: the raise comes before the walker goes back to its pool.
    assert walkers[met + 1] != "missing", (run, met)
    health = {f: f32(float(v)) for f, v in at("field Player PlayerFighter GetHealth").items()}
    if run == "bad_carrier":
        # The damage is the carrier's: none is taken, the contact raises there, once.
        assert errors(run) == [receiver_error], (run, errors(run))
        assert all(health[f] == full for f in range(5, max(health) + 1)), run
        # The miss zone needs no carrier: it takes the walker back to its pool.
        missed = first_meeting(at, at("position MissZoneCounted"), miss_size, miss_centre, met)
        assert missed is not None and walkers[missed + 1] == "missing", (run, missed)
        assert held(at, missed + 1) == held(at, missed) + 1, (run, at(f"pool {pool}")[missed + 1])
    else:
        # The damage comes first, then the unit's report raises; a second entry after the knock-back meets the
        # hurt player's blink (no damage) and raises again.
        assert errors(run) and all(e == receiver_error for e in errors(run)), (run, errors(run))
        assert health[met] == full and health[met + 1] < full, (run, health[met], health[met + 1])
        assert len(set(health[f] for f in range(met + 1, max(health) + 1))) == 1, run
        # No unit, no miss: the miss zone lets it by, and it is never back in its pool.
        assert walkers[max(walkers)] != "missing" and nums(walkers[max(walkers)])[0] < 0, (run, walkers[max(walkers)])
# 6. The combo row: the walker's group prompted, the row shows one icon standing for it. Each contact reports to
# the row in the frame it resolves: a hit ticks the icon and completes the row of one (its success clip and sound,
# 5000 points times the multiplier), a walker that hurts the player or gets past it crosses the icon and fails the
# row. The fight's segment counts the hurt (and its damage) and the counted miss zone's miss.
def combo(run, frame, report):
    at = readings(run)
    state, done = at("field ComboAnchor/ComboIcon(Clone) ComboIcon state"), at("field Boss ComboChallenge done")
    remaining, active = at("field Boss ComboChallenge remaining"), at("field Boss ComboChallenge active")
    assert at("field ComboAnchor/ComboIcon(Clone) ComboIcon serial")[5] == at(f"field {walker} BossUnit serial")[5], run
    assert at("field Boss ComboChallenge key")[5] == at(f"field {walker} BossUnit groupNumber")[5], run
    assert all(active[f] == "true" and state[f] == "0" and done[f] == "false" and remaining[f] == "1"
               for f in range(5, frame)), (run, frame)
    want = {"hit": ("1", "0", t["kAnimIconHit"], t["kAnimComboSuccess"], t["kSoundComboSuccess"]),
            "miss": ("2", "1", t["kAnimIconMiss"], t["kAnimComboFail"], t["kSoundComboFail"])}[report]
    assert (state[frame], remaining[frame], done[frame]) == (want[0], want[1], "true"), \
        (run, frame, state[frame], remaining[frame], done[frame])
    assert want[2] in at("legacy ComboAnchor/ComboIcon(Clone)")[frame], (run, at("legacy ComboAnchor/ComboIcon(Clone)")[frame])
    assert want[3] in at("legacy ComboPanel(Clone)")[frame], (run, at("legacy ComboPanel(Clone)")[frame])
    sounds = at("sounds")[frame].split(",")
    assert want[4] in sounds, (run, sounds)
    # A row of one: its only hit sounds the fourth hit sound (5 less the one icon left).
    hit_sound = t["kComboHitSoundPrefix"] + "4" + t["kComboHitSoundSuffix"]
    assert (hit_sound in sounds) == (report == "hit"), (run, sounds)
    if report == "hit":
        score, m = at("field GameFlow GameFlowManager score"), int(at("field GameFlow GameFlowManager multiplier")[frame])
        assert int(score[frame]) - int(score[frame - 1]) - 5000 * m in (0, m), (run, score[frame - 1], score[frame], m)
    return at

def segment(at, name):
    return {f: f32(float(v)) for f, v in at(f"field GameFlow GameFlowManager analytics.GetLastFightItem.{name}").items()}

at = readings("combo_path")
met = first_meeting(at, at("position Player"), body_size, body_centre, 100)
assert met is not None, "combo_path: the walker never reached the player's body"
combo("combo_path", met + 1, "miss")
damage = f32(float(at(f"field {walker} SpawnValueCarrier floatValue")[met]))
hurts, misses, dealt = segment(at, "number4"), segment(at, "number6"), segment(at, "damageTotal")
assert all(hurts[f] == 0 and dealt[f] == 0 for f in range(5, met + 1)), "combo_path: counted before the hurt"
assert hurts[met + 1] == 1 and dealt[met + 1] == damage, ("combo_path", hurts[met + 1], dealt[met + 1], damage)
assert all(misses[f] == 0 for f in range(5, max(misses) + 1)), "combo_path: a miss counted"

at = readings("combo_aside")
met = first_meeting(at, at("position Player"), body_size, body_centre, 100)
missed = first_meeting(at, at("position MissZoneCounted"), miss_size, miss_centre, met)
assert missed is not None, "combo_aside: the walker never reached the miss zone"
combo("combo_aside", missed + 1, "miss")
hurts, misses = segment(at, "number4"), segment(at, "number6")
assert all(misses[f] == 0 for f in range(5, missed + 1)) and misses[missed + 1] == 1, ("combo_aside", misses[missed + 1])
assert all(hurts[f] == 0 for f in range(5, max(hurts) + 1)), "combo_aside: a hurt counted"

for run, live in (("combo_strike", "AttackHitBox"), ("combo_ability", "AbilityHitBox")):
    at = readings(run)
    reached = first_live_meeting(at, live, 100)
    assert reached is not None, (run, "the live box never met the walker")
    combo(run, reached + 1, "hit")
    assert all(v == 0 for v in segment(at, "number4").values()) and all(v == 0 for v in segment(at, "number6").values()), run

# 7. Two contacts queued in one step for one walker: the frame after its box first meets both the body and the miss
# zone, one of them has spent it, once; the other found it back in its pool.
at = readings("queued")
queued_at, edge_x = int(os.environ["QUEUED_AT"]), f32(float(os.environ["EDGE_X"]))
players, walkers = at("position Player"), at(f"position {walker}")
assert nums(players[queued_at])[0] == edge_x, ("queued: the player is not at the edge", players[queued_at])
assert at(f"field {walker} BossUnit seen")[queued_at - 1] == "true", "queued: the walker was never seen"
met = first_meeting(at, players, body_size, body_centre, queued_at)
assert met is not None and first_meeting(at, at("position MissZoneCounted"), miss_size, miss_centre, queued_at) == met, \
    ("queued: the walker's box does not meet both zones in one frame", met)
assert all(walkers.get(f, "missing") == "missing" or
           not overlap(nums(walkers[f]), walker_size, nums(players[f]), body_size, body_centre)
           for f in range(100, queued_at)), "queued: the walker met the body before it was placed"
hurts, misses = segment(at, "number4"), segment(at, "number6")
health = at("field Player PlayerFighter GetHealth")
hurt = f32(float(health[met + 1])) < f32(float(health[met]))
assert all(hurts[f] == 0 and misses[f] == 0 for f in range(5, met + 1)), "queued: counted before the contacts"
# One report: a hurt (the health down, a player hit counted) or a miss, never both.
assert (hurts[met + 1], misses[met + 1]) == ((1, 0) if hurt else (0, 1)), ("queued", hurt, hurts[met + 1], misses[met + 1])
assert all((hurts[f], misses[f]) == (hurts[met + 1], misses[met + 1]) for f in range(met + 1, max(hurts) + 1)), "queued"
assert len(set(health[f] for f in range(met + 1, max(health) + 1))) == 1, "queued: hurt again"
# One return: the pool holds one more, once, and the walker is gone from the frame on.
assert walkers[met] != "missing" and walkers[met + 1] == "missing", (walkers[met], walkers[met + 1])
assert all(held(at, f) == held(at, met) + 1 for f in range(met + 1, max(walkers) + 1)), \
    (at(f"pool {pool}")[met], at(f"pool {pool}")[met + 1], at(f"pool {pool}")[max(walkers)])
print("queued: one contact of two spent the walker at frame", met + 1, "(the hurt)" if hurt else "(the miss)")

print("walker contacts as computed: struck", struck, "entered the boss", entered, "energy", want, "cleared", cleared)
PY
# 8. The crowd: 200 walkers made in one frame, each sent back once, all in the one physics step after a live frame of
# the tap's box: they leave the unit list and take the projectile tag together, the return statistic grows by 200
# and the balance by what they carry (each what the fixture's walker paid when struck), nothing before or after;
# the boss's window does not hold them, and no walker hurts the player.
python3 - "$work" "$crowd_at" "$crowd_point" <<'PY' || fail "the crowd was not sent back in one step"
import sys
import probe_frames
work, made_at, point = sys.argv[1], int(sys.argv[2]), sys.argv[3]
log = open(f"{work}/swarm.log").read()
assert "tavix-player: 520 frames ran," in log
lines = open(f"{work}/swarm.lines").read().split("\n")
def at(reading):
    return probe_frames.frames_of(lines, reading)
made = at(f"swarm 200 unitPrefabB {point}")[made_at]
count, pay = int(made.split()[0]), int(made.split()[2])
assert count == 200, made
units = {f: int(v.split()[0]) for f, v in at("tag BossUnit").items()}
shots = {f: int(v.split()[0]) for f, v in at("tag Projectile").items()}
stat = {f: int(v) for f, v in at("invoke GameFlow LevelProgress GetLevelStat 8").items()}
balance = {f: int(v) for f, v in at("field GameFlow GameFlowManager fightStats.balance").items()}
assert units[made_at] == units[made_at - 1] + 200, (units[made_at - 1], units[made_at])
# The frame whose step sends the crowd back: 200 units leave the list at once.
sent = [f for f in range(made_at + 1, max(units) + 1) if units[f - 1] - units[f] == 200]
assert len(sent) == 1, sent
g = sent[0]
assert all(units[f - 1] - units[f] <= 1 for f in range(made_at + 1, max(units) + 1) if f != g), "units left otherwise"
assert at("collider AttackHitBox")[g - 1].split()[1] == "true", ("no live box before the step", g)
assert shots[g] - shots[g - 1] == 200 and stat[g] - stat[g - 1] == 200, (g, shots[g - 1], shots[g], stat[g - 1], stat[g])
assert balance[g] - balance[g - 1] == pay, (g, balance[g - 1], balance[g], pay)
# The fixture's walker, struck alone on its own frame, pays the share of one.
alone = [f for f in range(made_at + 1, g) if units[f - 1] - units[f] == 1 and f - 1 in stat and stat[f] - stat[f - 1] == 1]
assert alone and pay == 200 * (balance[alone[0]] - balance[alone[0] - 1]), (alone, pay)
# Once each: nothing more is paid or counted in the frames read after the step.
assert all(stat[f] == stat[g] and balance[f] == balance[g] for f in range(g, max(stat) + 1)), "counted again"
energy = at("field Boss FightController energy")
assert len(set(energy.values())) == 1, "the boss was hit"
health = at("field Player PlayerFighter GetHealth")
assert all(health[f] == health[5] for f in range(5, g + 20)), "the crowd hurt the player"
print("the crowd of 200 sent back in the step of frame", g, "paying", pay)
PY
# 9. The bars in the screenshot after the hurt: each bar's picture (content/art/fight.json's `fight_hud`) across its
# middle from its anchored left edge to its right by its panel size read at that frame, and not past it.
python3 - "$work" "$(dirname "$config")/art" <<'PY' || fail "the HUD's bars are not drawn as computed"
import json, sys
import probe_frames
from png_rows import load
work, art_dir = sys.argv[1:3]
art = {i["name"]: i for name in ("fight_atlas", "fight") for i in json.load(open(f"{art_dir}/{name}.json"))["images"]}
log = open(f"{work}/bars.log").read().split("\n")
frame = probe_frames.shot_frame(log)
assert frame is not None, "no screenshot"
lines = [l for l in log if l.startswith("FightProbe: ")]
def at(reading):
    return probe_frames.frames_of(lines, reading)[frame]
_, _, rows = load(f"{work}/bars.png")
camera = [float(v) for v in at("position FightCamera").split()[:2]]
def pixel(x, y):
    px, py = int(x - camera[0]), int(320 - (y - camera[1]))
    return list(rows[py][px * 4:px * 4 + 3])
def close(got, colour):
    want = bytes.fromhex(colour.lstrip("#")[:6])
    return all(abs(got[i] - want[i]) <= 2 for i in range(3))
full = float(probe_frames.frames_of(lines, "field Player PlayerFighter GetMaxHealth")[5])
health = float(at("field Player PlayerFighter GetHealth"))
assert health < full, (frame, health)
for bar in ("PlayerBar", "BossBar"):
    width, height = (float(v) for v in at(f"field {bar} sp2dSlicedSprite panelSize").split())
    anchor = int(at(f"field {bar} sp2dSlicedSprite anchorPoint"))
    x, y = (float(v) for v in at(f"position {bar}").split()[:2])
    assert at(f"scale {bar}").split() == ["1", "1", "1"], at(f"scale {bar}")
    picture = art[at(f"sprite {bar}").split(" sprite ")[1].split()[0]]
    # The anchor: 0 lower left .. 8 upper right, three to a row.
    left = x - width * (anchor % 3) / 2
    middle = y - height * (anchor // 3) / 2 + height / 2
    inside = [left + d for d in range(3, int(width) - 3)]
    misses = [(px, pixel(px, middle)) for px in inside if not close(pixel(px, middle), picture["background"])]
    assert not misses, (bar, frame, left, width, misses[:3])
    assert not any(close(pixel(left + width + d, middle), picture["background"]) for d in (2, 4, 8)), (bar, "drawn longer")
    assert not close(pixel(left - 2, middle), picture["background"]), (bar, "drawn from further left")
    if bar == "PlayerBar":
        assert width == 100 * health / full, (width, health, full)
    print(bar, "drawn from", left, "over", width, "at frame", frame)
PY
echo PASS
