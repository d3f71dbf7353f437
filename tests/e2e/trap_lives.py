"""The ground traps' lives in a fight probe's log: each time a pool copy is out, from the frame it is first found
to the last, with its place, the frame it shows and the readings of its frames."""
import re


def readings(log):
    """Every reading's values by frame."""
    out = {}
    for line in open(log):
        m = re.match(r"FightProbe: frame (\d+) (.*?): (.*)$", line.rstrip("\n"))
        if m:
            out.setdefault(m.group(2), {})[int(m.group(1))] = m.group(3)
    return out


def lives(log, copies, values=None):
    """The traps' lives in the order they were placed: copy, spawn frame, last frame out (None while still out at the
    run's end), place at the spawn, the first frame its sprite's renderer is on."""
    values = values or readings(log)
    found = []
    for copy in range(copies):
        name = f"GroundTrap(Clone){copy}"
        places = values.get(f"position {name}", {})
        shown = values.get(f"renderer {name}/MainSprite", {})
        last = max(places) if places else 0
        frame = 1
        while frame <= last:
            if places.get(frame, "missing") == "missing":
                frame += 1
                continue
            start = frame
            while frame <= last and places.get(frame, "missing") != "missing":
                frame += 1
            appear = next((f for f in range(start, frame) if shown.get(f) == "true"), None)
            found.append({"copy": copy, "name": name, "spawn": start, "end": frame - 1 if frame <= last else None,
                          "place": tuple(float(v) for v in places[start].split()), "appear": appear})
    return sorted(found, key=lambda life: life["spawn"])
