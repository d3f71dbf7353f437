#!/usr/bin/env bash
# The tween engine from script code inside tavix-player: E2E.TweenProbe logs the 32 easing curves at three inputs
# each, the punch decay, the angle step, a Vector3 path evaluated and measured, a path of the level's transforms
# evaluated and measured, and the position of an object placed on either path; every value is recomputed here
# from the curves' and the Catmull-Rom path's formulas. A one-point path raises IndexOutOfRangeException, which
# the engine logs, and the next frame runs.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 3 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

expect_line "Tween: traced" "the traces through the gizmo natives"
expect_line "Tween: one point" "the one-point path"
grep -q "IndexOutOfRangeException" <<<"$output" || fail "the one-point path raised no index error"
grep -qF "Tween: not reached" <<<"$output" && fail "the one-point path did not raise"
expect_line "Tween: frame 3" "the frame after the exception"
[ "$(grep -c "Exception" <<<"$output")" -ge 1 ] || fail "the exception was not logged"

python3 - "$output" <<'PY' || fail "a logged value differs from its formula"
import math, re, sys

log = sys.argv[1]
c_half_pi, c_pi, c_two_pi = 1.5707964, 3.1415927, 6.2831855

def bounce_out(s, e, t):
    c = e - s
    if t < 0.36363637: return c * (7.5625 * t * t) + s
    if t < 0.72727275: v = t - 0.54545456; return c * (7.5625 * v * v + 0.75) + s
    if t < 2.5 / 2.75: v = t - 0.8181818; return c * (7.5625 * v * v + 0.9375) + s
    v = t - 0.95454544; return c * (7.5625 * v * v + 0.984375) + s

def in_out(u_first, u_second):
    return lambda s, e, t: u_first(s, e - s, 2 * t) if 2 * t < 1 else u_second(s, e - s, 2 * t)

def elastic_in(s, e, t):
    c = e - s
    if t == 0: return s
    if t == 1: return c + s
    v = t - 1
    return s - c * 2 ** (10 * v) * math.sin((v - 0.075) * c_two_pi / 0.3)

def elastic_out(s, e, t):
    c = e - s
    if t == 0: return s
    if t == 1: return c + s
    return c * 2 ** (-10 * t) * math.sin((t - 0.075) * c_two_pi / 0.3) + c + s

def elastic_in_out(s, e, t):
    c = e - s
    if t == 0: return s
    u = 2 * t
    if u == 2: return c + s
    v = u - 1
    if u < 1: return s - 0.5 * c * 2 ** (10 * v) * math.sin((v - 0.075) * c_two_pi / 0.3)
    return s + c + 0.5 * c * 2 ** (-10 * v) * math.sin((v - 0.075) * c_two_pi / 0.3)

def spring(s, e, t):
    w = min(max(t, 0.0), 1.0)
    return s + (e - s) * (w + math.sin(c_pi * w * (0.2 + 2.5 * w ** 3)) * (1 - w) ** 2.2) * (1 + 1.2 * (1 - w))

