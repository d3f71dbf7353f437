#!/usr/bin/env bash
# The boss's minion wave on bad and outsized wave documents in the game's fight scene (a downloaded copy of the
# document, mode 0, an attack step ended by the plan's StopTimers at frame 3 before the wave step). A spawn element
# without its named value refuses the document with one error line naming it and what is wrong: the wave has no
# level, spawns nothing (one line) and ends in its first countdown frame. Groups of no candidate for the pattern,
# and a group whose template is no resource, spawn nothing with one line each over all the frames and end when the
# time is out. A level list shorter than the patterns gives a later pattern's wave its last level; 10,000 groups
# load and one of them plays; a wave as the fight's first step begins in the boss's start without an error. The
# fight goes on each time.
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
source "$(dirname "$0")/fight_wave_fixture.sh"

# Each case's wave document (the game's unit table, its levels and groups) and phase script.
python3 - "$config/wave_script.xml" "$work" <<'PY' || fail "the documents were not written"
import sys, xml.etree.ElementTree as ET
source, work = sys.argv[1:3]
def level(seconds, spawn='<spawn value="0"/>'):
    return f'<level id="0" duration="{seconds}"><units/>{spawn}</level>'
RAIN = '<group level="-1" template="DropRain"/>'
cases = {
    "named": (level(1, "<spawn/>"), RAIN),
    "nogroup": (level(1), '<group level="4" template="DropRain"/>'),
    "notemplate": (level(1), '<group level="-1" template="NoSuchTemplate"/>'),
    "short": (level(1), '<group level="-1" template="NoSuchTemplate"/>'),
    "many": (level(1), RAIN * 10000),
}
for name, (levels, groups) in cases.items():
    tree = ET.parse(source)
    root = tree.getroot()
    for old in (root.find("levels"), root.find("groups")):
        root.remove(old)
    root.append(ET.fromstring(f"<levels>{levels}</levels>"))
    root.append(ET.fromstring(f"<groups>{groups}</groups>"))
    tree.write(f"{work}/{name}.xml")
# The wave after an attack step in the start pattern; "short" starts at pattern 2, past the one level.
STEPS = '<s phase="attack"/><s phase="wave"/><s phase="attack"/>'
for name in cases:
    start = 2 if name == "short" else 0
    ATTACK = '<s phase="attack"/>'
    patterns = "".join(f'<p id="{i}">{STEPS if i == start else ATTACK}</p>' for i in range(5))
    open(f"{work}/phases_{name}.xml", "w").write(f'<script start="{start}">{patterns}</script>\n')
PY
# The wave first: the fixture's documents with the wave as the first step.
WAVE_FIRST=1 WAVE_SECONDS=1 wave_fixture_documents "$config"
cp "$work/wave_script.xml" "$work/first.xml"
cp "$work/wave_phases.xml" "$work/phases_first.xml"

frames=60
: >"$work/touches.txt"
harness_bundle bad '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                      "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
for case in named nogroup notemplate short many first; do
    {
        echo "at 1 invoke Player PlayerMover Resume"
        [ "$case" != first ] && echo "at 3 invoke Boss FightController StopTimers"
        echo "every field Boss FightController stateMachine.currentState"
        echo "every tag BossUnit"
        echo "every collider WaveBarrier"
    } >"$work/plan_$case.txt"
    export HOME="$bundle/home_$case"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/plan_$case.txt"
    write_fight_document "$HOME" phase_script "$work/phases_$case.xml"
    write_fight_document "$HOME" wave_script "$work/$case.xml"
    quiet_attacks "$HOME"
    run_bundle "$bundle" 300 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 \
        --frames "$frames" --touch-script "$work/touches.txt" >"$work/$case.log"
    expect_status "$status" 0 "tavix-player on the $case document"
    expect_clean_log
    no_exceptions "$case"
done

