#!/usr/bin/env bash
# The Animation component inside tavix-player, on a level built by tavix-data: the game object "Animated" plays,
# automatically, the looping clip "Swing" (range [0, 1] from its float curve's keys), whose events call its
# E2E.AnimationProbe: OnStep(0.75) at 0.3 and OnEnd() at 1.0. The probe logs the game time when it wakes (the
# clip starts then) and at every LateUpdate, which follows the legacy animation's step in each frame. From those
# times the test derives, frame by frame, which events the step must fire (an event fires in the frame whose step
# carries the clip's time past it, or onto it), and finds exactly those event lines, in order, and no error line.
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
assert fields["m_PlayAutomatically"] is True and fields["m_AnimatePhysics"] is False, fields
assert fields["m_CullingType"] == 0 and len(fields["m_Animations"]) == 1, fields
assert fields["m_Animation"] == fields["m_Animations"][0], fields
PY

run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 32
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "Runtime/Animation/|Unknown wrapMode|could not be played|must be marked as Legacy|Default clip could not|Failed to call AnimationEvent" \
    <<<"$output" && fail "an error line from the animation"

python3 - "$output" <<'PY' || fail "the events did not fire as the game times say"
import re, sys
lines = [l for l in sys.argv[1].splitlines() if l.startswith("AnimationProbe ")]
awake = [l for l in lines if l.startswith("AnimationProbe Awake at ")]
assert len(awake) == 1, awake
start = float(awake[0].rsplit(" ", 1)[1])
frames = [float(l.rsplit(" ", 1)[1]) for l in lines if l.startswith("AnimationProbe LateUpdate at ")]
assert len(frames) >= 30, "only %d LateUpdate lines" % len(frames)
assert frames[-1] - start > 2.5, "the clip did not loop at least twice"

# The events a step from clip time a to b (unwrapped, a < b, one loop at most) fires, in order: those in (a, b]
# of the clip's timeline [0, 1], looping through its end.
events = [(0.3, "event OnStep(0.75)"), (1.0, "event OnEnd()")]
def fired(a, b):
    out = []
    loop = int(a // 1.0)
    for n in (loop, loop + 1):
        for time, what in events:
            if a < n + time <= b:
                out.append(what)
    return out

expected = []
previous = start
for now in frames:
    expected += ["%s at %.9g" % (what, now) for what in fired(previous - start, now - start)]
    expected.append("LateUpdate at %.9g" % now)
    previous = now
# What the probe logged after its Awake, up to its last LateUpdate.
seen = [l[len("AnimationProbe "):] for l in lines[lines.index(awake[0]) + 1:]]
seen = seen[:len(expected)]
if seen != expected:
    for i, (s, e) in enumerate(zip(seen, expected)):
        if s != e:
            print("line %d: logged %r, expected %r" % (i, s, e))
            break
    sys.exit(1)
steps = sum(1 for e in expected if "OnStep" in e)
ends = sum(1 for e in expected if "OnEnd" in e)
assert steps >= 3 and ends >= 2, (steps, ends)
PY
echo "PASS"