curves = {
    "QuadIn": lambda s, e, t: (e - s) * t * t + s,
    "QuadOut": lambda s, e, t: -(e - s) * t * (t - 2) + s,
    "QuadInOut": in_out(lambda s, c, u: c / 2 * u * u + s, lambda s, c, u: -c / 2 * ((u - 1) * (u - 3) - 1) + s),
    "CubicIn": lambda s, e, t: (e - s) * t ** 3 + s,
    "CubicOut": lambda s, e, t: (e - s) * ((t - 1) ** 3 + 1) + s,
    "CubicInOut": in_out(lambda s, c, u: c / 2 * u ** 3 + s, lambda s, c, u: c / 2 * ((u - 2) ** 3 + 2) + s),
    "QuartIn": lambda s, e, t: (e - s) * t ** 4 + s,
    "QuartOut": lambda s, e, t: -(e - s) * ((t - 1) ** 4 - 1) + s,
    "QuartInOut": in_out(lambda s, c, u: c / 2 * u ** 4 + s, lambda s, c, u: -c / 2 * ((u - 2) ** 4 - 2) + s),
    "QuintIn": lambda s, e, t: (e - s) * t ** 5 + s,
    "QuintOut": lambda s, e, t: (e - s) * ((t - 1) ** 5 + 1) + s,
    "QuintInOut": in_out(lambda s, c, u: c / 2 * u ** 5 + s, lambda s, c, u: c / 2 * ((u - 2) ** 5 + 2) + s),
    "SineIn": lambda s, e, t: (e - s) - (e - s) * math.cos(t * c_half_pi) + s,
    "SineOut": lambda s, e, t: (e - s) * math.sin(t * c_half_pi) + s,
    "SineInOut": lambda s, e, t: -(e - s) / 2 * (math.cos(c_pi * t) - 1) + s,
    "ExpoIn": lambda s, e, t: (e - s) * 2 ** (10 * (t - 1)) + s,
    "ExpoOut": lambda s, e, t: (e - s) * (1 - 2 ** (-10 * t)) + s,
    "ExpoInOut": in_out(lambda s, c, u: c / 2 * 2 ** (10 * (u - 1)) + s,
                        lambda s, c, u: c / 2 * (2 - 2 ** (-10 * (u - 1))) + s),
    "CircIn": lambda s, e, t: -(e - s) * (math.sqrt(1 - t * t) - 1) + s if abs(t) <= 1 else math.nan,
    "CircOut": lambda s, e, t: (e - s) * math.sqrt(1 - (t - 1) ** 2) + s if abs(t - 1) <= 1 else math.nan,
    "CircInOut": in_out(lambda s, c, u: -c / 2 * (math.sqrt(1 - u * u) - 1) + s if abs(u) <= 1 else math.nan,
                        lambda s, c, u: c / 2 * (math.sqrt(1 - (u - 2) ** 2) + 1) + s if abs(u - 2) <= 1 else math.nan),
    "Linear": lambda s, e, t: s + (e - s) * min(max(t, 0.0), 1.0),
    "Spring": spring,
    "BounceIn": lambda s, e, t: (e - s) - bounce_out(0, e - s, 1 - t) + s,
    "BounceOut": bounce_out,
    "BounceInOut": lambda s, e, t: ((e - s) - bounce_out(0, e - s, 1 - 2 * t)) * 0.5 + s if t < 0.5
                   else bounce_out(0, e - s, 2 * t - 1) * 0.5 + (e - s) * 0.5 + s,
    "BackIn": lambda s, e, t: (e - s) * t * t * (2.70158 * t - 1.70158) + s,
    "BackOut": lambda s, e, t: (e - s) * ((t - 1) ** 2 * (2.70158 * (t - 1) + 1.70158) + 1) + s,
    "BackInOut": in_out(lambda s, c, u: c / 2 * (u * u * (3.5949094 * u - 2.5949094)) + s,
                        lambda s, c, u: c / 2 * ((u - 2) ** 2 * (3.5949094 * (u - 2) + 2.5949094) + 2) + s),
    "ElasticIn": elastic_in,
    "ElasticOut": elastic_out,
    "ElasticInOut": elastic_in_out,
}

def close(actual, expected, scale=1.0):
    if math.isnan(expected):
        return math.isnan(actual)
    return abs(actual - expected) <= 2e-6 * max(scale, abs(expected))

failures = []
def check(what, actual, expected, scale=1.0):
    if not close(actual, expected, scale):
        failures.append(f"{what}: logged {actual!r}, expected {expected!r}")

number = r"(-?[0-9.E+-]+|NaN|-?Infinity)"
seen = set()
for name, s, e, t, value in re.findall(rf"^Tween: (\w+) {number} {number} {number} = {number}$", log, re.M):
    if name not in curves:
        continue
    s, e, t, value = float(s), float(e), float(t), float(value)
    seen.add(name)
    check(f"{name}({s}, {e}, {t})", value, curves[name](s, e, t), abs(s) + abs(e))
