#!/usr/bin/env bash
# The game's fight scene in the fight harness: the harness boot scene, the fight scene as content/ stages it, the
# harness results scene and the wallet's stand-in, played for 600 frames on the fight touch session of
# tests/e2e/data at four screens (480x320@1, 480x320@2, 568x320@2 and 512x384@2). Each run exits 0 with a clean log
# (no error, no exception, no animation event without a receiver); the probe's first line finds every object and
# tag the registry places in the fight scene, with its components as the description lists them; at frame 1 the
# boss's controller holds its pending attack's prefab from the shared file and its spawn point; the
# boss, the player, the spawn zones and the HUD's anchored objects stand where the description puts them: their
# design positions, or for an anchored object its toolkit camera's visible area on that screen (the design screen
# fitted inside and centred, the content scale giving the pixels) with the anchor's offset, and stay there (but the
# player, whom the session's two double taps switch to its class's right lane and back to its left one); the
# screenshot of a later frame shows the boss's, the player's and two HUD placeholders' colours at the pixels the
# same numbers give; every pool of the scene holds the copies its entry makes up front, its prefab's name as the
# shared file staged beside the scene gives it, and a unit, the bomb, a pickup and an effect taken from their pools show
# on their objects and children the sprites their descriptions name in the resources' collection (the shared file's
# own external). The fight's toolkit sprites come from the game's resources (the
# sprite collection and the clip libraries of content/fight_sprites.py, at the path IDs the scene names): the
# player's fighter sprite plays its library's idle clip and shows its first frame, drawn in the atlas picture's
# colour, as the pad's knob and an arrow are, each showing pixel for pixel the picture of the asset platform the
# screen picks (the collection is a stub with a variant per platform, reached through the toolkit settings' index
# and the variant's holder: the base pictures on 480x320@1, their twice-as-large forms with finer outlines on the
# others); the boss's legacy idle clip bobs its eyes as the clip's curve gives at the clip time the probe reads. The
# HUD's boss bar, set by plan to 0, 0.2 and 0.75, takes the width the ratio gives, blinks with its default clip at
# or below 0.2 and hides at 0; the player's bar shows the health over the fighter's full health; SetScore(1234567)
# shows its seven digits on the score's digit sprites and the start shows stage 1; the countdown restarted from 16
# shows 15 and one less a second, its warning from 14; the stage pop-up shows stage 2's sprite while its clip plays;
# in the screenshot the score's and the countdown's digits are their own pictures, and both bars and the meter's
# fill are of their placeholders' colours over their widths and no further. Two runs of one session give the same
# log and screenshot to the byte. A warning in a run's log fails it.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
touches="$9"
source_scene="${10}"
art="${11}"
atlas_art="${12}"
stage="${13}"
source "$(dirname "$0")/fight_harness_lib.sh"
python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' "$scene" \
    "$source_scene" || fail "$scene is not the staged content/scenes/Fight.json"
# The game's fight scene in place of the fixture's, with the game's resources, so the plan can bring the fight's
# resource prefabs into the scene.
stage_game_fight "$scene" "$managers"
# The resource prefabs the plan copies into the fight at frame 2 (their roots' positions read at frame 3) and the
# set pieces' tag read then: a wave template, a set piece and the three control schemes.
prefabs=(kWaveTemplateSquad kSetPieceCrates ControlPrefab0 ControlPrefab1 ControlPrefab2)

# The anchored objects and the placed ones read at frame 1.
anchored=(SpawnZoneA SpawnZoneB ScoreCounter TallyCounter ChargesCounter MultiplierCounter StageCounter PlayerBar
          BossBar PowerMeterFill PowerButtonA PowerButtonB PowerButtonC ModeBadge AttackPad DirectionPad)
