#!/usr/bin/env bash
# A fight against a recorded opponent in the game's fight scene through the fight harness (mode 1, 480x320@1, virtual
# time), the session store holding an opponent entry whose profile has more entries than the versus attack document
# has levels, ability names of every row of the step table (the throw, the two drops, the empty item, the three
# renames, a kind's own base) and two that name no kind, and the three boosts in its name list. At frame 2 the boss's
# strike and defence factors and clock offset are those the items document gives at the profile's levels, times each
# boost's stat + 1, and the clock boost's stat (the hit receiver holding the same defence factor); the entry past the
# levels is left out with one line and each name of no kind with one line; the fight runs on without an exception. The
# start pattern's prompted group shows its combo row as the fight starts: an icon per step under the anchor, the first
# with its kind's picture, the first unit's marker counted, the HUD's second alert. The row's units reported destroyed
# one a frame give the hit sounds by the icons left, then the success sound, 5000 points times the multiplier and 15
# coins, the icons gone 0.3 s and the panel 1 s later; another run with a unit let through after one hit fails the row
# with no pay. Two runs give the same probe and set-up lines. The boss the profile made, read at frame 2: its energy the
# energy item's value at the profile's first level; each kept entry's attack level (energy, group pause), its group
# appended after the document's (its step count and the steps its named values give by the ability table) and its
# pattern's first-step parameter, each from the items document at the entry's levels. A run whose plan takes the
# boss's energy every 2 s ends the script's steps in order (attack, pursuit, then pattern 1's attack), counts two
# and completes the fight with the third: each step begins with its phase's energy (the attack's from the profile,
# the pursuit's from its document), the exit overlay 6 s after the third and the fight's scene gone the frame after.
# That run's screenshot at frame 12, the row still standing, shows every pictured icon's own picture (just inside its
# corners its background) at the first icon's read place and the row's spacing, nothing of the HUD drawn over it.
# A returnable walker of the start pattern (the downloaded versus attack document's), struck back by a pad tap timed
# from an earlier run's readings, takes the boss's energy down by its return damage over the profile's defence factor
# on the frame after it enters the boss's box.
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

# The opponent's entry, replacing the fixture's in the staged boot scene's text.
python3 - "$work/opponent.json" "$names" <<'PY' || fail "no opponent entry"
import json, sys
import prefs_lib
t = prefs_lib.registry(sys.argv[2])
entry = json.load(open(sys.argv[1]))
names = [t["kAbilityThrow"], t["kAbilityKindSix"], t["kAbilityKindSeven"], t["kEmptyItemName"], t["kAbilityRenameA"],
         t["kAbilityRenameB"], t["kAbilityRenameC"], "Bobber", "ability_laser", "7"]
def values(chosen):
    return [{"name": n, "value": i + 1} for i, n in enumerate(chosen)]
entry["account"]["profile"].update({
    "level1": 2, "level2": 3, "level3": 4,
    "entries": [{"tag": 0, "value_a": 1, "value_b": 2, "value_c": 0, "values": values(names[:4])},
                {"tag": 0, "value_a": 0, "value_b": 1, "value_c": 1, "values": values(names[4:8])},
                {"tag": 0, "value_a": 2, "value_b": 0, "value_c": 2, "values": values(names[8:])},
                {"tag": 0, "value_a": 3, "value_b": 3, "value_c": 3, "values": values(names[:2])}],
    "timed_items": [{"name": t["kItemStrikeBoost"], "expiry": 60}, {"name": t["kItemDefenceBoost"], "expiry": 60},
                    {"name": t["kItemClockOffset"], "expiry": 60}]})
json.dump(entry, open(sys.argv[1], "w"), indent=1)
PY

