#!/usr/bin/env bash
# The boss's pursuit phase on bad and outsized pursuit documents in the game's fight scene (a downloaded copy of the
# document, a phase script whose patterns start with a pursuit, mode 0, the player's mover resumed at frame 1). A
# level missing a named attribute, a follow element of three attributes and a level without its spawn child each
# refuse the document with one error line naming it and what is wrong: the phase starts without levels (energy 0),
# nothing raises and the player runs to its last frame. A level
# list shorter than the patterns gives the later patterns its last level (its energy, its clock on the HUD); 10,000
# levels load and the pattern's own level plays.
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

# The documents: the game's unit table with each case's levels.
python3 - "$config/pursuit_script.xml" "$work" <<'PY' || fail "the documents were not written"
import sys, xml.etree.ElementTree as ET
source, work = sys.argv[1:3]
LEVEL = ('<level id="{id}" recover="1" strike_speed="2" second_speed="1.5" energy="{energy}" clock="{clock}" '
         'hit_value="3" extra_value="1"><follows>{follow}</follows>{spawn}</level>')
FOLLOW = '<Timed time="1" style="Steady" speed="30" keep="false"/>'
SPAWN = '<spawn value="0"/>'
def level(id, energy=50, clock=40, follow=FOLLOW, spawn=SPAWN):
    return LEVEL.format(id=id, energy=energy, clock=clock, follow=follow, spawn=spawn)
five = "".join(level(i, 50 + i, 40 + i) for i in range(5))
cases = {
    "named": five.replace(' hit_value="3"', "", 1),
    "follow": level(0, follow='<Timed time="1" style="Steady" speed="30"/>') +
              "".join(level(i) for i in range(1, 5)),
    "spawn": level(0, spawn="") + "".join(level(i) for i in range(1, 5)),
    "short": level(0, 45, 33),
    "many": "".join(level(i, 60 + i % 7, 40) for i in range(10000)),
}
for name, levels in cases.items():
    tree = ET.parse(source)
    root = tree.getroot()
    root.remove(root.find("levels"))
    root.append(ET.fromstring(f"<levels>{levels}</levels>"))
    tree.write(f"{work}/{name}.xml")
PY

frames=120
{
    echo "at 1 invoke Player PlayerMover Resume"
    echo "every field Boss FightController stateMachine.currentState"
    echo "every field Boss FightController energy"
    echo "every field GameFlow GameFlowManager patternIndex"
    echo "every sprite CountdownDigit0"
    echo "every sprite CountdownDigit1"
} >"$work/plan.txt"
: >"$work/touches.txt"

harness_bundle bad '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                      "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
for case in named follow spawn short many; do
    start=0
    [ "$case" = short ] && start=3
    printf '<script start="%s">%s</script>\n' "$start" \
        "$(for i in 0 1 2 3 4; do printf '<p id="%s"><s phase="pursuit"/><s phase="attack"/></p>' "$i"; done)" \
        >"$work/phases_$case.xml"
    export HOME="$bundle/home_$case"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/plan.txt"
    write_fight_document "$HOME" phase_script "$work/phases_$case.xml"
    write_fight_document "$HOME" pursuit_script "$work/$case.xml"
    run_bundle "$bundle" 300 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 \
        --frames "$frames" --touch-script "$work/touches.txt" >"$work/$case.log"
    expect_status "$status" 0 "tavix-player on the $case document"
    expect_clean_log
    no_exceptions "$case"
done

python3 - "$work" "$names" "$frames" <<'PY' || fail "the bad documents' runs are not the computed ones"
import re, sys
import prefs_lib, probe_frames
work, names, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
t = prefs_lib.registry(names)
failures = []

def expect(case, what, actual, expected):
    if actual != expected:
        failures.append(f"{case}, {what}: {actual!r}, expected {expected!r}")

def log(case):
    return open(f"{work}/{case}.log").read().split("\n")

def errors(case):
    """The error lines of the run: each error's message is the line before its stack's first frame."""
    lines = log(case)
    return [lines[i - 1] for i, l in enumerate(lines)
            if re.match(r"^TavixEngine\.Debug:Log(Error|AsError|Exception)", l) and i > 0]

def reading(case, name):
    return probe_frames.frames_of(log(case), name)

def states(case):
    return set(reading(case, "field Boss FightController stateMachine.currentState").values())

def clock(case, frame):
    return "".join(reading(case, f"sprite CountdownDigit{i}")[frame].split()[6][-1] for i in (0, 1))

refused = t["kMsgPursuitScriptRefused"] + t["kPursuitScriptDoc"] + ": "
for case in ("named", "follow", "spawn"):
    found = errors(case)
    expect(case, "error lines", len(found), 1)
    line = found[0] if found else ""
    expect(case, "the refusal naming the document and what is wrong",
           line.startswith(refused) and len(line) > len(refused), True)
    # No level: the boss's energy 0 at the start; the fight is not stopped by the refusal: no exception, and the
    # player runs its frames to the end (an empty level's clock of 0 ends the fight by time).
    expect(case, "energy at the start", reading(case, "field Boss FightController energy")[1], "0")
    expect(case, "frames played", max(reading(case, "field Boss FightController energy")), frames - 1)
# One level for the fight's fourth pattern: the last level serves: its energy, its clock less one on the HUD.
expect("short", "errors", errors("short"), [])
expect("short", "pattern", reading("short", "field GameFlow GameFlowManager patternIndex")[1], "3")
expect("short", "energy", reading("short", "field Boss FightController energy")[1], "45")
expect("short", "clock", clock("short", 1), "%02d" % (33 - 1))
expect("short", "the follow", "TavixGame.PursuitFollowState" in states("short"), True)
# 10,000 levels: the document loads and pattern 0's level plays (energy 60).
expect("many", "errors", errors("many"), [])
expect("many", "energy", reading("many", "field Boss FightController energy")[1], "60")
expect("many", "clock", clock("many", 1), "%02d" % (40 - 1))
expect("many", "the follow", "TavixGame.PursuitFollowState" in states("many"), True)

if failures:
    print("\n".join(failures[:40]))
    sys.exit(1)
print("the bad pursuit documents' runs are the computed ones")
PY
echo PASS
