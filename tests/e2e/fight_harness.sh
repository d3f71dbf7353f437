#!/usr/bin/env bash
# The fight harness: a bundle of the harness boot scene, the fight scene, the harness results scene (kResultsScene)
# and the stand-in of the wallet screen (WalletScreenName), played by the fight probe's player on a touch session.
# The fight scene here is the fixture of tests/fixtures/fight_harness (a few objects of the registered fight classes
# and toolkit sprites): only the scene list below names it. The game's own fight scene plays in fight_scene.sh.
#
# Run A (mode 1, twice on fresh homes, the logs byte for byte the same): the boot writes its fields into the
# preferences store, the start pattern into the player preferences and the opponent's entry (opponent.json through
# the record mapping) into the session store, each read back; a progress tree in the preference file before the run
# keeps its rank points; the probe's first line lists every object and tag the registry places in the fight scene as
# the fixture holds it; its plan exercises every step (operations by name with arguments on script and engine
# components, an instantiated prefab, a moved transform) and every reading, each value computed here from the
# fixture's description and the plan; the fixture's exit keeps the results carrier and the results scene logs its
# fields and the next screen. Run B (mode 2): the default preferences document replaced by a downloaded copy in the
# run's home gives the rank points, and the fight leaves for the wallet's stand-in.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
source "$(dirname "$0")/fight_harness_lib.sh"
# The scene list names the fixture's fight scene.
harness_scenes fight.json
stage_harness

cat >"$work/touches.txt" <<'TOUCHES'
f4 began 0 100 200
f6 moved 0 140 200
f8 ended 0 140 200
f10 began 1 300 100
f12 ended 1 300 100
TOUCHES

cat >"$work/plan_a.txt" <<'PLAN'
# Every frame: the player's position, the boss's legacy clip and the value it drives.
every position Player
every legacy Boss
every field Boss SpawnValueCarrier floatValue
at 1 read position Boss
at 1 read local SpawnZoneA
at 1 read position SpawnZoneA
at 1 read position SpawnZoneB
at 1 read local BossEyes
at 1 read position BossEyes
at 1 read active Boss
at 1 read active BossEyes
at 1 read active BannerText
at 1 read text MessageBanner/BannerFrame/BannerText
at 1 read sprite Player
at 1 read sprite Boss
at 1 read tag BossUnit
at 1 read tag Projectile
at 1 read pool AudioPool
at 1 read field GameFlow ObjectPool get_enabled
at 1 read field Boss VerticalFollower speed
at 1 read field Boss VerticalFollower mover
at 1 read field Boss VerticalFollower get_enabled
at 1 read collider BossArea
at 1 read renderer Player
at 2 invoke Services/PrefsStore PrefsStore GetInt rank_points
at 2 invoke Services/PrefsStore PrefsStore GetInt power_charges
at 3 invoke Services SoundPlayer PlaySound hit false 1 1
at 3 read sounds
at 3 read pool AudioPool
at 5 move Player -90 -50 0
at 6 instantiate Fixture/Marker 30 -20 0
at 7 read position Marker(Clone)
at 8 invoke ResultsCarrier SpawnValueCarrier SetFloatValue 2.5
at 8 invoke ResultsCarrier SpawnValueCarrier SetIntValue 7
at 8 read field ResultsCarrier SpawnValueCarrier floatValue
at 8 read field ResultsCarrier SpawnValueCarrier GetIntValue
at 10 invoke BossArea BoxCollider set_enabled false
at 10 read collider BossArea
at 11 invoke Player Renderer set_enabled false
at 11 read renderer Player
at 12 invoke GameFlow ObjectPool CullAll
at 25 read sounds
at 25 read pool AudioPool
at 30 invoke GameFlow FightExitStandIn Finish FinishFight
PLAN
cat >"$work/plan_b.txt" <<'PLAN'
at 1 read field GameFlow ObjectPool get_enabled
at 1 read field Boss VerticalFollower speed
at 1 read field Boss VerticalFollower mover
at 2 invoke Services/PrefsStore PrefsStore GetInt rank_points
at 3 invoke GameFlow FightExitStandIn Leave Wallet
PLAN