{
    for field in strikeFactor defenceFactor clockOffset; do
        echo "at 2 read field Boss FightController $field"
    done
    echo "at 2 read field Boss BossHitReceiver defenceFactor"
    echo "at 2 read field GameFlow GameFlowManager mode"
    for field in active done key remaining markersToPlace; do
        echo "at 2 read field Boss ComboChallenge $field"
    done
    echo "at 2 read named ComboIcon(Clone)"
    echo "at 2 read named ComboPanel(Clone)"
    for part in IconBomb IconWalker IconDrop IconCharger IconHopper IconSeeker IconBobber IconHit IconMiss; do
        echo "at 2 read renderer ComboAnchor/ComboIcon(Clone)/$part"
    done
    echo "at 2 read legacy Alert"
    echo "at 2 read position ComboAnchor/ComboIcon(Clone)"
    echo "at 2 read position ComboAnchor"
    echo "at 2 read position ComboPanel(Clone)"
    echo "at 40 read field GameFlow GameFlowManager mode"
    echo "at 2 read field Boss FightController unitSerial"
    echo "at 2 read field GameFlow GameFlowManager multiplier"
    echo "at 2 read sounds"
    # The boss the profile made: its energy, the attack levels and groups, the patterns' first-step parameters.
    for field in energy maxEnergy sequencer.attackPhase.levels sequencer.attackPhase.groups sequencer.patterns; do
        echo "at 2 read field Boss FightController $field"
    done
} >"$work/start_plan.txt"
# The row's three units reported destroyed (their serials 1 to 3: the fight's first serial is 1, the row's first
# serial the one before) one a frame, then the icons' and the panel's removal on both sides of 0.3 s and 1 s.
coin_pools="PickupCoin PickupCoins"
{
    cat "$work/start_plan.txt"
    for pool in $coin_pools; do echo "at 2 read pool $pool"; done
    for f in 3 4 5; do
        echo "at $f invoke Boss FightController ComboHit 1 $((f - 2))"
        echo "at $f read sounds"
        echo "at $f read field Boss ComboChallenge remaining"
        echo "at $f read field GameFlow GameFlowManager score"
    done
    for pool in $coin_pools; do echo "at 5 read pool $pool"; done
    for f in 13 15 34 36; do
        echo "at $f read named ComboIcon(Clone)"
        echo "at $f read named ComboPanel(Clone)"
        echo "at $f read field Boss ComboChallenge active"
    done
} >"$work/plan.txt"
# The failed row: one unit destroyed, then the third let through.
{
    cat "$work/start_plan.txt"
    echo "at 3 invoke Boss FightController ComboHit 1 1"
    echo "at 3 read sounds"
    echo "at 4 invoke Boss FightController ComboMiss 1 3"
    echo "at 4 read sounds"
    for field in remaining done; do echo "at 4 read field Boss ComboChallenge $field"; done
    echo "at 4 read field GameFlow GameFlowManager score"
} >"$work/miss_plan.txt"
: >"$work/touches.txt"

for run in a b m; do
    harness_bundle "$run" '{"m_Mode": 1, "m_TutorialDone": true, "m_PowerCharges": 3, "m_CommonBalance": 40,
                            "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
    if [ "$run" = m ]; then
        write_fight_plan "$bundle/home_$run" <"$work/miss_plan.txt"
    else
        write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    fi
    play "$bundle/home_$run" "$work/$run.log" 42 480x320@1 "$work/touches.txt"
    no_exceptions "$run"
done
# The fight's end: the boss's energy taken by plan every 2 s, so each step ends soon after it begins; in a fight
# against a recorded opponent the third completed step schedules the fight's finish (6 s later the exit overlay).
end_frames=900
{
    for f in $(seq 60 60 840); do echo "at $f invoke Boss FightController TakeDamage 100000"; done
    echo "every field GameFlow GameFlowManager stepResults"
    echo "every field GameFlow GameFlowManager stepsDone"
    echo "every field GameFlow GameFlowManager patternIndex"
    echo "every field Boss FightController sequencer.previousPhase"
    echo "every named ExitOverlay(Clone)"
    echo "every field Boss FightController energy"
    echo "every position ComboAnchor/ComboIcon(Clone)"
    echo "every named ComboIcon(Clone)"
} >"$work/end_plan.txt"
harness_bundle e '{"m_Mode": 1, "m_TutorialDone": true, "m_PowerCharges": 3, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
write_fight_plan "$bundle/home_e" <"$work/end_plan.txt"
play "$bundle/home_e" "$work/e.log" "$end_frames" 480x320@1 "$work/touches.txt" --screenshot-at "12:$work/e.png"
no_exceptions e
python3 - "$work/e.log" "$names" "$config" "$work/opponent.json" <<'PY' || fail "the recorded opponent's fight does not end after its third step"
import json, os, sys
import prefs_lib, probe_frames
import xml.etree.ElementTree as ET
log, names, config = sys.argv[1:4]
t = prefs_lib.registry(names)
lines = open(log).read().split("\n")
def every(reading):
    return probe_frames.frames_of(lines, reading)
