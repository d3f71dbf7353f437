"""The fight probe's log lines read back: a reading's values by the probe's frame."""
import re


def frames_of(lines, reading):
    """The reading's value at each frame the lines log it, the last one of a frame kept."""
    out = {}
    for line in lines:
        m = re.match(r"FightProbe: frame (\d+) " + re.escape(reading) + ": (.*)$", line)
        if m:
            out[int(m.group(1))] = m.group(2)
    return out
