#!/usr/bin/env bash
# The boss's phase script from bad and outsized documents in the game's fight scene through the fight harness
# (480x320@1, virtual time, mode 0, the start pattern from the document's root), each a downloaded copy of the
# document: a script of 100,000 patterns and one whose steps carry 1 MB attribute texts are loaded and played (the
# pattern index, step index and phase every frame as the document gives them, through a StopTimers step); a start
# index below 0, past the last pattern or past the integers, a root without attributes, a comment among the patterns
# and a text that is no XML are each refused as the script is loaded, with one error line naming the document and
# what is wrong, and the fight goes on without a script: no phase, no patterns, and the StopTimers step only says
# that no step follows. No run raises or crashes.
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

# The documents: NAME, then how it is written.
python3 - "$work" <<'PY' || fail "the documents were not written"
import sys
work = sys.argv[1]
kinds = ["attack", "pursuit", "wave", "set_piece"]
def write(name, text):
    open(f"{work}/{name}.xml", "w").write(text)
# 100,000 patterns of one step each, the phase by the pattern's number, the start the last pattern.
write("huge", '<script start="99999">' +
      "".join(f'<p id="{i}"><s phase="{kinds[i % 3]}"/></p>' for i in range(100000)) + "</script>")
# Steps whose phase names and parameters are 1 MB texts: no phase has such a name, so the attack phase plays them.
big = "x" * (1 << 20)
write("long", '<script start="0" note="%s">' % big +
      f'<p id="0"><s phase="{big}" d="{big}"/><s phase="wave" d="{big}"/></p>' +
      "".join(f'<p id="{i}"><s phase="pursuit"/></p>' for i in range(1, 6)) + "</script>")
patterns = [f'<p id="{i}"><s phase="wave"/></p>' for i in range(6)]
six = "".join(patterns)
write("below", f'<script start="-1">{six}</script>')
write("past", f'<script start="6">{six}</script>')
write("overflow", f'<script start="99999999999">{six}</script>')
write("bare", f'<script>{six}</script>')
write("comment", '<script start="0">' + patterns[0] + "<!-- a note -->" + "".join(patterns[1:]) + "</script>")
write("text", "this is no document < at all")
PY

stop_frame=5
frames=12
{
    echo "at $stop_frame invoke Boss FightController StopTimers"
    echo "every field GameFlow GameFlowManager patternIndex"
    echo "every field Boss FightController sequencer.stepIndex"
    echo "every field Boss FightController sequencer.patternCount"
    for test in IsAttackPhaseCurrent IsPursuitPhaseCurrent IsWavePhaseCurrent; do
        echo "every field Boss FightController $test"
    done
    echo "every field Boss FightController energy"
} >"$work/plan.txt"
: >"$work/touches.txt"

harness_bundle bad '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 3, "m_CommonBalance": 40,
                      "m_PremiumBalance": 5, "m_Boosts": "00000", "m_StartPattern": ""}'
for case in huge long below past overflow bare comment text; do
    export HOME="$bundle/home_$case"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/plan.txt"
    write_fight_document "$HOME" phase_script "$work/$case.xml"
    run_bundle "$bundle" 300 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 \
        --frames "$frames" --touch-script "$work/touches.txt" >"$work/$case.log"
    expect_status "$status" 0 "tavix-player on the $case document"
    expect_clean_log
done

python3 - "$work" "$names" "$frames" "$stop_frame" <<'PY' || fail "the bad documents' runs are not the computed ones"
import re, sys
import prefs_lib
work, names, frames, stop = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
t = prefs_lib.registry(names)
failures = []
kinds = ["attack", "pursuit", "wave", "set_piece"]

def expect(case, what, actual, expected):
    if actual != expected:
        failures.append(f"{case}, {what}: {actual!r}, expected {expected!r}")

def reading(case, frame, what):
    prefix = f"FightProbe: frame {frame} {what}: "
    found = [l[len(prefix):].rstrip("\n") for l in open(f"{work}/{case}.log") if l.startswith(prefix)]
    expect(case, f"frame {frame} lines of {what}", len(found), 1)
    return found[0] if found else None

def errors(case):
    """The error lines of the run: each error's message is the line before its stack's first frame."""
    lines = open(f"{work}/{case}.log").read().split("\n")
    return [lines[i - 1] for i, l in enumerate(lines)
            if re.match(r"^TavixEngine\.Debug:Log(Error|AsError|Exception)", l) and i > 0]

def played(case, patterns, start):
    """A loaded script: the start pattern's first step, then the StopTimers step (mode 0: the next step, else the
    next pattern, and after the last pattern back by 4)."""
    expect(case, "errors", errors(case), [])
    for frame in range(1, frames):
        pattern, step = start, 0
        if frame >= stop:
            if step + 1 < len(patterns[pattern]):
                step += 1
            else:
                pattern = pattern + 1 if pattern + 1 < len(patterns) else pattern - 4
        phase = patterns[pattern][step]
        phase = phase if phase in kinds else "attack"
        expect(case, f"frame {frame} pattern", reading(case, frame, "field GameFlow GameFlowManager patternIndex"),
               str(pattern))
        expect(case, f"frame {frame} step", reading(case, frame, "field Boss FightController sequencer.stepIndex"),
               str(step))
        expect(case, f"frame {frame} patterns",
               reading(case, frame, "field Boss FightController sequencer.patternCount"), str(len(patterns)))
        for test, name in (("IsAttackPhaseCurrent", "attack"), ("IsPursuitPhaseCurrent", "pursuit"),
                           ("IsWavePhaseCurrent", "wave")):
            expect(case, f"frame {frame} {test}", reading(case, frame, f"field Boss FightController {test}"),
                   "true" if phase == name else "false")

played("huge", [[kinds[i % 3]] for i in range(100000)], 99999)
big = "x" * (1 << 20)
played("long", [[big, "wave"]] + [["pursuit"]] * 5, 0)

# A refused document: one error line, the refusal with the document's name and what is wrong; no script, no phase,
# the energy left at its full 100; the StopTimers step says the script has ended, once.
refused = t["kMsgPhaseScriptRefused"] + t["kPhaseScriptDoc"] + ": "
for case, why in (("below", t["kMsgStartPatternOutside"] + "-1, 6"), ("past", t["kMsgStartPatternOutside"] + "6, 6"),
                  ("overflow", None), ("bare", None), ("comment", None), ("text", None)):
    found = errors(case)
    expect(case, "error lines", len(found), 1)
    line = found[0] if found else ""
    expect(case, "the refusal", line.startswith(refused) and len(line) > len(refused), True)
    if why is not None:
        expect(case, "what is wrong", line[len(refused):], why)
    for frame in range(1, frames):
        expect(case, f"frame {frame} patterns",
               reading(case, frame, "field Boss FightController sequencer.patternCount"), "0")
        for test in ("IsAttackPhaseCurrent", "IsPursuitPhaseCurrent", "IsWavePhaseCurrent"):
            expect(case, f"frame {frame} {test}", reading(case, frame, f"field Boss FightController {test}"), "false")
        expect(case, f"frame {frame} energy", reading(case, frame, "field Boss FightController energy"), "100")
    ended = [l for l in open(f"{work}/{case}.log") if l.rstrip("\n") == t["kMsgPhaseScriptEnded"]]
    expect(case, "the ended step's line", len(ended), 1)
    expect(case, "the run's last frame read", reading(case, frames - 1, "field Boss FightController energy"), "100")

if failures:
    print("\n".join(failures[:40]))
    sys.exit(1)
PY
echo "PASS"