results, done = every("field GameFlow GameFlowManager stepResults"), every("field GameFlow GameFlowManager stepsDone")
pattern = every("field GameFlow GameFlowManager patternIndex")
previous, overlay = every("field Boss FightController sequencer.previousPhase"), every("named ExitOverlay(Clone)")
assert results and overlay, "no readings"
# The script's steps in order, pattern by pattern, as the phases' classes.
script = ET.parse(os.path.join(config, t["kPhaseScriptVersusDoc"] + ".xml")).getroot()
classes = {t["kPhaseNameAttack"]: "TavixGame.BossAttackPhase", t["kPhaseNamePursuit"]: "TavixGame.BossPursuitPhase"}
steps = [(int(list(p.attrib.values())[0]), classes[list(s.attrib.values())[0]]) for p in script for s in p]
def filled(frame):
    return sum(1 for v in results[frame].strip("[]").split(",") if v not in ("", "0"))
frames = sorted(results)
# The frame each step's result is written: the step that ended is the script's next, its pattern's.
ends = [f for a, f in zip(frames, frames[1:]) if filled(f) > filled(a)]
assert filled(frames[0]) == 0, results[frames[0]]
assert len(ends) == 3, [(f, results[f]) for f in ends]
for j, f in enumerate(ends):
    assert previous[f] == steps[j][1], (j, f, previous[f], steps[j])
    assert all(v in ("1", "4") for v in results[f].strip("[]").split(",")[:j + 1]), (f, results[f])
# Each step begins with its phase's energy, set when the phase change goes on: the attack phase's from the profile
# (the energy item's value at its first level, whole), the pursuit's its document's level for the pattern (the
# level's fifth attribute).
energy = every("field Boss FightController energy")
items = json.load(open(os.path.join(config, t["kConfigItems"] + ".json")))
profile = json.load(open(sys.argv[4]))["account"]["profile"]
profile_energy = int(items[t["kItemEnergy"]][t["kCfgLevels"]][profile["level1"]][t["kLevelValue"]])
pursuit_levels = list(list(ET.parse(os.path.join(config, t["kPursuitScriptDoc"] + ".xml")).getroot())[1])
def step_energy(j):
    p, cls = steps[j]
    return profile_energy if cls == classes[t["kPhaseNameAttack"]] else float(list(pursuit_levels[p].attrib.values())[4])
for j, (a, b) in enumerate(zip(ends, ends[1:])):
    begun = [float(energy[f]) for f in frames if a < f < b and float(energy[f]) > 0]
    assert begun and begun[0] == step_energy(j + 1), (j + 1, begun[:1], step_energy(j + 1))