placed=(Boss BossMover Player FighterSprite BossArea PadKnob Up DownLeft)
{
    for name in "${anchored[@]}" "${placed[@]}"; do
        echo "at 1 read position $name"
    done
    echo "at 1 read local SpawnZoneA"
    # The left half's swipes also walk the fighter on the floating stick; at speed 0 only the lanes' tweens move it.
    echo "at 1 invoke Player PlayerMover StopMoving"
    echo "at 1 read active Boss"
    echo "at 1 read active Caption"
    echo "at 1 read renderer Boss"
    echo "at 1 read tag BossUnit"
    echo "at 1 read field Boss VerticalFollower get_enabled"
    echo "at 1 read field Boss FightController pendingPrefab"
    echo "at 1 read field Boss FightController pendingSpawnPoint"
    for constant in "${prefabs[@]}"; do
        path="$(sed -n "s/.*TEXT($constant, \"\([^\"]*\)\".*/\1/p" "$names/FightNames.h")"
        echo "at 2 instantiate $path"
        echo "at 3 read position ${path#*/}(Clone)"
    done
    # The direction pad's copy spreads its buttons by the screen's size at its start: once read, it stands aside,
    # off the screen, so its arrows draw over none of the sprites the screenshot is read for.
    path="$(sed -n "s/.*TEXT(ControlPrefab0, \"\([^\"]*\)\".*/\1/p" "$names/FightNames.h")"
    echo "at 4 move ${path#*/}(Clone) -2000 -2000 -20"
    echo "at 3 read tag SetPiece"
    # The HUD after its start: the meter's capacity and fill, the selected power, the stored record, what the mode
    # hides and the power buttons' state children.
    for field in meterCapacity selectedPower storedRecord; do
        echo "at 2 read field TouchControls FightHud $field"
    done
    echo "at 2 read renderer PowerMeterFill"
    # The banner beside the boss and the height markers against the player.
    for name in Boss MessageBanner Player UpperMarker LowerMarker; do
        echo "at 2 read position $name"
    done
    echo "at 2 read active HeightIndicators/UpperMarker"
    echo "at 2 read active HeightIndicators/LowerMarker"
    echo "at 2 read field PowerMeterFill sp2dSlicedSprite panelSize"
    echo "at 40 read field PowerMeterFill sp2dSlicedSprite panelSize"
    echo "at 2 read field ScreenFlash sp2dSlicedSprite panelSize"
    echo "at 2 read active VersusOnly"
    echo "at 2 read active NormalOnly"
    for button in PowerButtonA PowerButtonB PowerButtonC; do
        for state in 0 1 4; do
            echo "at 2 read active $button/State$state"
        done
    done
    # The boss's health bar as the HUD sets it: low (blinking), high (still) and empty (hidden).
    for step in "4 0" "5 0.2" "6 0.75"; do
        echo "at ${step% *} invoke TouchControls FightHud SetBossHealth ${step#* }"
        echo "at ${step% *} read field BossBar sp2dSlicedSprite panelSize"
        echo "at ${step% *} read renderer BossBar"
        echo "at ${step% *} read legacy BossBar"
    done
    # The score's seven digits after the HUD's SetScore, then the flow's own score once its scoring ticks have
    # drawn it again; the stage counter's one digit after the start.
    echo "at 8 invoke TouchControls FightHud SetScore 1234567"
    echo "at 40 read field GameFlow GameFlowManager score"
    for place in 0 1 2 3 4 5 6; do
        for frame in 8 35 36 37 38 39 40; do
            echo "at $frame read sprite ScoreCounterDigit$place"
        done
    done
    echo "at 2 read sprite StageCounterDigit0"
    # The countdown restarted at frame 10 from 16 and ticking (a tick a second, 30 frames of the frame clock, the
    # first at frame 41): read before its first tick and a few frames after the next two, its warning's half-second
    # clip then playing.
    echo "at 10 invoke Countdown FightCountdown Restart 16"
    echo "at 10 invoke Countdown FightCountdown StartTicking"
    for frame in 10 25 45 75; do
        echo "at $frame read sprite CountdownDigit0"
        echo "at $frame read sprite CountdownDigit1"
        echo "at $frame read legacy CountdownWarning"
    done
    # The stage pop-up shown for stage 2 at frame 12, read while its clip plays and once it has ended.
    echo "at 12 invoke TouchControls FightHud ShowStage 2 true true"
    for frame in 12 40; do
        echo "at $frame read sprite StagePopup"
        echo "at $frame read renderer StagePopup"
        echo "at $frame read legacy StagePopup"
    done
    echo "at 12 read sprite StageCounterDigit0"
    echo "at 1 read renderer StagePopup"
    # The player's bar: the health over the fighter's full health.
    echo "at 7 read field Player PlayerFighter maxHealth"
    echo "at 7 invoke TouchControls FightHud SetPlayerHealth 0.5"
    echo "at 7 read field PlayerBar sp2dSlicedSprite panelSize"
    echo "at 7 read renderer PlayerBar"
    # The scene's pools, each named by its prefab in the shared file.
    python3 - "$scene" "$(dirname "$scene")/sharedassets1.json" <<'PY'
import sys
from fight_description import pools
for name, _ in pools(*sys.argv[1:3]):
    print(f"at 1 read pool {name}")
    print(f"at 450 read pool {name}")
PY
    # Pooled prefabs of the shared file taken from their pools after the last position readings (a unit joins the
    # depth order): their sprites name the resources' collection and clip libraries through the shared file's own
    # external.
    python3 - "$scene" "$(dirname "$scene")/sharedassets1.json" <<'PY'
import sys
from fight_description import pools, prefab_sprites
copies = dict(pools(*sys.argv[1:3]))
for name in ("FootMelee", "BombWide", "PickupCoin", "HitEffect"):
    print(f"at 451 invoke GameFlow ObjectPool SpawnByName {name}")
    # Every copy's sprites: which copy the pool gives depends on how many the fight has already taken out.
    for copy in range(copies[name]):
        for path, _, _ in prefab_sprites(sys.argv[2], name):
            print(f"at 452 read sprite {name}(Clone){copy}" + (f"/{path}" if path else ""))
PY
    for frame in 1 40 $(seq 140 300); do
        echo "at $frame read sprite FighterSprite"
    done
    echo "at 1 read sprite PadKnob"
    echo "at 1 read sprite Up"
    # The attack phase opens with the boss's phase clip (a second); the quiet documents give it no group, so after
    # its one wind-up and attack the boss stands until the plan starts its idle loop again.
    echo "at 120 invoke Boss FightController PlayIdleAnimation"
    for frame in 7 20 150 220 300 447; do
        echo "at $frame read legacy Boss"
        echo "at $frame read local BossEyes"
    done
    # Nothing moves the boss or the HUD yet: the screenshot's frame shows them where frame 1 read them, until the
    # restarted countdown runs out (its last tick, some frames after 450, ends the fight); the player only by the
    # session's double taps (frames 60 and 64, 400 and 404), after the screenshot.
    for name in Boss FighterSprite ScoreCounter PowerButtonA; do
        echo "at 450 read position $name"
    done
} >"$work/plan.txt"

