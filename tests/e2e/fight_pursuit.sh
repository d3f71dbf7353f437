#!/usr/bin/env bash
# The boss's pursuit phase in the game's fight scene through the fight harness (virtual time, mode 0, the tutorial
# done, the player's mover resumed at frame 1): a fixture phase script whose first step is a pursuit and a fixture
# pursuit document of one level (one timed steady follow, the strike's two speeds, a recover delay, an extra time
# shorter than the second body's run clip). On 480x320@1 and 568x320@2 (screen class 3) each frame's readings follow
# what the test computes from the documents and the scene's clips: the phase's start clip and its engage event; the
# mover following the player's height less 110 at the follow's steady speed for the follow's time; the strike (its
# sound, its clip at the strike speed) and its second part on the second body (the large one on class 3) with the
# blend whose cue starts the next follow; the extra object made at the start falling by its gravity from where its
# start put it (the screen offset added) to its landing height, keyed there; the boss's strike object placed on it
# (with the boss at its depth) stunning the boss: the hit clip, the follower stopped, the object gone and allowed
# again, the knock-down at the clip's end and the recovery after the level's recover delay; damage to the level's
# energy ending the step at the next follow frame, the phase's end removing the extra object and playing the
# pursuit's own end clip, whose end event runs the second body: the body tweened to its target in the level's extra
# time, the run's sound loop starting, its completion releasing the pursuit so that the attack phase begins. Two runs
# give the same log. The 480x320@1 run's screenshot in the pursuit shows the boss's picture at its read place.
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

# The phase script: the pursuit first, then attack steps (the mode steps through five patterns).
cat >"$work/phase_script.xml" <<'XML'
<script start="0">
  <p id="0"><s phase="pursuit"/><s phase="attack"/></p>
  <p id="1"><s phase="attack"/></p>
  <p id="2"><s phase="attack"/></p>
  <p id="3"><s phase="attack"/></p>
  <p id="4"><s phase="attack"/></p>
</script>
XML
# The game's pursuit document with one level of the fixture's; no periodic traps (a spawn period of 0).
python3 - "$config/pursuit_script.xml" "$work/pursuit_script.xml" <<'PY' || fail "no fixture pursuit document"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
root.remove(root.find("levels"))
root.append(ET.fromstring('''<levels>
  <level id="0" recover="1.25" strike_speed="2" second_speed="1.5" energy="60" clock="50" hit_value="6"
         extra_value="0.9">
    <follows><Timed time="1.5" style="Steady" speed="60" keep="false"/></follows>
    <spawn value="0"/>
  </level>
</levels>'''))
tree.write(sys.argv[2])
PY

# The readings of every frame, and the frames the plan acts at (from the model of tests/e2e/pursuit_model.py).
readings() {
    cat <<'P'
at 1 invoke Player PlayerMover Resume
every field Boss FightController stateMachine.currentState
every field Boss FightController sequencer.currentPhase
every legacy Boss
every legacy BossSecondBody
every position BossMover
every position Boss
every position Player
every position BossSecondBody
every position ExtraObject(Clone)
every named ExtraObject(Clone)
every field ExtraObject(Clone) ExtraObject landingY
every field ExtraObject(Clone) DepthSortItem GetSortKey
every field Boss FightController stunned
every field Boss FightController sequencer.pursuitPhase.extraAllowed
every field Boss FightController sequencer.pursuitPhase.busy
every field Boss FightController energy
every field GameFlow GameFlowManager GetScreenOffset
every sounds
P
}
: >"$work/touches.txt"
frames=300
# The pursuit run on 480x320@1 takes a screenshot in the pursuit, its boss following the player.
shot_at=100
home_fields='{"m_Mode": 0, "m_TutorialDone": true, "m_PowerCharges": 2, "m_CommonBalance": 40, "m_PremiumBalance": 2,
              "m_Boosts": "00000", "m_StartPattern": ""}'
# run NAME SCREEN PLAN: a run of the plan's file on the screen, its probe lines in $work/NAME.lines.
run() {
    harness_bundle "$1" "$home_fields"
    write_fight_plan "$bundle/home_$1" <"$3"
    write_fight_document "$bundle/home_$1" phase_script "$work/phase_script.xml"
    write_fight_document "$bundle/home_$1" pursuit_script "$work/pursuit_script.xml"
    local shot=()
    [ "$1" = a480 ] && shot=(--screenshot-at "$shot_at:$work/a480.png")
    play "$bundle/home_$1" "$work/$1.log" "$frames" "$2" "$work/touches.txt" "${shot[@]}"
    no_exceptions "$1"
    grep "^FightProbe: " "$work/$1.log" >"$work/$1.lines"
}

for screen in 480x320@1 568x320@2; do
    tag="${screen%%x*}"
    # A first run reads where the extra object lands (its draws come before any planned act); the plan then puts the
    # boss's strike object on it, with the boss at its depth, in the second follow.
    readings >"$work/read_$tag.txt"
    run "r$tag" "$screen" "$work/read_$tag.txt"
    readings >"$work/plan_$tag.txt"
    python3 "$(dirname "$0")/pursuit_model.py" plan "$work/r$tag.lines" "$scene" "$work/pursuit_script.xml" \
        >>"$work/plan_$tag.txt" || fail "no plan from the reading run on $screen"
    run "a$tag" "$screen" "$work/plan_$tag.txt"
    python3 "$(dirname "$0")/pursuit_model.py" check "$work/a$tag.lines" "$scene" "$work/pursuit_script.xml" \
        "$work/plan_$tag.txt" "$screen" || fail "the pursuit's readings on $screen are not the computed ones"
done
# The screenshot of run a480 in the pursuit phase: the boss's picture (its background just inside its outline) where
# the boss's place read at the screenshot's frame puts it.
python3 - "$work/a480" "$(dirname "$config")/art/fight.json" "$names" <<'PY' || fail "the pursuing boss is not drawn where it stands"
import json, sys
import prefs_lib, probe_frames
from fight_pixels import drawn
from png_rows import load
run, art_file, names = sys.argv[1:4]
t = prefs_lib.registry(names)
lines = open(run + ".log").read().split("\n")
frame = probe_frames.shot_frame(lines)
assert frame is not None, "no screenshot"
phase = probe_frames.frames_of(lines, "field Boss FightController sequencer.currentPhase")[frame]
assert phase == "TavixGame.BossPursuitPhase", (frame, phase)
boss = next(i for i in json.load(open(art_file))["images"] if i["name"] == "fight_boss")
at = [float(v) for v in probe_frames.frames_of(lines, "position Boss")[frame].split()]
_, _, rows = load(run + ".png")
# Inside the picture's outline (3 wide), clear of its label in the middle.
misses = drawn(rows, boss, at, 3 + 2)
assert not misses, (frame, at, misses)
PY
run b480 480x320@1 "$work/plan_480.txt"
cmp -s "$work/a480.lines" "$work/b480.lines" || { diff "$work/a480.lines" "$work/b480.lines" | head; fail "two runs differ"; }
echo PASS
