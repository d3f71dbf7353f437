#!/usr/bin/env bash
# The legacy animation script API inside tavix-player: the game object "Walker" has an Animation of two once-type
# clips of length 1, "Walk" (the default) and "Run", and E2E.AnimationScriptProbe. The probe plays Walk in Start
# and sets its speed to 2, queues Run with Play("Run", 1) at its third Update, and logs in every LateUpdate (after
# the frame's animation step) Time.time, Walk's time and enabled flag, IsPlaying("Run") and the state count. From
# the logged times the test computes Walk's time in every frame (twice the game time since Start), the step in
# which Walk reaches its end (and stops), and checks that the queued clone starts in that same step.
set -uo pipefail
player="$1"
data="$2"
tool="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the Animation component is not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
animation = [o for o in objects if o["class"] == "Animation"]
assert len(animation) == 1, animation
fields = animation[0]["fields"]
assert fields["m_PlayAutomatically"] is False and len(fields["m_Animations"]) == 2, fields
clips = [o for o in objects if o["class"] == "AnimationClip"]
assert sorted(c["fields"]["m_Name"] for c in clips) == ["Run", "Walk"], clips
assert all(c["fields"]["m_WrapMode"] == 1 for c in clips), clips
PY

run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 24
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "Runtime/Animation/|could not be played|NullReferenceException|TavixException" <<<"$output" \
    && fail "an error line from the animation script API"

python3 - "$output" <<'PY' || fail "the states did not follow the logged game times"
import re, sys
lines = [l for l in sys.argv[1].splitlines() if l.startswith("AnimationScriptProbe ")]
start = [re.fullmatch(r"AnimationScriptProbe Start at (\S+) played (\d)", l) for l in lines]
start = [m for m in start if m]
assert len(start) == 1 and start[0].group(2) == "1", lines[:3]
t0 = float(start[0].group(1))
queued = [re.fullmatch(r"AnimationScriptProbe Queued Run at (\S+) (\d)", l) for l in lines]
queued = [m for m in queued if m]
assert len(queued) == 1 and queued[0].group(2) == "1", queued
tq = float(queued[0].group(1))
frames = []
for l in lines:
    m = re.fullmatch(r"AnimationScriptProbe LateUpdate at (\S+) walk (\S+) (\d) run (\d) states (\d+)", l)
    if m:
        frames.append((float(m.group(1)), float(m.group(2)), m.group(3) == "1", m.group(4) == "1", int(m.group(5))))
assert len(frames) >= 12, "only %d LateUpdate lines" % len(frames)
assert frames[0][0] == t0, "the first LateUpdate is not in the Start frame"
# The third Update comes two frames after Start's.
assert tq == frames[2][0], (tq, frames[:3])

# Walk runs at speed 2 from the time of Start: it reaches its end (1) in the first step at or past t0 + 0.5, stops
# there (enabled off, time back to 0), and the queued clone of Run starts in that very step.
end = next(i for i, f in enumerate(frames) if 2.0 * (f[0] - t0) >= 1.0)
assert end > 2, (end, frames[:end + 1])
for i, (now, walk, enabled, run, states) in enumerate(frames[:end]):
    expected = 2.0 * (now - t0)
    assert abs(walk - expected) < 1e-6, "frame %d at %g: walk %g, expected %g" % (i, now, walk, expected)
    assert enabled, "frame %d at %g: Walk is not playing" % (i, now)
    assert not run, "frame %d at %g: Run plays before Walk ended" % (i, now)
    assert states == (3 if now >= tq else 2), "frame %d at %g: %d states" % (i, now, states)
now, walk, enabled, run, states = frames[end]
assert not enabled and walk == 0.0, "Walk still plays at %g (time %g)" % (now, walk)
assert run, "the queued Run did not start in the step where Walk ended (%g)" % now
assert states == 3, states
# The clone (speed 1, length 1) plays for the next second of game time.
for now, walk, enabled, run, states in frames[end:]:
    if now - frames[end][0] < 1.0:
        assert run and not enabled and states == 3, (now, walk, enabled, run, states)
PY
echo "PASS"
