#!/usr/bin/env bash
# The fight HUD's timed pieces in the game's fight scene, through the fight harness at 480x320@2 in one run with
# screenshots at many frames: the countdown restarted from 16 at frame 10 and ticking shows, read every frame and in
# the screenshots around two of its ticks (its warning playing from 14 down), the count the invoke timing gives frame
# by frame: a tick a second of the frame clock, the first one second after the restart; each height marker shows,
# read and drawn, exactly while the player (moved by the plan) is beyond its height; the boss's banner, shown by the
# game flow's ShowBanner after the plan moves the boss, stands at the boss's place and offset with its text drawn on
# its strip, a second showing two seconds on changes the text, and the banner is gone four seconds of the frame
# clock after the first; a copy of the clock marker the boss's controller names writes 65 s and 605 s as padded
# minutes and seconds, read and drawn. Each screenshot's probe frame is the last one the probe logged before the
# player wrote it, the same step from the player's frame for every screenshot.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
resources="$5"
names="$6"
scene="$7"
managers="$8"
art="$9"
atlas_art="${10}"
source "$(dirname "$0")/fight_harness_lib.sh"
stage_game_fight "$scene" "$managers"

# Probe frames: the restart, the moves of the player (above the upper marker, below the lower one, back between
# them), the boss's move and the banner's showing.
restart=10
up=150
down=200
back=250
boss_moved=300
banner_shown=302
clock_made=340
{
    # The attack phase's remarks would show the same banner every ten seconds.
    echo "at $restart invoke Boss FightController DisableRemarks"
    echo "at $restart invoke Countdown FightCountdown Restart 16"
    echo "at $restart invoke Countdown FightCountdown StartTicking"
    echo "every sprite CountdownDigit0"
    echo "every sprite CountdownDigit1"
    echo "every legacy CountdownWarning"
    # Past the arena's top and bottom: the mover brings the fighter back to the edge, beyond each marker still; to
    # the right, so the fighter does not cover the clock's place.
    echo "at $up move Player 300 284 0"
    echo "at $down move Player 300 36 0"
    echo "at $back move Player 120 112 0"
    echo "every position Player"
    echo "every active HeightIndicators/UpperMarker"
    echo "every active HeightIndicators/LowerMarker"
    echo "at $boss_moved move BossMover 200 40 0"
    echo "at $banner_shown invoke GameFlow GameFlowManager ShowBanner Hurry"
    echo "at $((banner_shown + 60)) invoke GameFlow GameFlowManager ShowBanner Again"
    echo "every position Boss"
    echo "every position MessageBanner"
    echo "every text BannerText"
    # The timed phases' clock: a copy of the marker prefab the boss's controller names, as its phases make one, set
    # to 65 s and then to 605 s.
    echo "at $clock_made copy Boss FightController markerPrefab 100 200 -20"
    echo "at $((clock_made + 2)) invoke ClockMarker(Clone) FightClockLabel SetTime 65"
    echo "at $((clock_made + 40)) invoke ClockMarker(Clone) FightClockLabel SetTime 605"
    echo "every text ClockMarker(Clone)/ClockText"
    echo "every position ClockMarker(Clone)/ClockText"
} >"$work/plan.txt"
: >"$work/touches.txt"

# Player frames: around the first tick and the third, while each marker shows, with neither, with the banner shown
# (after its second showing too) and after it is gone.
shots=(38 39 40 41 42 43 44 45 46 98 99 100 101 102 103 104 180 230 280 330 365 380 410 440)
shot_args=()
for frame in "${shots[@]}"; do
    shot_args+=(--screenshot-at "$frame:$work/shot$frame.png")
done
harness_bundle a '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                   "m_PremiumBalance": 5, "m_Boosts": "10000", "m_StartPattern": ""}'
write_fight_plan "$bundle/home" <"$work/plan.txt"
quiet_attacks "$bundle/home"
play "$bundle/home" "$work/run.log" 445 480x320@2 "$work/touches.txt" "${shot_args[@]}" --date 2026-03-04T05:06:07Z
grep -q "SendMessage" <<<"$output" && fail "an animation event found no receiver"

python3 - "$work" "$names" "$scene" "$art" "$atlas_art" "${shots[*]}" "$restart" "$banner_shown" "$clock_made" <<'PY' || fail "the HUD's timed pieces are not the computed ones"
import json, re, sys
import prefs_lib
from fight_description import Description, Placement
from single_text import f32, round_trip
from png_rows import load
work, names, scene, art_file, atlas_file, shots = sys.argv[1:7]
restart, banner_shown, clock_made = int(sys.argv[7]), int(sys.argv[8]), int(sys.argv[9])
t = prefs_lib.registry(names)
main = json.load(open(f"{work}/mainData.json"))["objects"]
d = Description(scene, next(o for o in main if o["class"] == "TagManager")["fields"]["tags"])
placement = Placement(d)
area = placement.extents(480, 320, 2)
x0, y0 = area[0], area[1]
FRAME = 0.0333333
log = open(f"{work}/run.log").read().split("\n")

