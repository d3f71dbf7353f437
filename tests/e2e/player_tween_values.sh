#!/usr/bin/env bash
# Value tweens inside tavix-player on a fixed frame clock: E2E.TweenValueProbe launches a float tween (Linear,
# 1 s), a Vector3 tween with its easing given by name and a ping-pong float from its Start, and logs every
# callback with the frame's delta time. Every logged value is recomputed here from the launch arguments, the
# easing formula and the summed delta times in single precision: the last update lands exactly on the end value,
# each tween that ends completes once, and the ping-pong's start and complete callbacks come in the cycle's order.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 50 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"
grep -q "Exception" <<<"$output" && fail "a script raised"
grep -q "^TweenEngine: " <<<"$output" && fail "the tween engine logged a complaint"

python3 - "$output" <<'PY' || fail "a logged value differs from its formula"
import re, struct, sys

log = sys.argv[1]
failures = []

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]

number = r"(-?[0-9.E+-]+|NaN|-?Infinity)"
vec = rf"\({number}, {number}, {number}\)"

def launch(pattern):
    m = re.search(pattern, log, re.M)
    if not m:
        failures.append(f"no launch line {pattern}")
        return None
    return m.groups()

def linear(s, e, t):
    return f32(s + f32(f32(e - s) * min(max(t, 0.0), 1.0)))

def cubic_in_out(s, e, t):
    c, u = e - s, 2 * t
    if u < 1:
        return c / 2 * u ** 3 + s
    v = u - 2
    return c / 2 * (v ** 3 + 2) + s

def close(actual, expected):
    return abs(actual - expected) <= 2e-6 * max(1.0, abs(expected))

# The cycle in single precision: each step applies the progress so far, then adds its frame's delta time; the
# step that sees the end reached finishes on the exact end (or start, after a return run).
def replay(steps, duration, value_at, loops):
    elapsed, progress, reversed_run = 0.0, 0.0, False
    expected, events = [], []
    for dt in steps:
        if (progress > 0) if reversed_run else (progress < 1):
            expected.append(value_at(progress))
            elapsed = f32(elapsed + dt)
            fraction = f32(elapsed / duration)
            progress = f32(1 - fraction) if reversed_run else fraction
            events.append("step")
        else:
            progress = 1.0 if progress > 0.5 else 0.0
            expected.append(value_at(progress))
            events.append("finish")
            if not loops:
                break
            reversed_run = not reversed_run
            elapsed = 0.0
    return expected, events

def check_run(name, pattern, start_end, duration, curve, loops, parse):
    lines = re.findall(rf"^TweenValue: {name} {pattern} dt {number}$", log, re.M)
    if not lines:
        failures.append(f"no {name} updates")
        return [], []
    values = [parse(line[:-1]) for line in lines]
    steps = [float(line[-1]) for line in lines]
    s, e = start_end
    def value_at(p):
        return [curve(a, b, p) for a, b in zip(s, e)]
    expected, events = replay(steps, duration, value_at, loops)
    if not loops and len(expected) != len(values):
        failures.append(f"{name}: {len(values)} updates, expected {len(expected)} (then the end)")
    for i, (got, want) in enumerate(zip(values, expected)):
        for axis, (a, b) in enumerate(zip(got, want)):
            if not close(a, b):
                failures.append(f"{name} update {i} axis {axis}: logged {a!r}, expected {b!r}")
    return values, events

got = launch(rf"^TweenValue: launch float from {number} to {number} duration {number} ease Linear$")
if got:
    s, e, d = map(float, got)
    values, _ = check_run("float", number, ([s], [e]), f32(d), linear, False, lambda g: [float(g[0])])
    if values and values[-1] != [e]:
        failures.append(f"float: the last update {values[-1]} is not exactly {e}")
    if len(re.findall(r"^TweenValue: float done$", log, re.M)) != 1:
        failures.append("float: not exactly one complete callback")
    last_update = max(i for i, l in enumerate(log.splitlines()) if l.startswith("TweenValue: float "))
    if not log.splitlines()[last_update].startswith("TweenValue: float done"):
        failures.append("float: the complete callback is not the last of its callbacks")

got = launch(rf"^TweenValue: launch vector from {vec} to {vec} duration {number} ease CubicInOut$")
if got:
    g = list(map(float, got))
    values, _ = check_run("vector", vec, (g[0:3], g[3:6]), f32(g[6]), cubic_in_out, False,
                          lambda t: [float(x) for x in t])
    if values and values[-1] != g[3:6]:
        failures.append(f"vector: the last update {values[-1]} is not exactly {g[3:6]}")
    if len(re.findall(r"^TweenValue: vector done$", log, re.M)) != 1:
        failures.append("vector: not exactly one complete callback")

got = launch(rf"^TweenValue: launch ping from {number} to {number} duration {number} ease Linear$")
if got:
    s, e, d = map(float, got)
    values, events = check_run("ping", number, ([s], [e]), f32(d), linear, True, lambda g: [float(g[0])])
    # Without a loop delay each restart begins inside the finish: its start callback precedes the complete.
    ping = [l[len("TweenValue: ping "):] for l in log.splitlines() if l.startswith("TweenValue: ping ")]
    kinds = ["start" if l == "start" else "done" if l == "done" else "update" for l in ping]
    expected_kinds = ["start"]
    for event in events:
        expected_kinds.append("update")
        if event == "finish":
            expected_kinds += ["start", "done"]
    if kinds[:len(expected_kinds)] != expected_kinds:
        failures.append(f"ping: callbacks {kinds}, expected {expected_kinds}")
    if events.count("finish") < 3:
        failures.append(f"ping: only {events.count('finish')} runs finished")
    finishes = [v for v, ev in zip(values, events) if ev == "finish"]
    if finishes[:4] != [[e], [s], [e], [s]][:len(finishes[:4])]:
        failures.append(f"ping: runs ended on {finishes}, expected alternately {e} and {s}")

for failure in failures:
    print("MISMATCH:", failure)
sys.exit(1 if failures else 0)
PY
echo "PASS"