# The player frame of the screenshot: the fight scene has been up for some frames.
shot_frame=40
harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "10000", "m_StartPattern": ""}'
runs=("480x320@1 s1" "480x320@2 s2" "568x320@2 s3" "512x384@2 s4" "480x320@2 s2again")
for entry in "${runs[@]}"; do
    screen="${entry% *}"
    run="${entry#* }"
    write_fight_plan "$bundle/home_$run" <"$work/plan.txt"
    quiet_attacks "$bundle/home_$run"
    # A fixed device date: the analytics the game flow makes number their session by the local time.
    play "$bundle/home_$run" "$work/$run.log" 600 "$screen" "$touches" --screenshot-at "$shot_frame:$work/$run.png" \
        --date 2026-03-04T05:06:07Z
    grep -q "SendMessage" <<<"$output" && fail "an animation event found no receiver on $screen"
    # A clean log has no warning either: each is printed (its text is the line before the engine's logging frame)
    # and fails the run.
    warnings="$(grep -B1 "^TavixEngine\.Debug:LogAsWarning\|^TavixEngine\.Debug:LogWarning" <<<"$output" |
        grep -v "^TavixEngine\.Debug:\|^--$" | sort | uniq -c | sed "s|^|warning on $screen: |")"
    [ -z "$warnings" ] || { echo "$warnings" >&2; fail "the run on $screen logged warnings"; }
done
# The engine's unload statistics are timed on the host's clock and the screenshot's line names its own file; every
# other line must be the same, and so must the screenshots.
for run in s2 s2again; do
    grep -v "^Total: .* ms (FindLiveObjects: \|^tavix-player: presented frame $shot_frame written to " "$work/$run.log" \
        >"$work/$run.compared"
done
cmp -s "$work/s2.compared" "$work/s2again.compared" ||
    { diff "$work/s2.compared" "$work/s2again.compared" | head -20; fail "two runs of one session differ"; }
cmp -s "$work/s2.png" "$work/s2again.png" || fail "two runs of one session drew different screenshots"

python3 - "$work" "$names" "$scene" "${anchored[*]}" "${placed[*]}" "$art" "${prefabs[*]}" "$atlas_art" "$stage" <<'PY' || fail "the fight scene's lines are not the computed ones"
import json, os, re, sys
import prefs_lib
from fight_description import Description, Placement, names_line, pools, prefab_sprites
from single_text import f32, round_trip
from png_rows import load
work, names, scene, anchored, placed, art_file, prefabs, atlas_file, stage = sys.argv[1:10]
t = prefs_lib.registry(names)
main = json.load(open(f"{work}/mainData.json"))["objects"]
tags = next(o for o in main if o["class"] == "TagManager")["fields"]["tags"]
d = Description(scene, tags)
def vec(v): return " ".join(round_trip(c) for c in v)

placement = Placement(d)
extents, anchored_local, expected_world = placement.extents, placement.anchored_local, placement.world

def frames_of(run, reading):
    out = {}
    for line in open(f"{work}/{run}.log").read().split("\n"):
        m = re.match(r"FightProbe: frame (\d+) " + re.escape(reading) + ": (.*)$", line)
        if m:
            out[int(m.group(1))] = m.group(2)
    return out

# The game's resources' objects the scene names by path ID in its resources.assets external, as content/ stages them.
resource_objects = {o["pathID"]: o for o in json.load(open(f"{stage}/resources.assets.json"))["objects"]
                    if "pathID" in o}
def resource_object(reference):
    externals = json.load(open(scene))["externals"]
    assert externals[reference["file"] - 1]["path"] == "resources.assets", (reference, externals)
    return resource_objects[reference["pathID"]]

resource_by_id = {o["id"]: o for o in resource_objects.values() if "id" in o}

def variant_of(stub, platform):
    """The collection a stub shows on a platform, found as the toolkit loads it: the platform's key (the first key
    when the platform has none), the settings' index entry of that key, the holder of the entry's resource name and
    the holder's object."""
    fields = stub["fields"]
    keys = fields["platformAssetKeys"]
    at = fields["platformNames"].index(platform) if platform in fields["platformNames"] else 0
    key = keys[at] or keys[0]
    settings = next(o for o in resource_objects.values() if "resourceIndex" in o.get("fields", {}))
    entry = next(e for e in settings["fields"]["resourceIndex"] if e["assetKey"] == key)
    holder = next(o for o in resource_objects.values() if o.get("fields", {}).get("m_Name") == entry["resourceName"]
                  and "heldObject" in o["fields"])
    return resource_by_id[holder["fields"]["heldObject"][1:]]

def collection_form(reference, platform="1x"):
    """A toolkit collection's form in the resources: its own, or that of a stub's variant for the platform."""
    o = resource_object(reference)
    return o["spriteCollection"] if "spriteCollection" in o else variant_of(o, platform)["spriteCollection"]

def platform_of(pixels_w, pixels_h):
    """The asset platform the display profile picks: the first up to 480 x 320 pixels, the second above."""
    return "1x" if pixels_w <= 480 and pixels_h <= 320 else "2x"

def sprite_picture(reference, index, platform):
    """The picture a collection's sprite shows on a platform, and its pixels per unit."""
    form = collection_form(reference, platform)
    sprite = form["sprites"][index]
    return load(os.path.join(stage, sprite["image"])), form.get("scale", 1), sprite