missing = set(curves) - seen
if missing:
    failures.append(f"curves not logged: {sorted(missing)}")

def logged(pattern):
    m = re.search(pattern, log, re.M)
    if not m:
        failures.append(f"no line matching {pattern}")
        return None
    return [float(g) for g in m.groups()]

for v in (0.05, 0.25, 0.6):
    got = logged(rf"^Tween: PunchDecay 2 {v} = {number}$")
    if got:
        check(f"PunchDecay(2, {v})", got[0], 2 ** (-10 * v) * 2 * math.sin(v * c_two_pi / 0.3), 2.0)
got = logged(rf"^Tween: AngleLerp 350 10 0.5 = {number}$")
if got:
    check("AngleLerp", got[0], 350 + ((360 - 350) + 10) * 0.5)

def control_points(p):
    n = len(p)
    c = [None] + list(p) + [None]
    c[0] = [2 * a - b for a, b in zip(c[1], c[2])]
    c[n + 1] = [2 * a - b for a, b in zip(c[n], c[n - 1])]
    if sum((a - b) ** 2 for a, b in zip(c[1], c[n])) < 9.9999994e-11:
        c[0], c[n + 1] = c[n - 1], c[2]
    return c

def path_point(c, t):
    sections = len(c) - 3
    k = min(math.floor(t * sections), sections - 1)
    u = t * sections - k
    a, b, cc, d = c[k], c[k + 1], c[k + 2], c[k + 3]
    return [0.5 * ((-a[i] + 3 * b[i] - 3 * cc[i] + d[i]) * u ** 3 + (2 * a[i] - 5 * b[i] + 4 * cc[i] - d[i]) * u * u
                   + (-a[i] + cc[i]) * u + 2 * b[i]) for i in range(3)]

def measure(p):
    c = control_points(p)
    samples = 20 * len(p)
    previous, length = path_point(c, 0), 0.0
    for i in range(1, samples + 1):
        current = path_point(c, i / samples)
        length += math.dist(previous, current)
        previous = current
    return length

def check_point(what, pattern, expected):
    got = logged(pattern)
    if got:
        for axis, (a, x) in enumerate(zip(got, expected)):
            check(f"{what} axis {axis}", a, x, 10.0)

vec = rf"\({number}, {number}, {number}\)"
points = [[0, 0, 0], [2, 3, -1], [5, -1, 2], [-4, 2, 7]]
transforms = [[1, 0, 0], [4, 2, -1], [6, -3, 2]]
for t in (0, 0.4, 1, 1.2):
    check_point(f"EvaluatePath points {t}", rf"^Tween: EvaluatePath points {t} = {vec}$",
                path_point(control_points(points), t))
got = logged(rf"^Tween: MeasurePath points = {number}$")
if got:
    check("MeasurePath points", got[0], measure(points), 10.0)
check_point("EvaluatePath transforms", rf"^Tween: EvaluatePath transforms 0.25 = {vec}$",
            path_point(control_points(transforms), 0.25))
got = logged(rf"^Tween: MeasurePath transforms = {number}$")
if got:
    check("MeasurePath transforms", got[0], measure(transforms), 10.0)
# Placing moves the object and leaves its scale alone.
got = logged(rf"^Tween: placed {vec} scale {vec}$")
if got:
    for axis, (a, x) in enumerate(zip(got[:3], path_point(control_points(transforms), 0.75))):
        check(f"placed axis {axis}", a, x, 10.0)
    if got[3:] != [2.0, 2.0, 2.0]:
        failures.append(f"the scale changed: {got[3:]}")
check_point("placed again", rf"^Tween: placed again {vec}$", path_point(control_points(points), 0.6))

for failure in failures:
    print("MISMATCH:", failure)
sys.exit(1 if failures else 0)
PY
echo "PASS"