fields_a='{"m_Mode": 1, "m_TutorialDone": true, "m_PowerCharges": 4, "m_CommonBalance": 150, "m_PremiumBalance": 25,
           "m_Boosts": "10110", "m_StartPattern": ""}'
fields_b='{"m_Mode": 2, "m_TutorialDone": false, "m_PowerCharges": 1, "m_CommonBalance": 7, "m_PremiumBalance": 3,
           "m_Boosts": "01001", "m_StartPattern": "3"}'
stored_tree='{"rank_points": 99, "coins": 5}'

harness_bundle a "$fields_a"
for run in a1 a2; do
    write_fight_plan "$bundle/home_$run" <"$work/plan_a.txt"
    write_preference_file "$bundle/home_$run" "{\"prefs.Config\": $(python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$stored_tree")}"
    play "$bundle/home_$run" "$work/$run.log" 40
done
# The engine's unload statistics are timed on the host's clock; every other line must be the same.
for run in a1 a2; do
    grep -v "^Total: .* ms (FindLiveObjects: " "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/a1.compared" "$work/a2.compared" ||
    { diff "$work/a1.compared" "$work/a2.compared" | head -20; fail "two runs of one session differ"; }

harness_bundle b "$fields_b"
python3 - "$work/config/default_prefs.json" "$work/default_prefs_b.json" <<'PY' || fail "no replacement document"
import json, sys
document = json.load(open(sys.argv[1]))
document["rank_points"] = 11
json.dump(document, open(sys.argv[2], "w"))
PY
write_fight_plan "$bundle/home_b" <"$work/plan_b.txt"
write_fight_document "$bundle/home_b" default_prefs "$work/default_prefs_b.json"
play "$bundle/home_b" "$work/b.log" 12

python3 - "$work" "$names" "$fields_a" "$fields_b" "$stored_tree" <<'PY' || fail "the harness's lines are not the computed ones"
import glob, json, re, struct, sys
import prefs_lib
from fight_description import Description, names_line, placed_rows
work, names, fields_a, fields_b, stored_tree = sys.argv[1:6]
t = prefs_lib.registry(names)
fields = {"a": json.loads(fields_a), "b": json.loads(fields_b)}
stored = json.loads(stored_tree)
fight = json.load(open(f"{work}/fight.json"))["objects"]
main = json.load(open(f"{work}/mainData.json"))["objects"]
opponent = json.load(open(f"{work}/opponent.json"))
defaults = json.load(open(f"{work}/config/default_prefs.json"))

from single_text import f32, r
def vec(v): return " ".join(r(c) for c in v)
def flag(b): return "true" if b else "false"

# The fixture as the engine holds it, and the probe's names line of it.
tags = next(o for o in main if o["class"] == "TagManager")["fields"]["tags"]
d = Description(f"{work}/fight.json", tags)
objects, by_id = d.objects, d.by_id
local, world, component, tagged = d.local, d.world, d.component, d.tagged
expected_names = names_line(d, names, t)
assert len(placed_rows(names, t)) > 100

def lines(run):
    return open(f"{work}/{run}.log").read().split("\n")
def probe(run):
    return [l for l in lines(run) if l.startswith("FightProbe: ")]
def harness(run):
    return [l[len("FightHarness: "):] for l in lines(run) if l.startswith("FightHarness: ")]
def frames_of(run, reading):
    out = {}
    for l in probe(run):
        m = re.match(r"FightProbe: frame (\d+) " + re.escape(reading) + ": (.*)$", l)
        if m:
            out[int(m.group(1))] = m.group(2)
    return out

