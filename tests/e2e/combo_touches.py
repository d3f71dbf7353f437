"""The combo row's touch runs read back: the boxes of the scene and the walker's prefab, the walkers in the order they
came out, and the pad tap whose live strike box meets a walker where a run's readings put it."""
import glob
import json
import os

import probe_frames


def nums(text):
    return [float(v) for v in text.split()[:3]]


def box(objects, name):
    """The box collider's size and centre on the object of the name among the description's objects."""
    go = next(o for o in objects.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    b = next(o for o in objects.values()
             if o["class"] == "BoxCollider" and o["fields"]["m_GameObject"] == "@" + go["id"])
    return b["fields"]["m_Size"], b["fields"]["m_Center"]


def prefab_box(content, prefab):
    """The box of a prefab in the content's shared files."""
    for path in sorted(glob.glob(os.path.join(content, "shared", "*.json"))):
        objects = {o["id"]: o for o in json.load(open(path))["objects"]}
        if any(o["class"] == "GameObject" and o["fields"]["m_Name"] == prefab for o in objects.values()):
            return box(objects, prefab)
    raise SystemExit(f"no prefab {prefab}")


def overlap(a, a_size, b, b_size, b_centre):
    return (abs(a[0] - (b[0] + b_centre["x"])) < (a_size["x"] + b_size["x"]) / 2 and
            abs(a[1] - (b[1] + b_centre["y"])) < (a_size["y"] + b_size["y"]) / 2)


class Run:
    """One run's probe lines in WORK/NAME.lines."""

    def __init__(self, work, name):
        self.lines = open(f"{work}/{name}.lines").read().split("\n")
        self.cache = {}

    def __call__(self, reading):
        if reading not in self.cache:
            self.cache[reading] = probe_frames.frames_of(self.lines, reading)
        return self.cache[reading]

    def walkers(self):
        """The boss's units in the order they came out, each its name and first frame: a pooled copy out again is
        another unit."""
        out, before = [], set()
        for f, v in sorted(self("tag BossUnit").items()):
            words = v.split()
            now = set(words[1].split(",")) if len(words) > 1 else set()
            out += [(name, f) for name in sorted(now - before)]
            before = now
        return out

    def span(self, walker, first):
        """The frames from FIRST the unit out then stays out: to the first frame its name is missing."""
        at = self(f"position {walker}")
        end = first
        while at.get(end, "missing") != "missing":
            end += 1
        return range(first, end)

    def live_meeting(self, walker, walker_size, first):
        """The first frame of the unit out at FIRST whose readings put the live strike box over it; the contact comes
        in the next frame's physics step."""
        colliders, boxes, at = self("collider AttackHitBox"), self("position AttackHitBox"), self(f"position {walker}")
        for f in self.span(walker, first):
            c = colliders[f].split()
            if c[1] == "true" and overlap(
                    nums(at[f]), walker_size, nums(boxes[f]), {"x": float(c[7]), "y": float(c[8])},
                    {"x": float(c[3]), "y": float(c[4])}):
                return f
        return None


def live_frames(run, tap):
    """The strike box's live frames after a tap at TAP: each its frames after the tap, its place from the player and
    its collider's centre and size."""
    colliders, boxes, players = run("collider AttackHitBox"), run("position AttackHitBox"), run("position Player")
    live = []
    for k in range(0, 20):
        c = colliders[tap + k].split()
        if c[1] == "true":
            b, p = nums(boxes[tap + k]), nums(players[tap + k])
            live.append((k, (b[0] - p[0], b[1] - p[1]), {"x": float(c[3]), "y": float(c[4])},
                         {"x": float(c[7]), "y": float(c[8])}))
    return live


def tap_for(run, live, walker, first, walker_size, after):
    """The first tap frame from AFTER whose live box, standing from the player as it stood after the calibration tap,
    meets the unit out at FIRST where RUN's readings put it: the tap's frame and the meeting's."""
    at, players, out = run(f"position {walker}"), run("position Player"), run.span(walker, first)

    def meets(t, k):
        frame = next((entry for entry in live if entry[0] == k), None)
        if frame is None or t + k not in out:
            return False
        _, (dx, dy), centre, size = frame
        p = nums(players[t + k])
        return overlap(nums(at[t + k]), walker_size, (p[0] + dx, p[1] + dy), size, centre)

    # The box over the walker on every frame it is live, so the contact hangs on no single frame's edge.
    for t in range(after, max(players) - 20):
        if all(meets(t, k) for k, _, _, _ in live):
            return t, t + live[0][0]
    return None