# Two steps counted, the third completing the fight: its count stays at 2 and later steps add nothing.
assert [done[f] for f in ends] == ["1", "2", "2"], [done[f] for f in ends]
assert all(done[f] in ("2", "missing") for f in frames if f >= ends[2]), "a step counted after the third"
# The pattern moves on after pattern 0's last step (the pursuit) and holds through the third step.
assert [pattern[f] for f in frames if f < ends[1]] == [str(steps[0][0])] * len([f for f in frames if f < ends[1]])
assert all(pattern[f] == str(steps[2][0]) for f in frames if ends[1] <= f <= ends[2]), pattern[ends[1]]
# The finish 6 s after the third step's end at the frame clock's 1/30 s: the call runs in the first frame whose
# game time reaches it, 180 frames on, or 181 where the sum of the single-precision frame times falls just short. It
# shows the exit overlay, none before, and the next frame the fight's scene is gone (the results follow).
shown = min(f for f, v in overlay.items() if v != "0")
assert ends[2] + 180 <= shown <= ends[2] + 181, (ends[2], shown)
gone = [f for f in frames if done[f] == "missing"]
assert gone and gone[0] == shown + 1 and gone == [f for f in frames if f > shown], (shown, gone[:3])
print("the fight ends after its third step")
PY
# The end run's screenshot while the start pattern's row stands (no unit of it has come yet): every icon of the row
# with a picture shows it, just inside its corners its own background, where the first icon's place read at the
# screenshot's frame and the row's spacing put it; nothing else on the screen is drawn over them.
python3 - "$work" "$names" "$config" "$(dirname "$config")/art/fight_atlas.json" <<'PY' || fail "the combo row's icons are not drawn where they stand"
import json, os, re, sys
import prefs_lib, probe_frames
import xml.etree.ElementTree as ET
from fight_pixels import drawn
from png_rows import load
work, names, config, atlas_file = sys.argv[1:5]
t = prefs_lib.registry(names)
lines = open(os.path.join(work, "e.log")).read().split("\n")
atlas = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
frame = probe_frames.shot_frame(lines)
assert frame is not None, "no screenshot"
script = ET.parse(os.path.join(config, t["kPhaseScriptVersusDoc"] + ".xml")).getroot()
start = int(list(script.attrib.values())[0])
attack = ET.parse(os.path.join(config, t["kAttackScriptVersusDoc"] + ".xml")).getroot()
group = next(g for g in list(attack)[2] if int(list(g.attrib.values())[0]) == start)
steps = [list(s.attrib.values())[0].lower() for s in group]
assert probe_frames.frames_of(lines, "named ComboIcon(Clone)")[frame] == str(len(steps)), "the row is not whole"
first = [float(v) for v in probe_frames.frames_of(lines, "position ComboAnchor/ComboIcon(Clone)")[frame].split()]
_, _, rows = load(os.path.join(work, "e.png"))
families = ["bomb", "walker", "drop", "charger", "hopper", "seeker", "bobber"]
misses, pictured = [], 0
for i, step in enumerate(steps):
    family = next((f for f in families if step.startswith(f)), None)
    if family:
        pictured += 1
        misses += drawn(rows, atlas["icon_" + family], (first[0] + 52 * i, first[1]), 2)
assert pictured > 0, "no icon of the row has a picture"
assert not misses, misses
PY

# The probe's and the set-up's lines (the engine's own timings and the services' session count vary).
for run in a b; do
    grep -E "^(FightProbe|ProfileFightSetup): " "$work/$run.log" >"$work/$run.lines"
done
cmp -s "$work/a.lines" "$work/b.lines" || { diff "$work/a.lines" "$work/b.lines" | head -20; fail "two runs differ"; }

# The fail on the command's own line: a line after the heredoc's marker would be the script's first line.
python3 - "$work" "$names" "$config" "$work/opponent.json" "$(dirname "$scene")/sharedassets1.json" <<'PY' || fail "the profile's fight is not the computed one"
import json, os, re, sys
import prefs_lib
from single_text import f32, round_trip
work, names, config, opponent, shared = sys.argv[1:6]
t = prefs_lib.registry(names)
# The log texts are written over two lines in the registry.
source = open(os.path.join(names, "FightNames.h")).read()
def logged(constant):
    return re.search(constant + r',[\s\\]*"((?:[^"\\]|\\.)*)"', source).group(1)
items = json.load(open(os.path.join(config, t["kConfigItems"] + ".json")))
profile = json.load(open(opponent))["account"]["profile"]
log = open(f"{work}/a.log").read().split("\n")
failures = []

def one(reading, frame=2):
    prefix = f"FightProbe: frame {frame} {reading}: "
    found = [l[len(prefix):] for l in log if l.startswith(prefix)]
    if len(found) != 1:
        failures.append(f"{len(found)} lines for {reading} at {frame}")
        return ""
    return found[0]

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

def level_value(item, level):
    return f32(items[item][t["kCfgLevels"]][level][t["kLevelValue"]])

def stat(item):
    return f32(items[item][t["kLevelValue"]])

strike = f32(level_value(t["kItemStrike"], profile["level3"]) * f32(stat(t["kItemStrikeBoost"]) + 1))
defence = f32(level_value(t["kItemDefence"], profile["level2"]) * f32(stat(t["kItemDefenceBoost"]) + 1))
expect("strike factor", one("field Boss FightController strikeFactor"), round_trip(strike))
expect("defence factor", one("field Boss FightController defenceFactor"), round_trip(defence))
# The boss's hits divide by the factor the hit receiver took from the controller at its start.
expect("hit receiver's defence", one("field Boss BossHitReceiver defenceFactor"), round_trip(defence))
expect("clock offset", one("field Boss FightController clockOffset"), str(int(stat(t["kItemClockOffset"]))))
expect("mode", one("field GameFlow GameFlowManager mode"), "1")
expect("mode later", one("field GameFlow GameFlowManager mode", 40), "1")
# The versus attack document's levels: the entries past them are left out, one line each.
import xml.etree.ElementTree as ET
levels = len(list(list(ET.parse(os.path.join(config, t["kAttackScriptVersusDoc"] + ".xml")).getroot())[1]))
left_out = logged("kMsgProfileEntryLeftOut")
expect("entries left out", [l for l in log if l.startswith(left_out)],
       [left_out + str(i) for i in range(levels, len(profile["entries"]))])
