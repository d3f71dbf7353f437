#!/usr/bin/env bash
# The online loop's first half in tavix-player on the game's build/Data against tavix-backend, from a fresh home and
# the recorded session tests/e2e/data/tutorial_session.txt (480x320@2, virtual time, frame clock 0.05): the boot
# makes the automatic account, the menu comes up, its play press loads the tutorial fight, whose overlay shows the
# first instruction's panel; the floating stick's drag walks the fighter, the 20th counted moving frame ends step 0
# and step 1's line comes 0.75 s later, then the next panel; a swipe to the right in the left half, once that half is
# free, is step 1's move, and step 2's line and panel follow. The counted frames: the stick is made at run time and
# updates after the player's mover, which keeps its direction for the next frame, and the flow's tutorial updates
# before the player, so the drag's first moved frame m gives moving frames from m + 1 and counted ones from m + 2.
# Each panel at the pixels of its place (the overlay's anchor, the panel's size from its lower left corner, one
# design point two pixels) in its tint times the spot picture's background. The same session twice: the same log
# lines of the game, the same screenshots and the same request log, byte for byte. The stand-in's request log holds
# the one sign-in that made the account, of the name the game tried. In step 1, with the right half locked, a tap
# in the right half where the attack pad does not come under the finger is no attack: the run without it draws and
# sounds the same; the same tap where the pad comes under the finger attacks (its sound from the tap's end frame).
# In step 2 the stick walks the fighter up and pad taps strike the boss: step 3's line comes 0.75 s after a frame of
# the 4th tap's strike (each in-window tap one contact: the exact frames are tests/e2e/fight_tutorial_touches.sh's),
# and its panel after it; the same session without the walk up strikes outside the boss's window and stays at step 2.
# In step 3 a hold in the right half uses the strike power once held past 0.7 s: its stun is step 3's notice, step
# 4's line comes 0.75 s after a frame of the hold, and its panel after it.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
date_text=2030-01-01T00:00:00Z
settings="$source_dir/content/settings/development.json"
seed="$source_dir/content/settings/backend_seed.json"
session="$(cd "$(dirname "$0")" && pwd)/data/tutorial_session.txt"
# Well inside step 0 (the panel at rest after its slide) and after step 1's line (the next panel at rest): the test
# checks both against the frames it computes.
shot_step0=110
shot_step1=165
shot_step2=190
shot_step3=250
shot_step4=300
# Four frames after the locked right half's tap ends (its attack's frames would be drawn then).
shot_tap=147
frames=310