def frames_of(reading):
    out = {}
    for line in log:
        m = re.match(r"FightProbe: frame (\d+) " + re.escape(reading) + ": (.*)$", line)
        if m:
            out[int(m.group(1))] = m.group(2)
    return out

# Each screenshot's probe frame: the last one logged before the player's line for it; one step for all.
shot_probe, last = {}, None
for line in log:
    m = re.match(r"FightProbe: frame (\d+) ", line)
    if m:
        last = int(m.group(1))
    m = re.match(r'tavix-player: presented frame (\d+) written to "(.*)"$', line)
    if m:
        shot_probe[int(m.group(1))] = last
assert sorted(shot_probe) == sorted(map(int, shots.split())), shot_probe
steps = {player - probe for player, probe in shot_probe.items()}
assert len(steps) == 1 and min(steps) >= 0, shot_probe

# The countdown: Restart(16) shows 15 at once; the n-th tick comes at the first frame n seconds of the frame clock
# after the restart's; from 14 down each tick plays the warning's clip (half a second).
def count_at(frame):
    return 16 - 1 - int((frame - restart) * FRAME)
def digit(reading, frame):
    m = re.fullmatch(r"colour 1 1 1 1 sprite digit_(\d) clip \S+", frames_of(reading)[frame])
    assert m, (reading, frame, frames_of(reading).get(frame))
    return m.group(1)
for frame in range(restart, 441):
    shown = digit("sprite CountdownDigit0", frame) + digit("sprite CountdownDigit1", frame)
    assert shown == "%02d" % count_at(frame), (frame, shown, count_at(frame))
first_tick = next(f for f in range(restart, 441) if count_at(f) == 14)
for frame in range(restart, first_tick):
    assert frames_of("legacy CountdownWarning")[frame] == "clip none", frame
for tick in range(first_tick, 441, 30):
    assert count_at(tick) < count_at(tick - 1), tick
    for frame in range(tick, tick + 14):
        assert frames_of("legacy CountdownWarning")[frame].startswith("clip WarningBlink time "), frame
# The screenshots straddle the first tick and the third: both counts of each are drawn.
probes = set(shot_probe.values())
for tick in (first_tick, first_tick + 60):
    assert tick in probes and tick - 1 in probes, (tick, sorted(probes))

rows_of = {}
def pixel(player_frame, wx, wy):
    if player_frame not in rows_of:
        rows_of[player_frame] = load(f"{work}/shot{player_frame}.png")
    width_px, _, rows = rows_of[player_frame]
    scale_px = width_px / area[2]
    px, py = int((wx - x0) * scale_px), int((y0 - wy) * scale_px)
    return rows[py][px * 4:px * 4 + 3]
def near(got, colour):
    want = bytes.fromhex(colour.lstrip("#")[:6])
    return all(abs(got[i] - want[i]) <= 2 for i in range(3))

atlas_images = {i["name"]: i for i in json.load(open(atlas_file))["images"]}
art_images = {i["name"]: i for i in json.load(open(art_file))["images"]}
for player_frame, probe in shot_probe.items():
    # Each countdown digit's own picture, its colour 3 units inside its corners.
    for name, shown in zip(("CountdownDigit0", "CountdownDigit1"), "%02d" % count_at(probe)):
        picture = atlas_images["digit_" + shown]
        cx, cy = placement.world(name, area)[:2]
        for fx, fy in ((-1, -1), (1, 1)):
            wx, wy = cx + fx * (picture["width"] / 2 - 3), cy + fy * (picture["height"] / 2 - 3)
            assert near(pixel(player_frame, wx, wy), picture["background"]), (player_frame, probe, name, shown)

# The markers: each shows exactly while the player is beyond it (read where the player stood the frame before as
# well, so the frame of a move, whichever ran first, is left out), and its spot is drawn then only.
spot = art_images["fight_spot"]["background"]
player_y = {f: float(v.split()[1]) for f, v in frames_of("position Player").items()}
markers = (("UpperMarker", lambda marker_y, y: y > marker_y), ("LowerMarker", lambda marker_y, y: y < marker_y))
seen = set()
for name, beyond in markers:
    marker_x, marker_y = placement.world(name, area)[:2]
    active = frames_of(f"active HeightIndicators/{name}")
    for frame in range(2, 441):
        if player_y[frame] != player_y[frame - 1]:
            continue
        want = "true" if beyond(marker_y, player_y[frame]) else "false"
        assert active[frame] == f"self {want} hierarchy {want}", (name, frame, player_y[frame], active[frame])
        if want == "true":
            seen.add(name)
    for player_frame, probe in shot_probe.items():
        shown = beyond(marker_y, player_y[probe])
        assert near(pixel(player_frame, marker_x, marker_y), spot) == shown, (name, player_frame, probe)
