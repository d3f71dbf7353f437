#!/usr/bin/env bash
# The set-piece phase on bad and outsized set-piece documents in the game's fight scene (a downloaded copy of the
# document, a phase script whose steps are a set piece then a quiet attack, mode 0). A level missing its duration and
# a chooser of three attributes each refuse the document with one error line naming it and what is wrong: the step
# has no level, places nothing, says so once and ends on its first frame, and the fight goes on into the attack. A
# piece that is no resource places nothing with one line naming the pattern while its countdown runs; a level list
# shorter than the patterns gives the later patterns its last level; a level of duration 0 ends the step on the first
# frame; 10,000 levels load and the first plays. A chooser of NaN, negative or 10^9 weights bursts by its sums:
# nothing (one line a draw), multipliers only, coins only.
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

python3 - "$work" <<'PY' || fail "the documents were not written"
import sys
work = sys.argv[1]
CHOOSER = '<pickups coins="0" heal="0" multiplier="4" shield="0" clear="0" power="0" freeze="0"/>'
def level(id, duration, piece="CrateStack", chooser=CHOOSER):
    return f'<level id="{id}" duration="{duration}"><piece name="{piece}"/>{chooser}</level>'
cases = {
    "named": level(0, 1).replace(' duration="1"', ""),
    "chooser": level(0, 1, chooser='<pickups coins="1" heal="2" multiplier="3"/>'),
    "nopiece": level(0, 0.5, piece="NoSuchPiece"),
    "short": level(0, 0.75),
    "zero": level(0, 0),
    "many": "".join(level(i, 1 + i % 7) for i in range(10000)),
}
for name, levels in cases.items():
    open(f"{work}/{name}.xml", "w").write(f"<set_piece_script>{levels}</set_piece_script>\n")
PY

frames=45
{
    echo "every field Boss FightController stateMachine.currentState"
    echo "every field Boss FightController sequencer.stepIndex"
    echo "every field GameFlow GameFlowManager patternIndex"
    echo "every text ClockMarker(Clone)/ClockText"
    echo "every tag SetPiece"
} >"$work/plan.txt"
: >"$work/touches.txt"

harness_bundle bad '{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40,
                      "m_PremiumBalance": 2, "m_Boosts": "00000", "m_StartPattern": ""}'
cases="named chooser nopiece short zero many"
for case in $cases; do
    start=0
    [ "$case" = short ] && start=3
    printf '<script start="%s">%s</script>\n' "$start" \
        "$(for i in 0 1 2 3 4; do printf '<p id="%s"><s phase="set_piece"/><s phase="attack"/></p>' "$i"; done)" \
        >"$work/phases_$case.xml"
    export HOME="$bundle/home_$case"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/plan.txt"
    write_fight_document "$HOME" phase_script "$work/phases_$case.xml"
    write_fight_document "$HOME" set_piece_script "$work/$case.xml"
    quiet_attacks "$HOME"
    run_bundle "$bundle" 300 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 \
        --frames "$frames" --touch-script "$work/touches.txt" >"$work/$case.log"
    expect_status "$status" 0 "tavix-player on the $case document"
    expect_clean_log
    no_exceptions "$case"
done

# The fail on the command's own line: a line after the heredoc's marker would be the script's first line.
python3 - "$work" "$names" "$frames" "$cases" <<'PY' || fail "the bad documents' runs are not the computed ones"
import re, sys
import prefs_lib, probe_frames
from single_text import f32
work, names, frames, cases = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split()
t = prefs_lib.registry(names)
failures = []
dt = f32(0.0333333)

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

def end_frame(duration):
    """The frame the countdown drops below zero: the nominal 0.02 s in the first three frames, then the clock's."""
    left, frame = f32(duration), 0
    while not left < 0:
        frame += 1
        left = f32(left - (f32(0.02) if frame <= 3 else dt))
    return frame

def every(case, reading):
    return probe_frames.frames_of(log(case), reading)

def check_step(case, end, crates):
    """The countdown until the end frame, then the attack; the piece's crates until the end, none after."""
    state = every(case, "field Boss FightController stateMachine.currentState")
    step = every(case, "field Boss FightController sequencer.stepIndex")
    tagged = every(case, "tag SetPiece")
    text = every(case, "text ClockMarker(Clone)/ClockText")
    expect(case, "frames played", max(state), frames - 1)
    expect(case, "countdown frames", [f for f in sorted(state) if state[f] == "TavixGame.SetPieceCountdownState"],
           list(range(1, end)))
    expect(case, "end frame", state.get(end), "TavixGame.PhaseTransitionState")
    expect(case, "the attack after", state.get(end + 1), "TavixGame.BossIdleState")
    expect(case, "step", (step.get(end - 1, "0"), step.get(end)), ("0", "1"))
    expect(case, "no time at the end", text.get(end), "--:--")
    expect(case, "crates", {int(tagged[f].split()[0]) for f in range(1, end)} or {crates}, {crates})
    expect(case, "crates after", {tagged[f] for f in range(end, max(tagged) + 1)}, {"0"})

refused = t["kMsgSetPieceScriptRefused"] + t["kSetPieceScriptDoc"] + ": "
no_piece = t["kMsgSetPieceNoPiece"]
for case in ("named", "chooser"):
    found = errors(case)
    expect(case, "error lines", len(found), 2)
    line = found[0] if found else ""
    expect(case, "the refusal naming the document and what is wrong",
           line.startswith(refused) and len(line) > len(refused), True)
    # No level: no piece, said once for the step's pattern; an empty level's 0 s end the step on its first frame.
    expect(case, "the step's line", found[1:], [no_piece + "0"])
    check_step(case, end_frame(0), 0)
