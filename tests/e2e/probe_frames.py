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


def shot_frame(lines):
    """The probe's frame of the run's screenshot: the last one it logged before the player wrote it; None when the
    player wrote none."""
    frame = None
    for line in lines:
        m = re.match(r"FightProbe: frame (\d+) ", line)
        if m:
            frame = int(m.group(1))
        if line.startswith("tavix-player: presented frame ") and " written to " in line:
            return frame
    return None


class RunChecks:
    """A test's runs read from WORK/RUN.log and the failures its checks gather, printed at the end."""

    def __init__(self, work):
        self.work = work
        self.failures = []

    def log(self, run):
        return [l.rstrip("\n") for l in open(f"{self.work}/{run}.log")]

    def lines(self, run):
        return [l for l in self.log(run) if l.startswith("FightProbe: frame ")]

    def one(self, run, frame, reading):
        """The reading's one value at the frame; a missing or repeated line is a failure."""
        prefix = f"FightProbe: frame {frame} {reading}: "
        found = [l[len(prefix):] for l in self.lines(run) if l.startswith(prefix)]
        if len(found) != 1:
            self.failures.append(f"run {run}: {len(found)} lines for frame {frame} {reading}")
            return ""
        return found[0]

    def errors(self, run):
        """The run's error lines: each error's message is the line before its stack's first frame."""
        lines = self.log(run)
        return [lines[i - 1] for i, l in enumerate(lines)
                if re.match(r"^TavixEngine\.Debug:Log(Error|AsError|Exception)", l) and i > 0]

    def expect(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}: {actual!r}, expected {expected!r}")

    def finish(self):
        for f in self.failures:
            print(f)
        return 1 if self.failures else 0
