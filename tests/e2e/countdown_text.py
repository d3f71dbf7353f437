"""The countdown label's text of a count, by its rule: two units, the floating remainders keeping the first
operand's sign, each number in the float's default text form ("NaN", "Infinity", "-Infinity", no ".0"); the
suffixes are the registry's texts, passed by constant name."""
import math


def fmod(a, b):
    """C's fmod, which answers NaN for an infinite or undefined first operand where Python's raises."""
    return math.nan if math.isinf(a) or math.isnan(a) else math.fmod(a, b)


def floor(a):
    return a if math.isinf(a) or math.isnan(a) else float(math.floor(a))


def number(v):
    if math.isnan(v):
        return "NaN"
    if math.isinf(v):
        return "Infinity" if v > 0 else "-Infinity"
    r = repr(float(v))
    return r[:-2] if r.endswith(".0") else r


def remaining(v, names):
    s, m = fmod(v, 60), fmod(floor(v / 60), 60)
    h, d = fmod(floor(v / 3600), 24), floor(v / 86400)
    if d > 0:
        return number(d) + names["DaysSuffix"] + number(h) + names["HoursAfterDaysSuffix"]
    if h > 0:
        return number(h) + names["HoursSuffix"] + number(m) + names["MinutesAfterHoursSuffix"]
    if m > 0:
        return number(m) + names["MinutesSuffix"] + number(s) + names["SecondsSuffix"]
    return number(s) + names["SecondsSuffix"]