# The names of no kind among the entries kept, one line each.
unknown = logged("kMsgProfileUnknownAbility")
expect("names of no kind", [l for l in log if l.startswith(unknown)],
       [unknown + v["name"] for e in profile["entries"][:levels] for v in e["values"]
        if v["name"] in ("ability_laser", "7")])
# The versus script's first step is the attack phase, whose first group is the document's first of the start
# pattern: a prompted one shows its row as the fight starts, one icon per step, the first unit's marker placed.
script = ET.parse(os.path.join(config, t["kPhaseScriptVersusDoc"] + ".xml")).getroot()
start = int(list(script.attrib.values())[0])
attack = ET.parse(os.path.join(config, t["kAttackScriptVersusDoc"] + ".xml")).getroot()
group = next(g for g in list(attack)[2] if int(list(g.attrib.values())[0]) == start)
assert list(group.attrib.values())[1] == "true", "the start pattern's first group is not prompted"
steps = [list(s.attrib.values())[0].lower() for s in group]
expect("row active", one("field Boss ComboChallenge active"), "true")
expect("row ended", one("field Boss ComboChallenge done"), "false")
expect("row key", one("field Boss ComboChallenge key"), "1")
expect("icons left", one("field Boss ComboChallenge remaining"), str(len(steps)))
expect("markers to place", one("field Boss ComboChallenge markersToPlace"), str(len(steps) - 1))
expect("icons", one("named ComboIcon(Clone)"), str(len(steps)))
expect("panels", one("named ComboPanel(Clone)"), "1")
# The first icon's picture by its kind's family; neither mark.
families = {"bomb": "IconBomb", "walker": "IconWalker", "drop": "IconDrop", "charger": "IconCharger",
            "hopper": "IconHopper", "seeker": "IconSeeker", "bobber": "IconBobber"}
family = next((v for k, v in families.items() if steps[0].startswith(k)), None)
for part in list(families.values()) + ["IconHit", "IconMiss"]:
    expect(f"first icon's {part}", one(f"renderer ComboAnchor/ComboIcon(Clone)/{part}"),
           "true" if part == family else "false")
expect("alert", one("legacy Alert").split(" time ")[0], "clip " + t["kAlertClipB"])
# The first icon stands under the anchor at the icon prefab's own place.
objects = json.load(open(shared))["objects"]
prefab = next(o for o in objects if o["class"] == "GameObject" and o["fields"].get("m_Name") == "ComboIcon")
local = next(o for o in objects if o["class"] == "Transform" and
             o["fields"].get("m_GameObject") == "@" + prefab["id"])["fields"]["m_LocalPosition"]
anchor = [float(v) for v in one("position ComboAnchor").split()]
expect("first icon", one("position ComboAnchor/ComboIcon(Clone)"),
       " ".join(round_trip(f32(a + local[k])) for a, k in zip(anchor, "xyz")))
# The row's panel stands at the anchor, just behind its icons.
expect("panel", one("position ComboPanel(Clone)"),
       " ".join(round_trip(f32(a + d)) for a, d in zip(anchor, (0, 0, 1))))
# The fight's first unit took serial 1, so the row's serials are 1 to the row's length.
expect("unit serial", one("field Boss FightController unitSerial"), "1")
multiplier = int(one("field GameFlow GameFlowManager multiplier") or 0)
def sounds(frame):
    return [w for w in one("sounds", frame).split(",") if w.startswith(t["kComboHitSoundPrefix"])]
def hit_sound(remaining):
    return t["kComboHitSoundPrefix"] + str(5 - remaining).replace("0", "1") + t["kComboHitSoundSuffix"]
