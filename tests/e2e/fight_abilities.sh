#!/usr/bin/env bash
# The special abilities in the game's fight scene, through the fight harness on virtual time: a 0.8 s hold on the
# right half fires the HUD's selected power (the right zone's charge passes 0.7 s), paid from the owned units.
#
# Run T (the timed power, two units owned): the start clip on the ability's start sprite with the fighter's sprite
# hidden, the bar shown full; the start clip's end plays the hold clip and begins the effect (the effect sprite
# shown, the fighter still hidden); the time left runs down by the frame clock from the activation, the bar's fill
# scaled to the time left over the full time, and the ability ends on the first frame the time is at or below 0
# (the start sprite and the bar hidden, the fighter shown); one unit is paid in the stored preferences. Run S (the
# shot, one shot): one projectile 0.2 s after the effect begins, and the ability ends after its effect. Run N (no unit
# owned): nothing fires. Two runs of T give the same log.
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

frames=90
abilities="GameFlow AbilityManager"
plan() {
    echo "at 2 set TouchControls FightHud selectedPower $1"
    for reading in "field $abilities active.kindId" "field $abilities active.amount" "field $abilities active.running" \
        "renderer AbilityStart" "sprite AbilityStart" "renderer AbilityEffect" "renderer Player/FighterSprite" \
        "renderer AbilityBarFill" "scale AbilityBarFill" "field Player PlayerFighter barMax" "named ShotProjectile(Clone)"; do
        echo "every $reading"
    done
}
plan 1 >"$work/plan_t.txt"
plan 0 >"$work/plan_s.txt"
# Key-window points from the top left: a hold in the top right, away from the pad.
cat >"$work/touches.txt" <<'TOUCHES'
f20     began   1   460  40
f44     ended   1   460  40
TOUCHES

for run in t tagain s n; do
    owned=2
    [ "$run" = n ] && owned=0
    harness_bundle "$run" '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": '"$owned"', "m_CommonBalance": 40,
                            "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
    plan_file="$work/plan_${run:0:1}.txt"
    [ "$run" = n ] && plan_file="$work/plan_t.txt"
    write_fight_plan "$bundle/home_$run" <"$plan_file"
    play "$bundle/home_$run" "$work/$run.log" "$frames"
    no_exceptions "$run"
    cp "$(app_home "$bundle/home_$run")/Library/Preferences/tavix-player.plist" "$work/$run.plist"
done

for run in t tagain; do
    grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " \
        "$work/$run.log" >"$work/$run.compared"
done
cmp -s "$work/t.compared" "$work/tagain.compared" ||
    { diff "$work/t.compared" "$work/tagain.compared" | head -20; fail "two runs of one session differ"; }

python3 - "$work" "$names" "$config" <<'PY' || fail "the abilities' readings are not the computed ones"
import json, plistlib, re, sys
import prefs_lib, probe_frames
from single_text import f32
work, names, config = sys.argv[1:4]
t = prefs_lib.registry(names)
FRAME = f32(0.0333333)
items = json.load(open(f"{config}/items.json"))
defaults = json.load(open(f"{config}/default_prefs.json"))
failures = []

def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r}, expected {expected!r}")

def readings(run, reading):
    lines = [l.rstrip("\n") for l in open(f"{work}/{run}.log") if l.startswith("FightProbe: frame ")]
    return probe_frames.frames_of(lines, reading)

def clip(reading):
    m = re.search(r" clip (\S+)", reading)
    return m.group(1) if m else None

def level_value(item):
    """The item's value at the stored level: the default preferences' level of its levels."""
    return float(items[item]["levels"][int(defaults.get(item, 0))]["value"])

def start_frames(start_clip):
    """Frames a clip played once lasts on the frame clock: its position (fps x each frame's time) reaching its
    frame count."""
    clip_fps, clip_frames = 10.0, 2  # content/fight_sprites.py's ability start clips
    position, count = f32(0), 0
    while int(position) < clip_frames:
        position = f32(position + f32(f32(clip_fps) * FRAME))
        count += 1
    return count