expected_names = names_line(d, names, t)
assert " missing" not in expected_names, [p for p in expected_names.split(" | ") if p.endswith(" missing")]
# The game flow's wake hides the banner's root, so the probe's search finds neither it nor its text.
for constant in ("kMessageBannerObjectName", "kBannerTextName"):
    expected_names = re.sub(r"\| %s (\S+) found \S+" % constant, r"| %s \1 missing" % constant, expected_names)
for run, (pw, ph, scale) in (("s1", (480, 320, 1)), ("s2", (480, 320, 2)), ("s3", (568, 320, 2)),
                             ("s4", (512, 384, 2))):
    lines = [l for l in open(f"{work}/{run}.log").read().split("\n") if l.startswith("FightProbe: ")]
    assert lines[0] == expected_names, f"{run} names line:\n{lines[0]}\nexpected:\n{expected_names}"
    area = extents(pw, ph, scale)
    # The screen class 3 screen (1136 x 640 pixels): the spawn-zone selector's start moves both zones' anchors 35 right.
    class3 = (pw * scale, ph * scale) == (1136, 640)
    placement.shifts = {t["kSpawnZoneAName"]: 35, t["kSpawnZoneBName"]: 35} if class3 else {}
    for name in anchored.split() + placed.split():
        want = vec(expected_world(name, area))
        if name == t["kPadKnobObjectName"]:
            # The attack pad ends every frame with its knob 700 before the pad (at rest it stands 1 before it).
            x, y, z = want.split()
            want = " ".join([x, y, "%g" % (float(z) + 1 - 700)])
        got = frames_of(run, f"position {name}").get(1)
        assert got == want, (run, name, got, want)
    assert frames_of(run, "local SpawnZoneA")[1] == vec(anchored_local(t["kSpawnZoneAName"], area))
    assert frames_of(run, "active Boss")[1] == "self true hierarchy true"
    # A normal fight has no opponent's name: the game flow's wake hides the caption.
    assert frames_of(run, "active Caption")[1] == "self false hierarchy false", run
    assert frames_of(run, "renderer Boss")[1] == "true"
    units = d.tagged(t["kUnitTag"])
    assert frames_of(run, "tag BossUnit")[1] == " ".join([str(len(units))] + ([",".join(units)] if units else []))
    follower = d.component(t["kBossObjectName"], "VerticalFollower")["fields"]
    assert frames_of(run, "field Boss VerticalFollower get_enabled")[1] == ("true" if follower["m_Enabled"] else "false")
    # The pending attack's prefab is the shared file's object the controller names (an engine object reads as its
    # name), its spawn point the scene's.
    controller = d.component(t["kBossObjectName"], "FightController")["fields"]
    shared_objects = {o["pathID"]: o for o in json.load(open(scene.rsplit("/", 1)[0] + "/sharedassets1.json"))["objects"]}
    assert json.load(open(scene))["externals"][controller["pendingPrefab"]["file"] - 1]["path"] == "sharedassets1.assets"
    pending = shared_objects[controller["pendingPrefab"]["pathID"]]["fields"]["m_Name"]
    assert frames_of(run, "field Boss FightController pendingPrefab")[1] == pending, (run, pending)
    point = d.ref(controller["pendingSpawnPoint"])["fields"]["m_Name"]
    assert frames_of(run, "field Boss FightController pendingSpawnPoint")[1] == point, (run, point)
    # The resource prefabs copied into the fight at their roots' own positions; the set piece's breakable pickups
    # found by the set pieces' tag (in the engine's order, so compared as a set).
    for constant in prefabs.split():
        path = t[constant]
        piece = Description(os.path.join(names, "..", "..", "content", "resources", path + ".json"), tags)
        root = piece.records[0]["fields"]["m_Name"]
        lines_of = [l for l in lines if l.startswith(f"FightProbe: frame 2 instantiate {path}: ")]
        assert lines_of == [f"FightProbe: frame 2 instantiate {path}: {root}(Clone)"], (run, path, lines_of)
        assert frames_of(run, f"position {root}(Clone)")[3] == vec(piece.local(root)), (run, path)
        if constant == "kSetPieceCrates":
            crates = [n for n in piece.objects if piece.objects[n]["fields"].get("m_Tag") == 20000 + tags.index(t["kSetPieceTag"])]
    count, found = frames_of(run, "tag SetPiece")[3].split(" ")
    assert (int(count), sorted(found.split(","))) == (len(crates), sorted(crates)), (run, count, found)
    # The HUD's start: in a normal fight the capacity is the items document's value at the stored capacity level;
    # the meter shows the stored charges of it; a stored selected power that names no upgrade selects 3; no stored
    # record reads as the largest int64; the flow's mode 0 hides the versus-only object; every button shows its
    # state 0.
    defaults = json.load(open(os.path.join(names, "..", "..", "content", "config", "default_prefs.json")))
    items = json.load(open(os.path.join(names, "..", "..", "content", "config", "items.json")))
    capacity = f32(items[t["kItemCapacity"]][t["kCfgLevels"]][defaults[t["kItemCapacity"]]][t["kLevelValue"]])
    charges = 2
    assert frames_of(run, "field TouchControls FightHud meterCapacity")[2] == round_trip(capacity), run
    upgrades = [t["kItemUpgradeC"], t["kItemUpgradeD"], t["kItemUpgradeE"]]
    stored = str(defaults[t["kPrefSelectedPower"]])
    power = upgrades.index(stored) if stored in upgrades else 3
    assert frames_of(run, "field TouchControls FightHud selectedPower")[2] == str(power), run
    assert frames_of(run, "field TouchControls FightHud storedRecord")[2] == str(2**63 - 1), run
    assert frames_of(run, "renderer PowerMeterFill")[2] == "true", run
    assert frames_of(run, "field PowerMeterFill sp2dSlicedSprite panelSize")[2] == vec([f32(f32(charges / capacity) * 58), 6]), \
        (run, frames_of(run, "field PowerMeterFill sp2dSlicedSprite panelSize"))
    # The flash covers the screen: the screen's pixels (its points times the content scale) over the content scale.
    pixels_w, pixels_h = pw * scale, ph * scale
    assert frames_of(run, "field ScreenFlash sp2dSlicedSprite panelSize")[2] == vec([f32(pixels_w / scale),
                                                                                     f32(pixels_h / scale)]), \
        (run, frames_of(run, "field ScreenFlash sp2dSlicedSprite panelSize"))
    assert frames_of(run, "active VersusOnly")[2] == "self false hierarchy false", run
    assert frames_of(run, "active NormalOnly")[2] == "self true hierarchy true", run
    for button in ("PowerButtonA", "PowerButtonB", "PowerButtonC"):
        for state in (0, 1, 4):
            want = "true" if state == 0 else "false"
            assert frames_of(run, f"active {button}/State{state}")[2] == f"self {want} hierarchy {want}", (run, button)
    # The boss's bar: the ratio times the full width of 100 by the height of 8; at or below 0.2 the bar's default
    # clip blinks it once (a hidden one too), above it the bar is still; a ratio of 0 hides it.
    for frame, ratio in ((4, 0.0), (5, 0.2), (6, 0.75)):
        shown, blinks = ("true" if ratio > 0 else "false"), ratio <= 0.2
        assert frames_of(run, "field BossBar sp2dSlicedSprite panelSize")[frame] == vec([f32(ratio * 100), 8]), \
            (run, frame, frames_of(run, "field BossBar sp2dSlicedSprite panelSize"))
        assert frames_of(run, "renderer BossBar")[frame] == shown, (run, frame)
        blink = frames_of(run, "legacy BossBar")[frame]
        assert (re.match(r"clip BarBlink time ", blink) is not None) == blinks, (run, frame, blink)
        assert blinks or blink == "clip none", (run, frame, blink)
    # A counter's digits show the number's lowest digits, the ones on the rightmost sprite.
    def digit_of(reading, frame):
        m = re.fullmatch(r"colour 1 1 1 1 sprite digit_(\d) clip \S+", frames_of(run, reading)[frame])
        assert m, (run, reading, frames_of(run, reading))
        return m.group(1)
    flow_score = int(frames_of(run, "field GameFlow GameFlowManager score")[40])
    assert flow_score > 0, (run, flow_score)
    for frame, score in ((8, 1234567), (40, flow_score)):
        shown = "".join(digit_of(f"sprite ScoreCounterDigit{place}", frame) for place in range(7))
        assert shown == str(score).rjust(7, "0"), (run, frame, shown)
    assert digit_of("sprite StageCounterDigit0", 2) == "1", run
    # The stage pop-up: hidden until shown; ShowStage(2) shows stage 2's sprite and the counter's 2 while its clip
    # plays, and hides it once the clip (0.5 s, 15 frames) has ended, the sprite staying.
    assert frames_of(run, "renderer StagePopup")[1] == "false", run
    for frame, playing in ((12, True), (40, False)):
        assert frames_of(run, "sprite StagePopup")[frame] == "colour 1 1 1 1 sprite %s clip none" % t["kStageSpriteTwo"], \
            (run, frame, frames_of(run, "sprite StagePopup"))
        assert frames_of(run, "renderer StagePopup")[frame] == ("true" if playing else "false"), (run, frame)
        assert frames_of(run, "legacy StagePopup")[frame].startswith("clip StagePop time ") == playing, (run, frame)
    assert digit_of("sprite StageCounterDigit0", 12) == "2", run
    # The countdown: Restart(16) shows 15 at once, then one less a second from its first tick a second later; each
    # tick from 14 down plays the warning's clip.
    for frame in (10, 25, 45, 75):
        seconds = (frame - 10) * 0.0333333
        count = 16 - 1 - int(seconds)
        shown = digit_of("sprite CountdownDigit0", frame) + digit_of("sprite CountdownDigit1", frame)
        assert shown == "%02d" % count, (run, frame, shown, count)
        warning = frames_of(run, "legacy CountdownWarning")[frame]
        assert warning.startswith("clip WarningBlink time ") == (count <= 14), (run, frame, warning)
    full = float(frames_of(run, "field Player PlayerFighter maxHealth")[7])
    assert full > 0, (run, full)
    assert frames_of(run, "field PlayerBar sp2dSlicedSprite panelSize")[7] == vec([f32(f32(0.5 / full) * 100), 8]), \
        (run, full, frames_of(run, "field PlayerBar sp2dSlicedSprite panelSize"))
    assert frames_of(run, "renderer PlayerBar")[7] == "true", run
    # The game flow's wake hides the banner until a remark shows it; each marker shows while the player is beyond
    # it (above the upper one, below the lower one).
    def read_vec(reading): return [float(c) for c in frames_of(run, reading)[2].split(" ")]
    assert frames_of(run, "position MessageBanner")[2] == "missing", run
    player_y = read_vec("position Player")[1]
    for marker, shown in (("UpperMarker", lambda y: player_y > y), ("LowerMarker", lambda y: player_y < y)):
        marker_y = expected_world(marker, area)[1]
        assert read_vec(f"position {marker}")[1] == marker_y, (run, marker)
        want = "true" if shown(marker_y) else "false"
        assert frames_of(run, f"active HeightIndicators/{marker}")[2] == f"self {want} hierarchy {want}", (run, marker)
    # Every pool made its copies up front and none is out yet, but the audio pool's copy that plays the game flow's
    # start sound.
    for name, copies in pools(scene, scene.rsplit("/", 1)[0] + "/sharedassets1.json"):
        out = 1 if name == t["AudioPoolName"] else 0
        assert frames_of(run, f"pool {name}")[1] == f"held {copies - out} spawned {out}", \
            (run, name, frames_of(run, f"pool {name}"))
    # The probe counts the fight scene's frames: the boot's few come before them.
    for name in ("ScoreCounter", "PowerButtonA"):
        assert frames_of(run, f"position {name}")[450] == frames_of(run, f"position {name}")[1], (run, name)
    # The boss stays where it was, but for its depth: the sorter puts each pickup out and each trap the attack
    # phase's periodic spawner laid (on the ground, keyed below the boss) one step in front of it.
    def pickups_out(frame):
        return sum(int(frames_of(run, f"pool {name}")[frame].split()[3])
                   for name, _ in pools(scene, scene.rsplit("/", 1)[0] + "/sharedassets1.json")
                   if name.startswith("Pickup") or name == "GroundTrap")
    boss_first = [float(c) for c in frames_of(run, "position Boss")[1].split()]
    boss_last = [float(c) for c in frames_of(run, "position Boss")[450].split()]
    assert boss_last == [boss_first[0], boss_first[1], boss_first[2] + pickups_out(450) - pickups_out(1)], \
        (run, boss_first, boss_last, pickups_out(450))
    # The first double tap switches the fighter from the scene's x (left of the middle at 240) to the right lane of
    # the screen's class, the second one from there (right of the middle) to the left lane: class 1 on 480 x 320
    # pixels, 2 up to 960 x 640, 4 up to 1024 x 768, 3 on 1136 x 640.
    screen_class = {(480, 320): 1, (960, 640): 2, (1024, 768): 4, (1136, 640): 3}[(pw * scale, ph * scale)]
    right_lane, left_lane = {4: (290, 60), 3: (380, 95)}.get(screen_class, (270, 80))
    fighter_at = frames_of(run, "position FighterSprite")
    first, last = fighter_at[1].split(), fighter_at[450].split()
    # Its depth moves one step forward for each pickup out keyed below it (their keys are not read here: at most
    # every pickup out, at least none).
    assert float(first[0]) < 240 < right_lane and last[:2] == ["%g" % left_lane, first[1]], (run, first, last)
    assert float(first[2]) <= float(last[2]) <= float(first[2]) + pickups_out(450) - pickups_out(1), (run, first, last)
    # The fighter sprite plays its library's idle clip from the start, on the picture its sprite index names.
    fighter = d.component(t["kFighterSpriteObjectName"], "sp2dAnimatedSprite")["fields"]
    library = resource_object(fighter["legacyLibrary"])
    idle = library["spriteAnimation"]["clips"][fighter["legacyClipIndex"]]
    assert idle["name"] == t["IdleClip"], idle["name"]
    atlas_sprites = collection_form(fighter["sourceCollection"])["sprites"]
    assert atlas_sprites[fighter["spriteIndex"]]["name"] == idle["frames"][0]["sprite"]
    # The session's first pad gesture (frame 140) attacks: from then on the sprite plays an attack clip, or the idle
    # clip the mover starts again once one has played out.
    attack_clips = {t["AttackClip0"], t["AttackClip1"], t["AttackClip2"]}
    sprite_lines = sorted(frames_of(run, "sprite FighterSprite").items())
    first_attack = next(f for f, line in sprite_lines if line.split()[-1] in attack_clips)
    assert 140 <= first_attack <= 142, (run, first_attack)
    for frame, line in sprite_lines:
        if frame < first_attack:
            assert line == "colour 1 1 1 1 sprite %s clip %s" % (idle["frames"][0]["sprite"], idle["name"]), \
                (run, frame, line)
        else:
            assert re.fullmatch(r"colour 1 1 1 1 sprite \S+ clip \S+", line), (run, frame, line)
            assert line.split()[-1] in attack_clips | {idle["name"]}, (run, frame, line)
    # The spawned prefabs' sprites show the sprites their indices name in the collection of the shared file's second
    # external, resources.assets, the fight's collection there; none plays a clip until its behaviour starts one.
    RESOURCES_FILE_OF_SCENE = 1 + [e["path"] for e in json.load(open(scene))["externals"]].index("resources.assets")
    shared_path = scene.rsplit("/", 1)[0] + "/sharedassets1.json"
    shared_externals = json.load(open(shared_path))["externals"]
    copies = dict(pools(scene, shared_path))
    for name in ("FootMelee", "BombWide", "PickupCoin", "HitEffect"):
        found = prefab_sprites(shared_path, name)
        assert found, name
        for path, fields, animated in found:
            reference = fields["sourceCollection"]
            assert shared_externals[reference["file"] - 1]["path"] == "resources.assets", reference
            assert reference["pathID"] == d.component(t["kFighterSpriteObjectName"], "sp2dAnimatedSprite")["fields"]["sourceCollection"]["pathID"]
            form = collection_form({"file": RESOURCES_FILE_OF_SCENE, "pathID": reference["pathID"]})
            want = "colour 1 1 1 1 sprite %s clip none" % form["sprites"][fields["spriteIndex"]]["name"]
            spawned = frames_of(run, f"invoke GameFlow ObjectPool SpawnByName {name}")[451]
            reading = f"sprite {spawned}" + (f"/{path}" if path else "")
            assert frames_of(run, reading).get(452) == want, (run, reading, frames_of(run, reading), want)
    # The pad's knob and the direction pad's arrows are still sprites of the same collection.
    for name in ("PadKnob", "Up"):
        still = d.component(name, "sp2dSprite")["fields"]
        sprite = collection_form(still["sourceCollection"])["sprites"][still["spriteIndex"]]["name"]
        assert frames_of(run, f"sprite {name}")[1] == "colour 1 1 1 1 sprite %s clip none" % sprite, (run, name)
    # The boss's idle clip loops over its keys' span; its curve moves the eyes' local position between its keys by
    # the Hermite form of flat slopes.
    clip = next(o for o in d.records if o["class"] == "AnimationClip" and o["fields"]["m_Name"] == t["kAnimIdle"]
                and o["id"].startswith("boss"))["fields"]
    curve = next(c for c in clip["m_PositionCurves"] if c["path"] == t["kExcludedTintName"])["curve"]["m_Curve"]
    length = curve[-1]["time"]
    times = frames_of(run, "legacy Boss")
    assert len(times) == 6, times
    for frame in (7, 20):
        assert re.match(r"clip %s time " % t["kAnimPhaseStart"], times.pop(frame)), (run, frame)
    for frame, line in times.items():
        m = re.match(r"clip (\S+) time (\S+)$", line)
        assert m and m.group(1) == t["kAnimIdle"], (run, frame, line)
        at = float(m.group(2)) % length
        k = next(i for i in range(len(curve) - 1) if curve[i]["time"] <= at <= curve[i + 1]["time"])
        a, b = curve[k], curve[k + 1]
        s = (at - a["time"]) / (b["time"] - a["time"])
        h = 3 * s * s - 2 * s * s * s
        want = [a["value"][c] + (b["value"][c] - a["value"][c]) * h for c in "xyz"]
        got = [float(v) for v in frames_of(run, "local BossEyes")[frame].split()]
        assert all(abs(got[i] - want[i]) < 1e-3 for i in range(3)), (run, frame, at, got, want)
    # The readings fall at several places of the loop, both halves among them.
    halves = {float(line.split()[3]) % length < length / 2 for line in times.values()}
    assert halves == {True, False}, (run, times)
    # The screenshot: each placeholder's colour inside its sprite, where the camera puts the sprite's centre (the
    # area's left and top edges at pixel 0, the content scale's pixels a design unit), the image's inner corners
    # checked 2 pixels inside the sprite's outline.
    width_px, height_px, rows = load(f"{work}/{run}.png")
    x0, y0 = area[0], area[1]
    scale_px = width_px / area[2]
    for name, source, image, colour, outline in (("Boss", art_file, "fight_boss", "8b2f3a", 3),
                                                 ("FighterSprite", atlas_file, "player_idle", "2f6f8b", 2),
                                                 ("ScoreCounter", art_file, "fight_hud", "3f9a4c", 1),
                                                 ("PowerButtonA", art_file, "fight_button", "3a72c8", 2),
                                                 ("Up", atlas_file, "dpad_arrow", "606070", 1)):
        art = next(i for i in json.load(open(source))["images"] if i["name"] == image)
        assert art["background"] == "#" + colour, art
        centre = expected_world(name, area)
        for fx, fy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            # A point of the image's background inside the outline, off any label in its middle.
            wx = centre[0] + fx * (art["width"] / 2 - outline - 2)
            wy = centre[1] + fy * (art["height"] / 2 - outline - 2)
            px, py = int((wx - x0) * scale_px), int((y0 - wy) * scale_px)
            px -= fx * 2
            py += fy * 2
            pixel = rows[py][px * 4:px * 4 + 3]
            want = bytes.fromhex(colour)
            assert all(abs(pixel[i] - want[i]) <= 2 for i in range(3)), (run, name, fx, fy, px, py, list(pixel), list(want))
    # The countdown still shows 15 in the screenshot: the probe counts its frames from the fight scene's first, after
    # the boot scene's, so the player's frame 40 is at most the probe's 39, before the first tick (30 frames of the
    # frame clock after frame 10's restart fall 0.000001 s short of a second, so it comes at the probe's 41).
    # The score's digits as the flow's scoring drew them by then, each digit's own picture (its colour 2 units inside
    # the corners of its outline) where the description puts the digit's sprite. The screenshot's frame is one of
    # the probe's last few before 40, so the shown score is the one the probe read at one of them.
    atlas_images = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
    def digits_drawn(shown):
        misses = []
        for name, digit in [(f"ScoreCounterDigit{place}", digit) for place, digit in enumerate(shown)] + \
                           [("CountdownDigit0", "1"), ("CountdownDigit1", "5")]:
            art = atlas_images["digit_" + digit]
            centre = expected_world(name, area)
            want = bytes.fromhex(art["background"][1:])
            for fx, fy in ((-1, -1), (1, 1)):
                wx, wy = centre[0] + fx * (art["width"] / 2 - 3), centre[1] + fy * (art["height"] / 2 - 3)
                px, py = int((wx - x0) * scale_px) - fx, int((y0 - wy) * scale_px) + fy
                pixel = rows[py][px * 4:px * 4 + 3]
                if not all(abs(pixel[i] - want[i]) <= 2 for i in range(3)):
                    misses.append((name, digit, px, py, list(pixel), list(want)))
        return misses
    candidates = {"".join(digit_of(f"sprite ScoreCounterDigit{place}", frame) for place in range(7))
                  for frame in range(35, 41)}
    assert len(candidates) <= 2, (run, candidates)
    tried = {shown: digits_drawn(shown) for shown in sorted(candidates)}
    assert any(not misses for misses in tried.values()), (run, tried)
    # The two bars as the plan left them and the meter's fill as the start set it: each a panel of its width and
    # height from its point up and right (the sliced sprite's lower-left anchor; the boss's bar up and left from its
    # lower-right one), its middle the placeholder's background; 3 units past its end none of it.
    meter_w = f32(f32(charges / capacity) * 58)
    assert frames_of(run, "field PowerMeterFill sp2dSlicedSprite panelSize")[40] == vec([meter_w, 6]), run
    for name, image, panel_w, panel_h, grows in (("PlayerBar", "fight_hud", f32(f32(0.5 / full) * 100), 8, 1),
                                                 ("PowerMeterFill", "fight_spot", meter_w, 6, 1),
                                                 ("BossBar", "fight_hud", f32(0.75 * 100), 8, -1)):
        art = next(i for i in json.load(open(art_file))["images"] if i["name"] == image)
        ox, oy = expected_world(name, area)[:2]
        want = bytes.fromhex(art["background"][1:])
        for reach, inside in ((panel_w / 2, True), (panel_w - 3, True), (panel_w + 3, False)):
            wx = ox + grows * reach
            px, py = int((wx - x0) * scale_px), int((y0 - (oy + panel_h / 2)) * scale_px)
            pixel = rows[py][px * 4:px * 4 + 3]
            same = all(abs(pixel[i] - want[i]) <= 2 for i in range(3))
            assert same == inside, (run, name, wx, px, py, list(pixel), list(want))
    # A round picture: its disc's colour at its centre (the knob stands in front of the pad's base).
    for name, image in (("PadKnob", "pad_knob"),):
        art = next(i for i in json.load(open(atlas_file))["images"] if i["name"] == image)
        disc = art["shapes"][0]
        assert disc["kind"] == "circle", disc
        centre = expected_world(name, area)
        px, py = int((centre[0] - x0) * scale_px), int((y0 - centre[1]) * scale_px)
        pixel = rows[py][px * 4:px * 4 + 3]
        want = bytes.fromhex(disc["colour"][1:7])
        assert all(abs(pixel[i] - want[i]) <= 2 for i in range(3)), (run, name, px, py, list(pixel), list(want))
    # The resources' sprites show the picture of the platform the screen picks, pixel for pixel: every screen pixel
    # inside the sprite's quad whose centre falls on a texel of its picture amid texels of one opaque colour shows
    # that colour. The quad stands at the sprite's position, its anchor the picture's centre (whole pixels, the
    # centre truncated), a texel 1 / scale units. On the high platform, some such pixels show another colour in the
    # base picture at the same place (a rectangle's outline is twice as wide on screen there), so the base art drawn
    # larger fails.
    platform = platform_of(pw * scale, ph * scale)
    told_apart = 0
    for name in ("FighterSprite", "Up", "PadKnob"):
        record = d.component(name, "sp2dAnimatedSprite") or d.component(name, "sp2dSprite")
        fields = record["fields"]
        (iw, ih, picture), k, sprite = sprite_picture(fields["sourceCollection"], fields["spriteIndex"], platform)
        (bw, bh, base), _, _ = sprite_picture(fields["sourceCollection"], fields["spriteIndex"], "1x")
        assert (iw, ih) == (bw * k, bh * k), (name, iw, ih, bw, bh, k)
        centre = expected_world(name, area)
        left, top = f32(centre[0] - (iw // 2) / k), f32(centre[1] + (ih // 2) / k)
        def texel(rows, x, y): return tuple(rows[y][x * 4:x * 4 + 4])
        checked = 0
        for py in range(int((y0 - top) * scale_px), int((y0 - top + ih / k) * scale_px) + 1):
            for px in range(int((left - x0) * scale_px), int((left - x0 + iw / k) * scale_px) + 1):
                tx = int(((x0 + (px + 0.5) / scale_px) - left) * k)
                ty = int((top - (y0 - (py + 0.5) / scale_px)) * k)
                if not (1 <= tx < iw - 1 and 1 <= ty < ih - 1):
                    continue
                colour = texel(picture, tx, ty)
                if colour[3] != 255 or any(texel(picture, tx + i, ty + j) != colour
                                           for i in (-1, 0, 1) for j in (-1, 0, 1)):
                    continue
                shown = rows[py][px * 4:px * 4 + 3]
                assert all(abs(shown[i] - colour[i]) <= 2 for i in range(3)), \
                    (run, name, platform, px, py, tx, ty, list(shown), colour)
                checked += 1
                if any(abs(a - b) > 16 for a, b in zip(texel(base, tx // k, ty // k)[:3], colour[:3])):
                    told_apart += 1
        assert checked > 0.3 * (iw / k) * (ih / k) * scale_px * scale_px / 4, (run, name, checked)
    # The round picture's one-pixel ring is no wider on either platform; the rectangles' outlines tell them apart.
    assert (told_apart > 0) == (platform != "1x"), (run, platform, told_apart)
print("the fight scene's lines are the computed ones")
PY
echo "PASS"