# Hits at frames 3, 4, 5: each its hit sound by the icons left before it, the last with the success sound and pay.
n = len(steps)
for i, frame in enumerate((3, 4, 5)):
    want = [hit_sound(n - i)] + ([t["kSoundComboSuccess"]] if i == n - 1 else [])
    expect(f"sounds at {frame}", sounds(frame), want)
    expect(f"icons left at {frame}", one("field Boss ComboChallenge remaining", frame), str(n - i - 1))
    expect(f"score at {frame}", one("field GameFlow GameFlowManager score", frame),
           str(5000 * multiplier if i == n - 1 else 0))
def spawned(frame):
    return sum(int(one(f"pool {p}", frame).split(" spawned ")[1]) for p in ("PickupCoin", "PickupCoins"))
expect("coins", spawned(5) - spawned(2), 15)
# The frame clock's 1/30 s: the icons stand 0.3 s (9 frames) after the last hit at frame 5, the panel 1 s (30).
for frame, icons, panel in ((13, n, 1), (15, 0, 1), (34, 0, 1), (36, 0, 0)):
    expect(f"icons at {frame}", one("named ComboIcon(Clone)", frame), str(icons))
    expect(f"panel at {frame}", one("named ComboPanel(Clone)", frame), str(panel))
    expect(f"row active at {frame}", one("field Boss ComboChallenge active", frame), "true" if panel else "false")
# The failed row: a hit, then a miss of the third unit: the fail sound, no pay, the row ended with the other
# icons unticked.
log = open(f"{work}/m.log").read().split("\n")
expect("miss run's hit", sounds(3), [hit_sound(n)])
expect("miss run's fail", sounds(4), [t["kSoundComboFail"]])
expect("miss run's icons left", one("field Boss ComboChallenge remaining", 4), str(n - 1))
expect("miss run's row ended", one("field Boss ComboChallenge done", 4), "true")
expect("miss run's score", one("field GameFlow GameFlowManager score", 4), "0")

# The boss the profile made, from the items document at the profile's levels and the versus documents. Each entry
# kept replaces its attack level's energy (the energy item's value at the profile's first level, whole) and group
# pause (the pause item's value at the entry's first level), adds a random-order group of its pattern that performs
# the step item's value at its second level, and sets its pattern's first-step parameter to the phase item's text
# at its third level; the groups' steps come from the entry's named values by the ability table.
log = open(f"{work}/a.log").read().split("\n")
enums = open(os.path.join(names, "..", "fight", "FightEnums.h")).read()
def enum_values(enum):
    body = re.search(r"enum class " + enum + r"[^{]*\{([^}]*)\}", enums).group(1)
    return {k: int(v) for k, v in re.findall(r"\b([A-Z][A-Za-z0-9]+) = (\d+)", body)}
kinds = enum_values("AttackKind")
random_move = enum_values("AttackMove")["Random"]  # a profile's steps move at random
def steps_for(name, param):
    def step(kind):
        return f"{kind}.{param}.{random_move}"
    if name == t["kAbilityThrow"]:
        return [step(kinds["Throw"])]
    if name == t["kAbilityKindSix"]:
        return [step(kinds["DropStay"])] * 2
    if name == t["kAbilityKindSeven"]:
        return [step(kinds["DropFall"])] * 2
    base = t["kAbilityAliasTarget"] if name == t["kEmptyItemName"] else name
    for old, new in (("kAbilityRenameA", "kAbilityRenameATarget"), ("kAbilityRenameB", "kAbilityRenameBTarget"),
                     ("kAbilityRenameC", "kAbilityRenameCTarget")):
        base = base.replace(t[old], t[new])
    folded = {k.lower(): v for k, v in kinds.items()}
    found = [folded.get((base + t[s]).lower()) for s in ("kKindSuffix1", "kKindSuffix2", "kKindSuffix3")]
    return [] if None in found else [step(k) for k in found]
def number(value):
    return round_trip(f32(value))
energy = int(f32(level_value(t["kItemEnergy"], profile["level1"])))
expect("boss energy", one("field Boss FightController energy"), number(energy))
expect("boss full energy", one("field Boss FightController maxEnergy"), number(energy))
doc_levels = list(list(attack)[1])
patterns = list(script)
room = min(len(doc_levels), len(patterns))
kept = profile["entries"][:room]
want_levels = [f"{number(energy)} {number(level_value(t['kItemGroupPause'], e['value_a']))}" for e in kept]
want_levels += [f"{number(float(l.attrib[t['kAttrEnergy']]))} {number(float(l.attrib[t['kAttrGroupPause']]))}"
                for l in doc_levels[room:]]