def boot_lines(run, f):
    boosts = "".join("1" if c == "1" else "0" for c in f["m_Boosts"])
    mode = f["m_Mode"]
    entry = (f"id {opponent['id']} number {opponent['number']} name {opponent['account']['text_a']} level1 "
             f"{opponent['account']['profile']['level1']}")
    return [
        f"prefs {t['kPrefTutorialDone']} {flag(f['m_TutorialDone'])} {t['kPrefPowerCharges']} {f['m_PowerCharges']} "
        f"{t['kPrefCommonCurrency']} {f['m_CommonBalance']} {t['kPrefPremiumCurrency']} {f['m_PremiumBalance']} "
        f"{t['kPrefBoostSlots']} {boosts}",
        f"player prefs {t['kPrefUseStartPattern']} {1 if f['m_StartPattern'] else 0} {t['kPrefStartPattern']} "
        f"'{f['m_StartPattern']}'",
        f"session mode {mode} {t['kFlowRecordedFight']} {'true' if mode == 1 else 'absent'} "
        f"{t['kFlowChallengeFight']} {'true' if mode == 2 else 'absent'} {t['kFlowOpponentRecord']} {entry}"]

# Run A.
h = harness("a1")
assert h[:3] == boot_lines("a1", fields["a"]), h[:3]
p = probe("a1")
assert p[0] == expected_names, f"names line:\n{p[0]}\nexpected:\n{expected_names}"
def at(frame, step, value):
    # A reading's line names it without the plan's "read"; a step's line names it whole.
    got = frames_of("a1", step[len("read "):] if step.startswith("read ") else step).get(frame)
    assert got == value, (frame, step, got, value)
at(1, "read position Boss", vec(world("Boss")))
at(1, "read local SpawnZoneA", vec(local(t["kSpawnZoneAName"])))
at(1, "read position SpawnZoneA", vec(world(t["kSpawnZoneAName"])))
at(1, "read position SpawnZoneB", vec(world(t["kSpawnZoneBName"])))
at(1, "read local BossEyes", vec(local(t["kExcludedTintName"])))
at(1, "read position BossEyes", vec(world(t["kExcludedTintName"])))
at(1, "read active Boss", "self true hierarchy true")
at(1, "read active BossEyes", f"self {flag(objects['BossEyes']['fields']['m_IsActive'])} hierarchy false")
at(1, "read active BannerText", "self true hierarchy "
   + flag(all(objects[n]["fields"]["m_IsActive"] for n in ("MessageBanner", "BannerFrame", "BannerText"))))
at(1, "read text MessageBanner/BannerFrame/BannerText", component("BannerText", "textScript")["fields"]["settings"]["text"])
def sprite_line(name, clip):
    s = component(name, "spriteScript" if name == "Player" else "animatedScript")["fields"]
    sprites = by_id["coloursC"]["spriteCollection"]["sprites"]
    shown = clip["frames"][0]["sprite"] if clip else sprites[s["spriteIndex"]]["name"]
    tint = s["tint"]
    return (f"colour {r(tint['r'])} {r(tint['g'])} {r(tint['b'])} {r(tint['a'])} sprite {shown} clip "
            + (clip["name"] if clip else "none"))