# run NAME [SESSION]: a fresh home and a fresh stand-in, the session (the recorded one by default) played with its
# input trace, its sound mix and four screenshots.
run() {
    mkdir -p "$work/$1/home"
    start_backend "$work/$1" --seed "$seed" --settings "$settings" --clock "$date_text"
    (cd "$bundle" && HOME="$work/$1/home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock 0.05 --random-seed 286 --date "$date_text" --frames "$frames" --settings "$settings" \
        --backend "$BACKEND_URL" --touch-script "${2:-$session}" --input-trace --audio-capture "$work/$1/mix.wav" \
        --screenshot-at "$shot_step0:$work/$1/step0.png" --screenshot-at "$shot_step1:$work/$1/step1.png" \
        --screenshot-at "$shot_step2:$work/$1/step2.png" --screenshot-at "$shot_tap:$work/$1/tap.png" \
        --screenshot-at "$shot_step3:$work/$1/step3.png" --screenshot-at "$shot_step4:$work/$1/step4.png" \
        >"$work/$1/log" 2>&1)
    expect_status $? 0 "tavix-player ($1)"
    stop_backend
    grep -n "Exception" "$work/$1/log" | head -5 | grep . && fail "the $1 run raised"
    return 0
}
run a
run b
# The locked right half's tap: the session without the second finger's lines (c) plays the same frames and the same
# sound as the recorded one, and the same tap where the pad comes under the finger (d, right of 300 points and
# below 250) attacks, whose sound and attack frames the mix and the shot after it show.
grep -v -E '^f[0-9]+ +[a-z]+ +1 ' "$session" >"$work/no_tap.txt"
sed -E 's/^(f[0-9]+ +[a-z]+ +1 +)270 160/\1380 160/' "$session" >"$work/pad_tap.txt"
grep -q -E '^f[0-9]+ +began +1 +380 160' "$work/pad_tap.txt" || fail "the pad tap's session was not written"
# The session without step 2's walk up (the stick's lines after the swipe, the fourth press of finger 0).
awk '$3 == 0 && $2 == "began" { n++ } !($3 == 0 && n == 4)' "$session" >"$work/no_walk.txt"
[ "$(grep -c -E '^f[0-9]+ +began +0 ' "$work/no_walk.txt")" = 3 ] ||
    fail "the session without the walk up was not written"
run c "$work/no_tap.txt"
run d "$work/pad_tap.txt"
run e "$work/no_walk.txt"
for file in step0.png step1.png step2.png tap.png step3.png step4.png mix.wav; do
    cmp -s "$work/a/$file" "$work/b/$file" || fail "the two sessions' $file differ"
    cmp -s "$work/a/$file" "$work/c/$file" || fail "the right half's locked tap changed $file"
done
# Without the walk up the taps strike outside the boss's window: no contact, no step 3.
prefix="$(PYTHONPATH="$source_dir/tests/e2e" python3 -c 'import sys, prefs_lib
print(prefs_lib.registry(sys.argv[1])["TutorialStepLogPrefix"])' "$source_dir/game/names")" || fail "no step prefix"
grep -q -x -F "${prefix}2" "$work/e/log" || fail "the session without the walk up did not reach step 2"
grep -q -x -F "${prefix}3" "$work/e/log" && fail "the taps outside the boss's window made the contacts"
cmp -s "$work/a/tap.png" "$work/d/tap.png" && fail "the pad's tap drew no attack"
cmp -s "$work/a/mix.wav" "$work/d/mix.wav" && fail "the pad's tap played no attack sound"
# The game's own lines (the host's clock, the stand-in's port and the screenshots' folders are no part of the game).
game_lines() { grep -v -E "host clock|127\.0\.0\.1|^PELK |Total: .* ms|UnloadTime|written to" "$1"; }
cmp -s <(game_lines "$work/a/log") <(game_lines "$work/b/log") || {
    diff <(game_lines "$work/a/log") <(game_lines "$work/b/log") | head
    fail "the two sessions' logs differ"
}

cmp -s "$work/a/backend.log" "$work/b/backend.log" || fail "the two sessions' request logs differ"

python3 - "$work/a" "$source_dir" "$shot_step0" "$shot_step1" "$shot_step2" "$shot_tap" "$work/d" "$shot_step3" "$shot_step4" <<'PY' || fail "the session's readings are not the computed ones"
import json, re, sys
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
sys.path.insert(0, sys.argv[2] + "/content")
import prefs_lib
from dialog_pixels import Shot
run, source, (shot0, shot1, shot2, shot_tap) = sys.argv[1], sys.argv[2], map(int, sys.argv[3:7])
pad_run, shot3, shot4 = sys.argv[7], int(sys.argv[8]), int(sys.argv[9])
t = prefs_lib.registry(source + "/game/names")
log = open(run + "/log").read().split("\n")
# The input trace: each frame's game time and touches; a game line belongs to the frame whose trace came last.
time, phases, frame_of_line = {}, {}, []
frame = 0
for line in log:
    m = re.match(r"input frame (\d+): (.*)", line)
    if m:
        frame = int(m.group(1))
        rest = m.group(2)
        if rest.startswith("time "):
            time[frame] = float(rest.split()[1])
        elif "finger 0 " in rest:
            phases[frame] = rest.split("finger 0 ")[1].split()[0]
    else:
        frame_of_line.append((frame, line))
def frames_of(text):
    return [f for f, line in frame_of_line if line == text]
# The account, then the menu, then the fight's tutorial line.
created, menu = frames_of(t["AccountCreatedLog"]), frames_of(t["MenuStartedLog"])
assert len(created) == 1 and len(menu) == 1 and created[0] <= menu[0], (created, menu)
# The stand-in made the account: one sign-in, answered, naming the account the game tried (its name is kept out of
# the request log, which gives its length).
requests = [json.loads(l) for l in open(run + "/backend.log").read().split("\n") if l]
made = [r for r in requests if r["path"] == "/api/" + t["kPathSignIn"]]
tried = [l.split(t["RandomNameLogPrefix"])[1] for l in log if l.startswith(t["RandomNameLogPrefix"])]
assert len(made) == 1 and made[0]["method"] == "POST" and made[0]["status"] == 200, made
assert len(tried) == 1 and made[0]["values"]["sign_in_2"] == "<secret, %d bytes>" % len(tried[0]), (made, tried)
prefix = t["TutorialStepLogPrefix"]
steps = [(f, line[len(prefix):]) for f, line in frame_of_line if line.startswith(prefix)]
# Steps 1 to 4: step 4 waits for the right half's hits.
assert [s for _, s in steps] == ["1", "2", "3", "4"], steps
# The drag's first moved frame, the 20th counted frame and the line 0.75 s after it (the first frame whose time
# reaches it; the times are the clock's hundredths, a thousandth covers their rounding).
moved = min(f for f, p in phases.items() if p == "moved")
ended = min(f for f, p in phases.items() if p == "ended" and f > moved)
assert ended - moved > 21, (moved, ended)
advance = moved + 21
due = next(f for f in sorted(time) if f > advance and time[f] >= time[advance] + 0.75 - 1e-3)
assert steps[0][0] == due, (steps, advance, due)
# The swipe: the left half freed 1.0 s after step 0's end; on a screen of 960 x 640 pixels (screen class 2, content
# scale 2) the zone moves the fighter on the first moved or ended frame whose touch is more than 120 pixels right of
# the press and faster than 400 x 2 pixels a second from it; that frame's move is step 1's notice.
def first_at(seconds, after):
    return next(f for f in sorted(time) if f > after and time[f] >= time[after] + seconds - 1e-3)
freed = first_at(1.0, advance)
touches = {}
for line in log:
    m = re.match(r"input frame (\d+): touches .*finger 0 (\w+) \((-?\d+),(-?\d+)\)", line)
    if m:
        touches[int(m.group(1))] = (m.group(2), int(m.group(3)))
# The trace numbers the touches of a frame, not the script's fingers: the swipe is the next press in the left half
# (960 pixels across), the locked right half's tap the one in the right half.
press = min(f for f, (p, x) in touches.items() if p == "began" and f > ended and x < 480)
assert press > freed, (press, freed)
swipe = next(f for f in sorted(touches) if f > press and touches[f][0] in ("moved", "ended") and
             touches[f][1] - touches[press][1] > 120 and
             (touches[f][1] - touches[press][1]) / (time[f] - time[press]) > 800)
assert steps[1][0] == first_at(0.75, swipe), (steps, swipe)

# The panels: the overlay's anchor, each panel's size from its lower left corner, in its tint times the spot's
# background; one design point two pixels (480x320@2), screenshot rows from the bottom.
import fight_scene
art = {p["name"]: p for p in json.load(open(source + "/content/art/fight.json"))["images"]}
spot = bytes.fromhex(art["fight_spot"]["background"].lstrip("#"))
x0, y0 = fight_scene.TUTORIAL_AT[0], fight_scene.TUTORIAL_AT[1]
w, h = fight_scene.TUTORIAL_PANEL
def check(path, step):
    shot = Shot(path, 960, 640)
    want = [int(spot[i] * fight_scene.TUTORIAL_TINTS[step][i]) for i in range(3)]
    inside = [(x0 + dx * w, y0 + dy * h) for dx in (0.05, 0.5, 0.95) for dy in (0.1, 0.9)]
    for x, y in inside:
        got = shot.at(int(2 * x), int(2 * y))
        assert all(abs(a - b) <= 2 for a, b in zip(got, want)), (path, step, (x, y), got, want)
    for x, y in ((x0 - 2, y0 + h / 2), (x0 + w / 2, y0 + h + 2), (x0 + w / 2, y0 - 2)):
        got = shot.at(int(2 * x), int(2 * y))
        assert not all(abs(a - b) <= 2 for a, b in zip(got, want)), (path, step, "outside", (x, y), got)
# The first shot within step 0, after the overlay's showing and its slide of 0.5 s, before step 1's line; the second
# after the line plus the pause's 0.75 s into the next segment. The screenshots' frames count as the touch script's;
# the input trace numbers them from the boot, so the session's first press tells the two apart.
first = next(l for l in open(source + "/tests/e2e/data/tutorial_session.txt").read().split("\n") if l.startswith("f"))
offset = min(f for f, p in phases.items() if p == "began") - int(first.split()[0][1:])
fight = next(f for f, line in frame_of_line if line.startswith("GameFlowManager: "))
assert time[shot0 + offset] - time[fight] > 0.5 and shot0 + offset < due, (shot0, offset, fight, due)
assert shot1 + offset > due and time[shot1 + offset] - time[due] > 0.75, (shot1, offset, due)
assert shot1 + offset < steps[1][0], (shot1, offset, steps)
assert shot2 + offset > steps[1][0] and time[shot2 + offset] - time[steps[1][0]] > 0.75, (shot2, offset, steps)
# The second finger's tap: within step 1 (after step 0's 20th counted frame, before the swipe's move), the tap shot
# after its end; in the pad's run the mix is the recorded one's up to the tap's end frame (the attack's sound starts
# in that frame's update, at its game time) and differs from there.
tap = {}
for f in sorted(touches):
    if f > ended and touches[f][1] >= 480:
        tap.setdefault(touches[f][0], f)
assert advance < tap["began"] < tap["ended"] < swipe, (advance, tap, swipe)
assert shot_tap + offset > tap["ended"] and shot_tap + offset < steps[1][0], (shot_tap, offset, tap, steps)
import wave
def samples(path):
    with wave.open(path) as w:
        return w.getnchannels() * w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())