expect("attack levels", one("field Boss FightController sequencer.attackPhase.levels"), "[" + ";".join(want_levels) + "]")
groups = one("field Boss FightController sequencer.attackPhase.groups").strip("[]").split(";")
doc_groups = list(list(attack)[2])
expect("group count", len(groups), len(doc_groups) + len(kept))
for i, e in enumerate(kept):
    steps = [s for v in e["values"] for s in steps_for(v["name"], v["value"])]
    count = int(f32(level_value(t["kItemStepCount"], e["value_b"])))
    expect(f"entry {i}'s group", groups[len(doc_groups) + i] if len(groups) > len(doc_groups) + i else "",
           f"{i} {len(doc_groups) + i} {count} false true " + "+".join(steps))
# Every pattern's steps as the script has them; the first step's parameter of each kept entry's pattern is the
# phase item's text, the others keep the script's own (the no-parameter word where a step names no dressing).
def pattern_reading(i, p):
    params = [list(s.attrib.values())[1] if len(s.attrib) > 1 else t["kNoPhaseParam"] for s in p]
    if i < len(kept):
        params[0] = items[t["kItemPhaseParam"]][t["kCfgLevels"]][kept[i]["value_c"]][t["kLevelValue"]]
    return ",".join(list(s.attrib.values())[0] for s in p) + " " + ",".join(params)
expect("patterns", one("field Boss FightController sequencer.patterns"),
       "[" + ";".join(pattern_reading(i, p) for i, p in enumerate(patterns)) + "]")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PY

# A returned walker in the recorded opponent's fight: the versus attack document (the downloaded copy) with the start
# pattern's groups replaced by a group of returnable walkers, the player placed by plan in their lane (the walkers'
# depth key read in a first run) and the boss where its box holds the lane (as the walker-hits run has it). A run
# with an early tap gives the strike box's live frames; the tap whose box covers the walker on every live frame sends
# it back on the frame after the first meeting, and on the frame after the walker enters the boss the boss's energy
# (the profile's) falls by the walker's return damage (the document's) over the boss's defence factor, the profile's
# (checked above against the items document): once, nothing before.
python3 - "$config/attack_script_versus.xml" "$config/phase_script_versus.xml" "$work/versus_walker.xml" <<'PY' || fail "no versus walker document"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
start = ET.parse(sys.argv[2]).getroot().get("start")
groups = tree.getroot().find("groups")
for group in [g for g in groups if g.get("id") == start]:
    groups.remove(group)
# Four steps, the pool's four, so the profile's own group (whose random moves would take the boss away) comes after
# the first walker's return.
groups.insert(0, ET.fromstring(f'<group id="{start}" prompted="false" random="false">' +
                               '<step kind="RunnerOne" move="Stay"/>' * 4 + '</group>'))
