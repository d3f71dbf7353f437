"""Single-precision numbers as the probes' logs write them (the round-trip form of a single)."""
import struct


def f32(x):
    """The value as a single holds it."""
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def r(x):
    """The round-trip text of a single: integers without a fraction, others by the shortest digits that read back."""
    v = f32(x)
    if v == int(v):
        return str(int(v))
    for digits in range(1, 10):
        text = "%.*g" % (digits, v)
        if f32(text) == v:
            return text
    return repr(v)


def round_trip(x):
    """The runtime's "R" text of a single: 7 significant digits when they read back to the value, else 9."""
    v = f32(x)
    if v == int(v) and abs(v) < 1e7:
        return str(int(v))
    text = "%.7g" % v
    if f32(text) != v:
        text = "%.9g" % v
    return text.replace("e", "E")