abilities = "field GameFlow AbilityManager"
for run, kind, item in (("t", 1, t["kItemUpgradeD"]), ("s", 0, t["kItemUpgradeC"])):
    kinds = readings(run, f"{abilities} active.kindId")
    fired = sorted(f for f, v in kinds.items() if v == str(kind))
    if not fired:
        failures.append(f"run {run}: the power never fired")
        continue
    first, last = fired[0], fired[-1]
    expect(f"run {run}: active on consecutive frames", fired, list(range(first, last + 1)))
    # The right zone's hold: its finger down at 20, the charge after 0.3 s, the fire past 0.7 s more.
    expect(f"run {run}: fired during the hold", 20 < first < 44, True)
    full = level_value(item)
    expect(f"run {run}: the bar's full value is the item's", float(readings(run, "field Player PlayerFighter barMax")[first]),
           full)
    start = readings(run, "sprite AbilityStart")
    names_of_kind = {0: "Shot", 1: "Timed"}[kind]
    expect(f"run {run}: the start clip at the fire", clip(start[first]), t[f"{names_of_kind}AbilityStartClip"])
    expect(f"run {run}: the start sprite shown", readings(run, "renderer AbilityStart")[first], "true")
    expect(f"run {run}: the fighter hidden at the fire", readings(run, "renderer Player/FighterSprite")[first], "false")
    expect(f"run {run}: the bar shown", readings(run, "renderer AbilityBarFill")[first], "true")
    # The start clip ends a clip's length on (one frame later when the sprite had run before the fire in its frame).
    length = start_frames(t[f"{names_of_kind}AbilityStartClip"])
    held = [f for f in range(first, last + 1) if clip(start[f]) == t[f"{names_of_kind}AbilityHoldClip"]]
    expect(f"run {run}: the hold clip from the start's end", bool(held) and held[0] - first in (length - 1, length),
           True)
    if held:
        expect(f"run {run}: the effect begun with the hold", readings(run, "renderer AbilityEffect")[held[0]], "true")
        expect(f"run {run}: running from the hold", readings(run, f"{abilities} active.running")[held[0]], "true")
    after = last + 1
    # A reading through the empty reference names where it stopped.
    expect(f"run {run}: ended", kinds.get(after), "null at active")
    expect(f"run {run}: the start sprite hidden at the end", readings(run, "renderer AbilityStart")[after], "false")
    expect(f"run {run}: the bar hidden at the end", readings(run, "renderer AbilityBarFill")[after], "false")
    expect(f"run {run}: the fighter shown at the end", readings(run, "renderer Player/FighterSprite")[after], "true")
    stored = plistlib.load(open(f"{work}/{run}.plist", "rb"))["prefs.Config"]
    owned = re.search('"%s":"?(-?\\d+)' % re.escape(t["kPrefPowerCharges"]), stored)
    expect(f"run {run}: one unit paid", owned.group(1) if owned else stored, "1")
    amounts = readings(run, f"{abilities} active.amount")
    scales = readings(run, "scale AbilityBarFill")
    if kind == 1:
        # The time left runs down by the frame's time from the fire on; the ability's end is the first frame it is
        # at or below 0.
        left = f32(float(amounts[first]))
        expect("run t: the time at the fire", left in (f32(full), f32(f32(full) - FRAME)), True)
        frame = first
        while left > 0:
            expect(f"run t: the time left at frame {frame}", f32(float(amounts[frame])), left)
            expect(f"run t: the bar at frame {frame}", f32(float(scales[frame].split()[0])), f32(left / f32(full)))
            frame += 1
            left = f32(left - FRAME)
        expect("run t: the last active frame", last, frame - 1)
    else:
        # One shot: its projectile 0.2 s after the effect begins; the effect's end leaves 0, which ends it.
        shots = readings(run, "named ShotProjectile(Clone)")
        seen = [f for f in sorted(shots) if shots[f] != "0"]
        expect("run s: a projectile", bool(seen), True)
        if seen and held:
            delay = 0
            waited = f32(0)
            while waited < f32(0.2):
                waited = f32(waited + FRAME)
                delay += 1
            expect("run s: the projectile's frame", seen[0] - held[0] in (delay - 1, delay, delay + 1), True)
        expect("run s: the shot's amount at the end", float(amounts[last]) <= 0.0, True)

# Run N: nothing owned, nothing fires, nothing paid.
expect("run n: never active", set(readings("n", f"{abilities} active.kindId").values()), {"null at active"})
stored = plistlib.load(open(f"{work}/n.plist", "rb"))["prefs.Config"]
owned = re.search('"%s":"?(-?\\d+)' % re.escape(t["kPrefPowerCharges"]), stored)
expect("run n: nothing paid", owned.group(1) if owned else stored, "0")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "PASS"