assert seen == {"UpperMarker", "LowerMarker"}, seen
assert {beyond(placement.world(n, area)[1], player_y[p]) for p in shot_probe.values() for n, beyond in markers} == \
    {True, False}

# The banner: hidden by the game flow's wake until ShowBanner, then (boss x + 100, boss y + 200) at its own depth with
# the text (from the frame after the showing, when its own frames begin), until four seconds of the frame clock after the showing (the hide's invoke comes at the first frame that
# far on).
banner = frames_of("position MessageBanner")
boss = frames_of("position Boss")
own_z = placement.world(t["kMessageBannerObjectName"], area)[2]
hide = next(f for f in range(banner_shown, 441) if (f - banner_shown) * FRAME >= 4.0)
for frame in range(1, 441):
    if frame < banner_shown or frame >= hide:
        assert banner[frame] == "missing", (frame, banner[frame])
        continue
    bx, by, _ = (float(c) for c in boss[frame].split())
    # It follows from its first frame's Update on, the one after the showing's.
    own = placement.world(t["kMessageBannerObjectName"], area)
    at = own if frame == banner_shown else (f32(bx + 100), f32(by + 200), own_z)
    want = " ".join(round_trip(c) for c in at)
    assert banner[frame] == want, (frame, banner[frame], want)
    # A second showing two seconds on changes the text; the first showing's timer still hides it.
    word = "Hurry" if frame < banner_shown + 60 else "Again"
    assert frames_of(f"text {t['kBannerTextName']}")[frame] == word, frame
strip = art_images["fight_hud"]["background"]
size = d.component("BannerFrame", "sp2dSlicedSprite")["fields"]["panelSize"]
strip_w, strip_h = size["x"], size["y"]
shown_shots = [p for p, probe in shot_probe.items() if banner_shown < probe < hide]
hidden_shots = [p for p, probe in shot_probe.items() if probe >= hide]
assert shown_shots and hidden_shots, shot_probe
for player_frame in shown_shots + hidden_shots:
    probe = shot_probe[player_frame]
    bx, by = (float(c) for c in boss[probe].split()[:2])
    cx, cy = bx + 100, by + 200
    on = player_frame in shown_shots
    # The strip's colour inside its corners, off the text in its middle.
    for fx, fy in ((-1, -1), (1, 1)):
        wx, wy = cx + fx * (strip_w / 2 - 4), cy + fy * (strip_h / 2 - 4)
        assert near(pixel(player_frame, wx, wy), strip) == on, (player_frame, fx, fy)
    # The text's white glyph pixels in its box: at most 11 units a glyph of the font's size 18.
    half = 5 * 11 / 2  # either word's five letters
    white = sum(1 for x in range(int(cx - half), int(cx + half)) for y in range(int(cy - 9), int(cy + 9))
                if min(pixel(player_frame, x + 0.25, y + 0.25)) >= 200)
    assert (white >= 4 * 5) == on, (player_frame, white)

# The clock: minutes and seconds, each padded to two with the pad text, the separator between; its white glyphs drawn
# in its text's box at the copy's place (the text's anchor is its centre).
pad, separator = t["kPadText"], t["kClockSeparator"]
def clock(seconds):
    m, s = int(seconds / 60), int(seconds - 60 * int(seconds / 60))
    return (pad if m <= 9 else "") + str(m) + separator + (pad if s <= 9 else "") + str(s)
assert (clock(65), clock(605)) == (pad + "1" + separator + pad + "5", "10" + separator + pad + "5")
texts = frames_of("text ClockMarker(Clone)/ClockText")
places = frames_of("position ClockMarker(Clone)/ClockText")
for frame in range(1, 441):
    if frame < clock_made:
        assert texts[frame] == "missing", (frame, texts[frame])
    elif frame >= clock_made + 2:
        want = clock(65) if frame < clock_made + 40 else clock(605)
        assert texts[frame] == want, (frame, texts[frame], want)
        assert places[frame] == " ".join(round_trip(f32(c)) for c in (100, 200, -20)), (frame, places[frame])
clock_shots = [p for p, probe in shot_probe.items() if probe >= clock_made + 2]
assert {clock(65) if shot_probe[p] < clock_made + 40 else clock(605) for p in clock_shots} == {clock(65), clock(605)}
for player_frame in clock_shots:
    half = len(texts[shot_probe[player_frame]]) * 11 / 2
    white = sum(1 for x in range(int(100 - half), int(100 + half)) for y in range(191, 209)
                if min(pixel(player_frame, x + 0.25, y + 0.25)) >= 200)
    assert white >= 4 * len(texts[shot_probe[player_frame]]), (player_frame, white)
for player_frame in (p for p, probe in shot_probe.items() if probe < clock_made):
    white = sum(1 for x in range(72, 128) for y in range(191, 209) if min(pixel(player_frame, x + 0.25, y + 0.25)) >= 200)
    assert white == 0, (player_frame, white)
print("the HUD's timed pieces are the computed ones")
PY
echo "PASS"