width, rate, mine = samples(run + "/mix.wav")
_, _, pads = samples(pad_run + "/mix.wav")
first_diff = next(i for i in range(min(len(mine), len(pads))) if mine[i] != pads[i]) // width
# The frame's sound is mixed into the clock's span that the frame's advance covers: from the reading before it.
before = max(f for f in time if f < tap["ended"])
assert time[before] <= first_diff / rate <= time[tap["ended"]], (first_diff / rate, time[before], time[tap["ended"]])
check(run + "/step0.png", 0)
check(run + "/step1.png", 1)
check(run + "/step2.png", 2)
# Step 2: the press after the swipe walks the fighter (a drag shorter than a swipe's 120 pixels), then the pad's taps
# (presses in the right half after it); step 3's line 0.75 s after a frame of the 4th tap's strike, before the 5th.
walk = min(f for f, (p, x) in touches.items() if p == "began" and f > swipe and x < 480)
walk_end = min(f for f, (p, x) in touches.items() if p == "ended" and f > walk)
assert all(abs(touches[f][1] - touches[walk][1]) < 120 for f in range(walk, walk_end + 1) if f in touches), walk
pads = sorted(f for f, (p, x) in touches.items() if p == "began" and f > walk_end and x > 600)
assert len(pads) == 5 and steps[1][0] < walk, (pads, steps, walk)
assert steps[2][0] in [first_at(0.75, c) for c in range(pads[3] + 1, pads[4])], (steps, pads)
# The fourth panel after step 3's line plus the pause's 0.75 s.
assert shot3 + offset > steps[2][0] and time[shot3 + offset] - time[steps[2][0]] > 0.75, (shot3, offset, steps)
check(run + "/step3.png", 3)
# Step 3: the hold in the right half (left of the pad) after the last tap; the zone sums the frames' times from the
# press's frame and uses the power past 0.7 s; the stun comes before the hold ends, step 4's line 0.75 s after it.
hold = min(f for f, (p, x) in touches.items() if p == "began" and f > pads[-1] and 480 <= x <= 600)
hold_end = min(f for f, (p, x) in touches.items() if p == "ended" and f > hold)
held = next(f for f in sorted(time) if f >= hold and time[f] - time[hold - 1] > 0.7 - 1e-3)
assert steps[2][0] < hold, (steps, hold)
assert steps[3][0] in [first_at(0.75, c) for c in range(held + 1, hold_end)], (steps, hold, held, hold_end)
assert shot4 + offset > steps[3][0] and time[shot4 + offset] - time[steps[3][0]] > 0.75, (shot4, offset, steps)
check(run + "/step4.png", 4)
print("the session's readings are the computed ones")
PY
echo "PASS"