python3 - "$work" "$names" "$frames" <<'PY' || fail "the bad wave documents' runs are not the computed ones"
import sys
import prefs_lib, probe_frames
from single_text import f32
work, names, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
t = prefs_lib.registry(names)
dt = f32(0.0333333)
checks = probe_frames.RunChecks(work)
errors, log = checks.errors, checks.log

def expect(case, what, actual, expected):
    checks.expect(f"{case}, {what}", actual, expected)

def said(case, message):
    return [l for l in log(case) if l.startswith(message)]

def reading(case, what):
    return probe_frames.frames_of(log(case), what)

def ending(seconds, begin):
    """The countdown's frame that finds the time out with no minion: the time less a frame's step from the frame
    after the wave's beginning."""
    left, f = f32(seconds), begin
    while True:
        f += 1
        left = f32(left - dt)
        if not left > 0:
            return f

def wave_frames(case):
    state = reading(case, "field Boss FightController stateMachine.currentState")
    return sorted(f for f, v in state.items() if v == "TavixGame.WaveCountdownState"), state

def check_step(case, seconds, units_at_begin):
    frames_in, state = wave_frames(case)
    begin = 3
    expect(case, "the wave's frames", frames_in, list(range(begin, ending(seconds, begin))))
    end = ending(seconds, begin)
    expect(case, "the step's end", state.get(end), "TavixGame.PhaseTransitionState")
    units = {f: int(v.split()[0]) for f, v in reading(case, "tag BossUnit").items()}
    expect(case, "units at the wave's start", units.get(begin), units_at_begin)
    barrier = reading(case, "collider WaveBarrier")
    expect(case, "the barrier in the wave", {barrier[f].split()[1] for f in range(begin, end)}, {"false"})
    expect(case, "the barrier after it", barrier[end].split()[1], "true")
    expect(case, "frames played", max(state), frames - 1)

# A spawn element without its value: the document refused with one line naming it and what is wrong; no level, so
# the wave spawns nothing (said once) and its first countdown frame ends it.
refused = t["kMsgWaveScriptRefused"] + t["kWaveScriptDoc"] + ": "
found = errors("named")
expect("named", "error lines", len(found), 1)
expect("named", "the refusal naming the document and what is wrong",
       bool(found) and found[0].startswith(refused) and len(found[0]) > len(refused), True)
expect("named", "no group lines", said("named", t["kMsgWaveNoGroup"]), [t["kMsgWaveNoGroup"] + "0"])
check_step("named", 0, 0)
# No group for the pattern, and a template that is no resource: nothing spawned, one line over the second's frames,
# the end when the time is out.
for case, message, subject in (("nogroup", "kMsgWaveNoGroup", "0"), ("notemplate", "kMsgWaveNoTemplate", "0")):
    expect(case, "errors", errors(case), [])
    expect(case, "lines", said(case, t[message]), [t[message] + subject])
    check_step(case, 1, 0)
# One level for a wave of pattern 2 (of a template that is no resource, so nothing stays out): the last level serves,
# the step ends when its second is out (an empty level would end it in its first countdown frame).
expect("short", "errors", errors("short"), [])
check_step("short", 1, 0)
# 10,000 groups: the document loads and one group plays its three drops.
expect("many", "errors", errors("many"), [])
expect("many", "units at the wave's start", int(reading("many", "tag BossUnit")[3].split()[0]), 3)
# The wave first: it begins in the boss's start with its first group and the barrier off, no error.
expect("first", "errors", errors("first"), [])
state = reading("first", "field Boss FightController stateMachine.currentState")
expect("first", "the countdown from the first frame", state[1], "TavixGame.WaveCountdownState")
expect("first", "units", int(reading("first", "tag BossUnit")[1].split()[0]), 3)
expect("first", "the barrier", reading("first", "collider WaveBarrier")[1].split()[1], "false")

if checks.finish():
    sys.exit(1)
print("the bad wave documents' runs are the computed ones")
PY
echo "PASS"
