#!/usr/bin/env bash
# The boss's attack phase on bad and outsized attack documents in the game's fight scene (a downloaded copy of the
# document, a phase script of attack steps, mode 0). A step with an unknown kind or move name, a level missing a
# named attribute, a follow element of three attributes and a group flag "yes" each refuse the document with one
# error line naming it and what is wrong: the phase plays without groups, placing nothing, and the fight goes on. A
# group without steps is left out with one line naming it, the other group playing; a level list shorter than the
# patterns gives the later patterns its last level (its clock on the HUD); 10,000 groups load and one of them plays.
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

# The documents: the game's unit table with each case's levels and groups, and each case's start pattern.
python3 - "$config/attack_script.xml" "$work" <<'PY' || fail "the documents were not written"
import sys, xml.etree.ElementTree as ET
source, work = sys.argv[1:3]
LEVEL = ('<level id="{id}" step_pause="1" group_pause="1.5" energy="100" clock="{clock}" group_end_hits="false" '
         'cue="false" cue_value="1"><follows>{follow}</follows><units/><spawn value="0"/></level>')
FOLLOW = '<Timed time="3" style="Steady" speed="40" keep="false"/>'
def level(id, clock=40, follow=FOLLOW):
    return LEVEL.format(id=id, clock=clock, follow=follow)
def group(id, steps, prompted="false"):
    return f'<group id="{id}" prompted="{prompted}" random="false">{steps}</group>'
ONE = '<step kind="WalkerOne" move="Height40"/>'
PAIR = '<step kind="WalkerBoth" move="Height60"/>'
five = "".join(level(i, 40 + i) for i in range(5))
cases = {
    "kind": (five, group(0, '<step kind="Dancer" move="Height40"/>')),
    "move": (five, group(0, '<step kind="WalkerOne" move="Sideways"/>')),
    "named": (five.replace(' clock="40"', "", 1), group(0, ONE)),
    "follow": (level(0, 40, '<Timed time="3" style="Steady" speed="40"/>') +
               "".join(level(i, 40 + i) for i in range(1, 5)), group(0, ONE)),
    "flag": (five, group(0, ONE, prompted="yes")),
    "empty": (five, group(0, "") + group(0, PAIR)),
    "short": (level(0, 33), group(3, ONE)),
    "many": (five, "".join(group(0, ONE) for _ in range(10000))),
}
for name, (levels, groups) in cases.items():
    tree = ET.parse(source)
    root = tree.getroot()
    for old in (root.find("levels"), root.find("groups")):
        root.remove(old)
    root.append(ET.fromstring(f'<levels attack="true">{levels}</levels>'))
    root.append(ET.fromstring(f"<groups>{groups}</groups>"))
    tree.write(f"{work}/{name}.xml")
PY

frames=60
{
    echo "every tag BossUnit"
    echo "every sprite CountdownDigit0"
    echo "every sprite CountdownDigit1"
    echo "every field GameFlow GameFlowManager patternIndex"
} >"$work/plan.txt"
: >"$work/touches.txt"

harness_bundle bad '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                      "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
for case in kind move named follow flag empty short many; do
    start=0
    [ "$case" = short ] && start=3
    printf '<script start="%s">%s</script>\n' "$start" \
        "$(for i in 0 1 2 3 4; do printf '<p id="%s"><s phase="attack"/></p>' "$i"; done)" >"$work/phases_$case.xml"
    export HOME="$bundle/home_$case"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/plan.txt"
    write_fight_document "$HOME" phase_script "$work/phases_$case.xml"
    write_fight_document "$HOME" attack_script "$work/$case.xml"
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

def units(case):
    found = probe_frames.frames_of(log(case), "tag BossUnit")
    return [int(found[f].split()[0]) for f in range(1, frames)]

def clock(case, frame):
    return "".join(probe_frames.frames_of(log(case), f"sprite CountdownDigit{i}")[frame].split()[6][-1] for i in (0, 1))

refused = t["kMsgAttackScriptRefused"] + t["kAttackScriptDoc"] + ": "
for case in ("kind", "move", "named", "follow", "flag"):
    found = errors(case)
    expect(case, "error lines", len(found), 1)
    line = found[0] if found else ""
    expect(case, "the refusal naming the document and what is wrong",
           line.startswith(refused) and len(line) > len(refused), True)
    # The unknown names are quoted in what is wrong.
    for name in {"kind": ["Dancer"], "move": ["Sideways"]}.get(case, []):
        expect(case, "the unknown name", "'%s'" % name in line, True)
    # No group: nothing is placed, the fight's frames go on to the end.
    expect(case, "units", set(units(case)), {0})
    expect(case, "frames played", max(probe_frames.frames_of(log(case), "tag BossUnit")), frames - 1)

# A group without steps: left out with one line naming it (its index 0); the other group's pair at both points.
expect("empty", "errors", errors("empty"), [])
expect("empty", "left-out lines", sum(l == t["kMsgEmptyAttackGroup"] + "0" for l in log("empty")), 1)
expect("empty", "units at the start", units("empty")[0], 2)
# One level for the fight's fourth pattern: the last level serves, its clock less one on the HUD at the start.
expect("short", "errors", errors("short"), [])
expect("short", "pattern", probe_frames.frames_of(log("short"), "field GameFlow GameFlowManager patternIndex")[1], "3")
expect("short", "clock", clock("short", 1), "%02d" % (33 - 1))
expect("short", "units at the start", units("short")[0], 1)
# 10,000 groups of one walker each: the document loads and one group plays.
expect("many", "errors", errors("many"), [])
expect("many", "units at the start", units("many")[0], 1)
expect("many", "clock", clock("many", 1), "%02d" % (40 - 1))

if failures:
    print("\n".join(failures[:40]))
    sys.exit(1)
print("the bad attack documents' runs are the computed ones")
PY
echo "PASS"