library = by_id["coloursA"]["spriteAnimation"]["clips"]
at(1, "read sprite Player", sprite_line("Player", None))
at(1, "read sprite Boss", sprite_line("Boss", library[component("Boss", "animatedScript")["fields"]["legacyClipIndex"]]))
units = frames_of("a1", "tag BossUnit")[1].split(" ")
assert units[0] == str(len(tagged("BossUnit"))) and sorted(units[1].split(",")) == tagged("BossUnit"), units
at(1, "read tag Projectile", f"{len(tagged('Projectile'))} " + ",".join(tagged("Projectile")))
preload = next(o for o in fight if o.get("id") == "flowP")["fields"]["pools"][0]["preloadAmount"]
at(1, "read pool AudioPool", f"held {preload} spawned 0")
at(1, "read field GameFlow ObjectPool get_enabled", "true")
follower = component("Boss", "followerScript")["fields"]
at(1, "read field Boss VerticalFollower speed", r(follower["speed"]))
at(1, "read field Boss VerticalFollower mover", by_id[follower["mover"][1:]]["fields"]["m_Name"])
at(1, "read field Boss VerticalFollower get_enabled", flag(component("Boss", "followerScript")["fields"]["m_Enabled"]))
box = component("BossArea", "BoxCollider")["fields"]
box_line = lambda on: (f"enabled {flag(on)} centre {vec(box['m_Center'].values())} size {vec(box['m_Size'].values())}")
at(1, "read collider BossArea", box_line(True))
at(1, "read renderer Player", "true")
at(2, "invoke Services/PrefsStore PrefsStore GetInt rank_points", str(stored["rank_points"]))
at(2, "invoke Services/PrefsStore PrefsStore GetInt power_charges", str(fields["a"]["m_PowerCharges"]))
played = frames_of("a1", "invoke Services SoundPlayer PlaySound hit false 1 1")[3]
assert played.startswith("AudioPool"), played
at(3, "read sounds", "hit")
at(3, "read pool AudioPool", f"held {preload - 1} spawned 1")
at(5, "move Player -90 -50 0", "done")
at(6, "instantiate Fixture/Marker 30 -20 0", "Marker(Clone)")
at(7, "read position Marker(Clone)", vec([30, -20, 0]))
at(8, "invoke ResultsCarrier SpawnValueCarrier SetFloatValue 2.5", "done")
at(8, "read field ResultsCarrier SpawnValueCarrier floatValue", r(2.5))
at(8, "read field ResultsCarrier SpawnValueCarrier GetIntValue", "7")
at(10, "invoke BossArea BoxCollider set_enabled false", "done")
at(10, "read collider BossArea", box_line(False))
at(11, "read renderer Player", "false")
at(12, "invoke GameFlow ObjectPool CullAll", "done")
at(25, "read sounds", "none")
at(25, "read pool AudioPool", f"held {preload} spawned 0")
at(30, "invoke GameFlow FightExitStandIn Finish FinishFight", "done")

# The every-frame readings: the player moved at frame 5, the clip's time growing by the frame's step and the carrier's
# value the clip's linear curve at that time; once the results scene is loaded, the fight's objects are gone.
positions = frames_of("a1", "position Player")
last = max(positions)
assert sorted(positions) == list(range(1, last + 1)) and last > 31, sorted(positions)
times = frames_of("a1", "legacy Boss")
values = frames_of("a1", "field Boss SpawnValueCarrier floatValue")
step = f32(0.0333333)
previous = None
for frame in range(1, last + 1):
    if frame <= 30:
        want = vec(local("Player") if frame < 5 else [-90, -50, 0])
        assert positions[frame] == want, (frame, positions[frame], want)
        m = re.fullmatch(r"clip Idle time (\S+)", times[frame])
        assert m, (frame, times[frame])
        time = float(m.group(1))
        assert 0 <= time < 2, time
        # The clip's time stands while the scene loads and advances by the frame clock's step once it runs.
        if previous is not None:
            assert previous <= time <= previous + step + 1e-6, (frame, previous, time)
            if frame > 4:
                assert abs(time - previous - step) < 1e-5, (frame, previous, time)
        previous = time
        assert abs(float(values[frame]) - time) < 1e-5, (frame, values[frame], time)
    elif frame > 31:
        assert positions[frame] == "missing" and times[frame] == "missing", (frame, positions[frame])

# The results scene: the kept carrier with the values the plan set, and the next screen the plan's finish gave.
assert h[3:] == [f"results {t['kResultsScene']}", "results carrier SpawnValueCarrier floatValue 2.5 intValue 7",
                 "results next screen FinishFight"], h[3:]

# Run B.
h = harness("b")
assert h[:3] == boot_lines("b", fields["b"]), h[:3]
assert h[3:] == [f"reached {t['WalletScreenName']}"], h[3:]
assert probe("b")[0] == expected_names
assert frames_of("b", "field GameFlow ObjectPool get_enabled")[1] == "true"
assert frames_of("b", "invoke Services/PrefsStore PrefsStore GetInt rank_points")[2] == "11"
assert frames_of("b", "invoke GameFlow FightExitStandIn Leave Wallet")[3] == "done"
print("the harness's lines are the computed ones")
PY
echo "PASS"