expect("nopiece", "errors", errors("nopiece"), [no_piece + "0"])
check_step("nopiece", end_frame(0.5), 0)
# One level for the fight's fourth pattern: the last level serves (its piece and 0.75 s).
expect("short", "errors", errors("short"), [])
expect("short", "pattern", every("short", "field GameFlow GameFlowManager patternIndex")[1], "3")
check_step("short", end_frame(0.75), 3)
expect("zero", "errors", errors("zero"), [])
expect("zero", "the first frame ends the step", end_frame(0), 1)
check_step("zero", end_frame(0), 3)
expect("many", "errors", errors("many"), [])
check_step("many", end_frame(1), 3)

if failures:
    print("\n".join(failures[:40]))
    sys.exit(1)
print("the bad documents' runs are the computed ones")
PY
# A chooser whose weights are no counts, read from the document: NaN (every sum NaN, so no draw falls below one: no
# category, each of the five draws of the burst says so once and makes nothing), a negative first weight (its sum
# below any draw, so the multiplier's running sum takes every draw) and 10^9 coins (every draw a coin, either
# prefab). The crate struck five times by plan bursts on the fifth hit.
python3 - "$work" <<'PY' || fail "the chooser documents were not written"
import sys
work = sys.argv[1]
weights = {"nan": ("NaN", 0, 0), "negative": (-1, 0, 4), "huge": (1000000000, 0, 0)}
for case, (coins, heal, multiplier) in weights.items():
    chooser = (f'<pickups coins="{coins}" heal="{heal}" multiplier="{multiplier}" shield="0" clear="0" power="0" '
               'freeze="0"/>')
    open(f"{work}/{case}.xml", "w").write(f'<set_piece_script><level id="0" duration="3"><piece name="CrateStack"/>'
                                          f'{chooser}</level></set_piece_script>\n')
PY
burst_cases="nan negative huge"
{
    echo "at 1 invoke Player PlayerMover Resume"
    for frame in 10 11 12 13 14; do
        echo "at $frame invoke CrateStack(Clone)/Crate1 PickupItem TakeHit"
    done
    for pool in PickupCoin PickupCoins PickupHeal PickupMultiplier PickupShield PickupClear PickupPower PickupFreeze \
        PickupGem; do
        echo "every spawned $pool"
    done
} >"$work/burst_plan.txt"
for case in $burst_cases; do
    printf '<script start="0">%s</script>\n' \
        "$(for i in 0 1 2 3 4; do printf '<p id="%s"><s phase="set_piece"/><s phase="attack"/></p>' "$i"; done)" \
        >"$work/phases_$case.xml"
    export HOME="$bundle/home_$case"
    mkdir -p "$HOME"
    write_fight_plan "$HOME" <"$work/burst_plan.txt"
    write_fight_document "$HOME" phase_script "$work/phases_$case.xml"
    write_fight_document "$HOME" set_piece_script "$work/$case.xml"
    quiet_attacks "$HOME"
    run_bundle "$bundle" 300 --screen 480x320@1 --virtual-time --frame-clock 0.0333333 --random-seed 1 \
        --frames 20 --touch-script "$work/touches.txt" >"$work/$case.log"
    expect_status "$status" 0 "tavix-player on the $case chooser"
    expect_clean_log
    no_exceptions "$case"
done
python3 - "$work" "$names" "$burst_cases" <<'PY' || fail "the choosers' bursts are not the computed ones"
import sys
import prefs_lib, probe_frames
work, names, cases = sys.argv[1], sys.argv[2], sys.argv[3].split()
import re
t = prefs_lib.registry(names)
# Its text stands on the line after its name in the registry.
no_category = re.search(r'TEXT\(kMsgUnknownPickupCategory,\s*\\\s*"([^"]*)"', open(f"{names}/FightNames.h").read()).group(1)
failures = []
pools = ["PickupCoin", "PickupCoins", "PickupHeal", "PickupMultiplier", "PickupShield", "PickupClear", "PickupPower",
         "PickupFreeze", "PickupGem"]
want = {"nan": {}, "negative": {"PickupMultiplier": 5}, "huge": {"coins": 5}}
for case in cases:
    lines = open(f"{work}/{case}.log").read().split("\n")
    # The pools' live counts: none before the fifth hit, the burst's from it on (the run ends before they leave).
    live = {}
    for pool in pools:
        for frame, value in probe_frames.frames_of(lines, f"spawned {pool}").items():
            key = "coins" if case == "huge" and pool in ("PickupCoin", "PickupCoins") else pool
            live.setdefault(frame, {})
            live[frame][key] = live[frame].get(key, 0) + int(value.split()[0])
    nonzero = lambda f: {k: n for k, n in live.get(f, {}).items() if n}
    if any(nonzero(f) for f in range(2, 14)):
        failures.append(f"{case}: pickups before the fifth hit: {[nonzero(f) for f in range(2, 14)]}")
    for f in range(14, 20):
        if nonzero(f) != want[case]:
            failures.append(f"{case}: at frame {f} {nonzero(f)}, expected {want[case]}")
    unknown = sum(1 for l in lines if l == no_category)
    if unknown != (5 if case == "nan" else 0):
        failures.append(f"{case}: {unknown} lines of no category")
print("\n".join(failures))
sys.exit(1 if failures else 0)
PY
echo PASS