tree.write(sys.argv[3])
PY
returner=RunnerWalkerReturnerMelee
# return_run NAME Y TOUCHES: the opponent's fight (mode 1) with the player at height Y on the touch session TOUCHES.
return_run() {
    harness_bundle "$1" '{"m_Mode": 1, "m_TutorialDone": true, "m_PowerCharges": 3, "m_CommonBalance": 40,
                          "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
    {
        echo "at 1 invoke Player PlayerMover Resume"
        # Far enough left that the walker, which walks in through the boss's box, has left it when it is struck, so
        # that it enters the box again on its way back.
        echo "at 3 move Player 150 $2 0"
        echo "at 4 set Player PlayerFighter maxHealth 20"
        echo "at 4 set Player PlayerFighter health 20"
        echo "at 150 invoke Boss FightController MoveVertically true 0.2 120"
        echo "at 2 read field Boss BossHitReceiver defenceFactor"
        for reading in "tag BossUnit" "position Player" "field Player DepthSortItem GetSortKey" \
            "collider AttackHitBox" "position AttackHitBox" "field Boss FightController energy" \
            "position Boss" "field Boss DepthSortItem GetSortKey" "position Boss/BossHitBox" "collider Boss/BossHitBox"; do
            echo "every $reading"
        done
        for k in 0 1 2 3; do
            for reading in "position" "field DepthSortItem GetSortKey" "field ReturnableWalker returned" \
                "field ReturnableWalker returnDamage"; do
                echo "every ${reading%% *} $returner(Clone)$k${reading#"${reading%% *}"}"
            done
        done
    } | write_fight_plan "$bundle/home_$1"
    write_fight_document "$bundle/home_$1" attack_script_versus "$work/versus_walker.xml"
    play "$bundle/home_$1" "$work/$1.log" 420 480x320@1 "$3"
    no_exceptions "$1"
    grep "^FightProbe: " "$work/$1.log" >"$work/$1.lines"
}
pad_taps "$work/return_none.txt"
return_run return_look 150 "$work/return_none.txt"
return_lane=$(python3 - "$work" <<'PY'
import sys
from combo_touches import Run
run = Run(sys.argv[1], "return_look")
walkers = run.walkers()
assert walkers and "Returner" in walkers[0][0], walkers
name, first = walkers[0]
# Its key once it walks: on its last frame out (it walks past the player out of the lane).
key = float(run(f"field {name} DepthSortItem GetSortKey")[run.span(name, first)[-1]])
print(150 + key - float(run("field Player DepthSortItem GetSortKey")[100]))
PY
) || fail "no lane for the returned walker: $return_lane"
pad_taps "$work/return_calibration.txt" 40
return_run return_path "$return_lane" "$work/return_calibration.txt"
return_tap=$(python3 - "$work" "$names/../../content" "$returner" <<'PY'
import sys
from combo_touches import Run, live_frames, prefab_box, tap_for
work, content, pool = sys.argv[1:4]
run = Run(work, "return_path")
live = live_frames(run, 40)
assert live, "no live strike box after the calibration tap"
name, first = run.walkers()[0]
found = tap_for(run, live, name, first, prefab_box(content, pool)[0], 70)
assert found is not None, "no tap reaches the walker"
print(*found)
PY
) || fail "no tap for the returned walker: $return_tap"
pad_taps "$work/return_strike.txt" 40 "${return_tap% *}"
return_run return_strike "$return_lane" "$work/return_strike.txt"
python3 - "$work" "$names/../../content" "$returner" "${return_tap#* }" "$work/versus_walker.xml" <<'PY' || fail "the returned walker's damage is not the computed one"
import sys, xml.etree.ElementTree as ET
import prefs_lib
from combo_touches import Run, box, nums, overlap
from single_text import f32
import json, os
work, content, pool, meeting, document = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
run = Run(work, "return_strike")
name, first = run.walkers()[0]
returned = run(f"field {name} ReturnableWalker returned")
# Sent back the frame after the box's first meeting, as the calibration's model has it.
assert (returned[meeting], returned[meeting + 1]) == ("false", "true"), (meeting, returned[meeting], returned[meeting + 1])
# The document's return damage for the walker's kind.
unit = ET.parse(document).getroot().find("units/RunnerOne")
return_damage = f32(float(unit.get("return_damage")))
assert f32(float(run(f"field {name} ReturnableWalker returnDamage")[meeting + 1])) == return_damage
defence = f32(float(run("field Boss BossHitReceiver defenceFactor")[2]))
energy = {f: f32(float(v)) for f, v in run("field Boss FightController energy").items()}
falls = [f for f in sorted(energy) if f > 5 and f - 1 in energy and energy[f] < energy[f - 1]]
assert falls, "the boss's energy never fell"
hit = falls[0]
# The walker entered the boss's trigger the frame before, and went back to its pool in the frame of the hit.
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes", "Fight.json")))["objects"]}
assert run(f"position {name}").get(hit, "missing") == "missing", (hit, run(f"position {name}").get(hit))
assert all(returned[f] == "true" for f in range(meeting + 1, hit)), "the walker turned back"
want = f32(energy[hit - 1] - f32(return_damage / defence))
assert energy[hit] == want, (hit, energy[hit - 1], energy[hit], want, return_damage, defence)
assert defence != 1 and energy[hit] != f32(energy[hit - 1] - return_damage), "the defence factor changes nothing"
print("the returned walker took", return_damage, "over", defence, "at frame", hit)
PY
echo "PASS"
