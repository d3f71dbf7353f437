"""The guided first fight's runs on the fight harness: the fixed stick's touches, the frames of the steps' lines and
the frame a delayed call runs in."""
import json
import os


def stick_place(prefabs_folder):
    """The fixed stick's place on the design screen, from its prefab's root."""
    objects = json.load(open(os.path.join(prefabs_folder, "MovePad.json")))["objects"]
    by_id = {o["id"]: o for o in objects}
    return by_id[objects[0]["fields"]["m_Component"][0]["component"][1:]]["fields"]["m_LocalPosition"]


def point(x, y):
    """A touch script's point of a design position: y from the top of the 480 x 320 screen."""
    return "%g   %g" % (x, 320 - y)


def stick_stretches(place, stretches):
    """Touch lines holding the stick 20 points right of its place over each (first, last) frame pair."""
    lines = []
    for start, end in stretches:
        lines += [f"f{start}     began   0   " + point(place["x"], place["y"]),
                  f"f{start + 1}     moved   0   " + point(place["x"] + 20, place["y"]),
                  f"f{end}     ended   0   " + point(place["x"] + 20, place["y"])]
    return lines


def step_lines(lines, prefix):
    """(frame, step) of each step's line: a line comes among a frame's updates, before that frame's readings, so it
    belongs to the frame of the next reading."""
    logged, waiting = [], []
    for line in lines:
        if line.startswith("FightProbe: frame "):
            logged += [(int(line.split()[2]), step) for step in waiting]
            waiting = []
        elif line.startswith(prefix):
            waiting.append(int(line[len(prefix):]))
    return logged


def due(time, frame, seconds):
    """The frame a call invoked in frame runs in: the first whose game time reaches the call's time plus the delay
    (the readings are the clock's singles, the delays whole numbers of frames: a thousandth covers their rounding)."""
    at = time[frame] + seconds
    return next(f for f in sorted(time) if f > frame and time[f] >= at - 1e-3)
