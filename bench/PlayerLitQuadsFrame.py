#!/usr/bin/env python3
# PlayerLitQuadsFrame: tavix-player's processor time per frame on a generated level of 10,000 lit quads (the first
# level's camera, directional light, lit material and quad mesh, the quad placed on a 100 x 100 grid), played
# headless on virtual time. A run of few frames is taken from a run of many, so start-up and loading drop out;
# the figure is the median of 5 and counts every thread of the process (Mesa's rasteriser threads included).
# Usage: PlayerLitQuadsFrame.py PLAYER TOOL DATA_FOLDER [--summary]   (--summary: one row of scripts/bench.sh's table)
import json, os, resource, shutil, statistics, subprocess, sys, tempfile

GRID_SIDE = 100
FEW_FRAMES, MANY_FRAMES = 20, 220
RUNS = 5

here = os.path.dirname(os.path.abspath(__file__))
player, tool, data = sys.argv[1], sys.argv[2], sys.argv[3]
summary = "--summary" in sys.argv[4:]

def level():
    source = json.load(open(os.path.join(here, "..", "tests", "fixtures", "first_level", "mainData.json")))
    dropped = {"slab", "slabT", "slabF", "slabR", "hero", "heroT", "heroR", "badge", "texel"}
    objects = [o for o in source["objects"] if o.get("id") not in dropped]
    for o in objects:
        if o.get("id") == "camC":
            o["fields"]["orthographic size"] = GRID_SIDE / 2 + 1
    for i in range(GRID_SIDE * GRID_SIDE):
        x, y = i % GRID_SIDE - GRID_SIDE / 2 + 0.5, i // GRID_SIDE - GRID_SIDE / 2 + 0.5
        objects += [
            {"id": f"q{i}", "class": "GameObject",
             "fields": {"m_Name": f"Quad{i}", "m_IsActive": True,
                        "m_Component": [{"first": 4, "second": f"@q{i}T"}, {"first": 33, "second": f"@q{i}F"},
                                        {"first": 23, "second": f"@q{i}R"}]}},
            {"id": f"q{i}T", "class": "Transform",
             "fields": {"m_GameObject": f"@q{i}", "m_LocalPosition": {"x": x, "y": y, "z": 0},
                        "m_LocalScale": {"x": 0.8, "y": 0.8, "z": 1}}},
            {"id": f"q{i}F", "class": "MeshFilter", "fields": {"m_GameObject": f"@q{i}", "m_Mesh": "@quad"}},
            {"id": f"q{i}R", "class": "MeshRenderer", "fields": {"m_GameObject": f"@q{i}", "m_Materials": ["@clay"]}},
        ]
    return {"externals": source["externals"], "objects": objects}

def bundle():
    folder = tempfile.mkdtemp(prefix="tavix-lit-quads-")
    shutil.copy(player, os.path.join(folder, "tavix-player"))
    os.makedirs(os.path.join(folder, "Data", "Managed", "Metadata"))
    subprocess.run([player, "--write-script-metadata",
                    os.path.join(folder, "Data", "Managed", "Metadata", "global-metadata.dat")],
                   check=True, stdout=subprocess.DEVNULL)
    description = os.path.join(folder, "level.json")
    # The level's pictures are read from beside its description.
    shutil.copy(os.path.join(here, "..", "tests", "fixtures", "first_level", "white.png"), folder)
    json.dump(level(), open(description, "w"))
    subprocess.run([tool, "build", description, os.path.join(folder, "Data", "mainData")], check=True,
                   stdout=subprocess.DEVNULL)
    for name in ("tavix default resources", "tavix default resources.resS"):
        if os.path.exists(os.path.join(data, name)):
            shutil.copy(os.path.join(data, name), os.path.join(folder, "Data", name))
    return folder

def cpu_seconds(folder, frames):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(["./tavix-player", "--headless", "--screen", "320x240@1", "--virtual-time",
                             "--frames", str(frames)], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=600)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        sys.exit("tavix-player exited with %d:\n%s" % (result.returncode, result.stdout.decode()[-2000:]))
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

folder = bundle()
try:
    per_frame = []
    for _ in range(RUNS):
        few = cpu_seconds(folder, FEW_FRAMES)
        many = cpu_seconds(folder, MANY_FRAMES)
        per_frame.append((many - few) / (MANY_FRAMES - FEW_FRAMES) * 1000.0)
    median = statistics.median(per_frame)
    runs = ", ".join("%.2f" % value for value in per_frame)
    if summary:
        print("SUMMARY|player frame, %d lit quads|processor time per frame (all threads)|-|%.2f ms (runs %s)"
              % (GRID_SIDE * GRID_SIDE, median, runs))
    else:
        print("processor time per frame: %.2f ms (median of %d: %s)" % (median, RUNS, runs))
finally:
    shutil.rmtree(folder)
