#!/usr/bin/env python3
# PlayerMovingSpritesFrame: tavix-player's cost per frame on a generated level of N moving sprites (16 x 16 pixels
# of one alpha-blended texture, the default sprite material, each moved every frame by a Game.Drifter script that
# bounces it around the screen), played headless on virtual time at 480 x 320. A run of few frames is taken from
# a run of many, so start-up and loading drop out. Per frame it prints the processor time of every thread (Mesa's
# rasteriser threads included), the main thread's processor time and the page faults, each the median of the runs,
# on ES2 and ES3, and on ES2 the ratio to the same level with its sprites static (no scripts).
# Usage: PlayerMovingSpritesFrame.py PLAYER TOOL DATA_FOLDER [--counts 1000,10000] [--runs 3] [--apis 2,3]
#                                    [--summary]   (--summary: rows of scripts/bench.sh's table)
import argparse, json, os, resource, shutil, statistics, subprocess, sys, tempfile, time

SCREEN_WIDTH, SCREEN_HEIGHT = 480, 320
SPRITE_PIXELS = 16
FEW_FRAMES, MANY_FRAMES = 20, 320

here = os.path.dirname(os.path.abspath(__file__))
arguments = argparse.ArgumentParser()
arguments.add_argument("player")
arguments.add_argument("tool")
arguments.add_argument("data")
arguments.add_argument("--counts", default="1000,10000")
arguments.add_argument("--runs", type=int, default=3)
arguments.add_argument("--apis", default="2,3")
arguments.add_argument("--summary", action="store_true")
options = arguments.parse_args()

def level(count, moving, api):
    settings = [
        {"class": "PlayerSettings", "pathID": 1, "fields": {"targetIOSGraphics": api}},
        {"class": "InputManager", "pathID": 2}, {"class": "TagManager", "pathID": 3},
        {"class": "MonoManager", "pathID": 4, "fields": {"m_Scripts": ["@drifterScript"],
                                                         "m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}},
        {"class": "GraphicsSettings", "pathID": 5}, {"class": "TimeManager", "pathID": 6},
        {"class": "DelayedCallManager", "pathID": 7},
        {"class": "BuildSettings", "pathID": 8, "fields": {"levels": ["Assets/Scenes/Sprites.scene"],
                                                           "m_Version": "1.0.0f1"}},
        {"class": "QualitySettings", "pathID": 9}, {"class": "ResourceManager", "pathID": 10},
        {"id": "drifterScript", "class": "MonoScript",
         "fields": {"m_Name": "Drifter", "m_ClassName": "Drifter", "m_Namespace": "Game",
                    "m_AssemblyName": "Assembly-CSharp.dll"}},
    ]
    # One world unit a pixel: the orthographic size is half the screen's height.
    objects = settings + [
        {"id": "cam", "class": "GameObject",
         "fields": {"m_Name": "MainCamera", "m_IsActive": True, "m_Component": [{"component": "@camT"},
                                                                                 {"component": "@camC"}]}},
        {"id": "camT", "class": "Transform", "fields": {"m_GameObject": "@cam", "m_LocalPosition": {"x": 0, "y": 0, "z": -10}}},
        {"id": "camC", "class": "Camera",
         "fields": {"m_GameObject": "@cam", "m_Enabled": True, "m_ClearFlags": 2,
                    "m_BackGroundColor": {"r": 0.1, "g": 0.1, "b": 0.2, "a": 1}, "orthographic": True,
                    "orthographic size": SCREEN_HEIGHT / 2}},
        {"id": "spot", "class": "Texture2D", "image": {"generated": "soft spot", "size": SPRITE_PIXELS},
         "fields": {"m_Name": "Spot", "m_TextureFormat": 4}},
        {"id": "spotSprite", "class": "Sprite",
         "fields": {"m_Name": "Spot", "m_PixelsToUnits": 1,
                    "m_Rect": {"x": 0, "y": 0, "width": SPRITE_PIXELS, "height": SPRITE_PIXELS},
                    "m_RD": {"texture": "@spot"}}},
    ]
    extent = {"x": SCREEN_WIDTH / 2 - SPRITE_PIXELS / 2, "y": SCREEN_HEIGHT / 2 - SPRITE_PIXELS / 2, "z": 0}
    for i in range(count):
        # Spread over the screen, each with its own speed and heading (no two sprites move alike).
        x = (i * 37 % (2 * int(extent["x"]))) - extent["x"]
        y = (i * 53 % (2 * int(extent["y"]))) - extent["y"]
        velocity = {"x": 0.5 + (i % 7) * 0.25 * (1 if i % 2 else -1), "y": 0.25 + (i % 5) * 0.3 * (1 if i % 3 else -1),
                    "z": 0}
        components = [{"component": f"@s{i}T"}, {"component": f"@s{i}R"}]
        objects += [
            {"id": f"s{i}T", "class": "Transform", "fields": {"m_GameObject": f"@s{i}",
                                                             "m_LocalPosition": {"x": x, "y": y, "z": 0}}},
            {"id": f"s{i}R", "class": "SpriteRenderer",
             "fields": {"m_GameObject": f"@s{i}", "m_Enabled": True, "m_CastShadows": False, "m_ReceiveShadows": False,
                        "m_Materials": [{"file": 1, "pathID": 10754}], "m_Sprite": "@spotSprite",
                        "m_Color": {"r": 1, "g": 0.75, "b": 0.5, "a": 1}}},
        ]
        if moving:
            components.append({"component": f"@s{i}D"})
            objects.append({"id": f"s{i}D", "class": "MonoBehaviour",
                            "fields": {"m_GameObject": f"@s{i}", "m_Enabled": True, "m_Script": "@drifterScript",
                                       "m_Velocity": velocity, "m_Extent": extent}})
        objects.append({"id": f"s{i}", "class": "GameObject",
                        "fields": {"m_Name": f"Sprite{i}", "m_IsActive": True, "m_Component": components}})
    return {"externals": [{"path": "Library/tavix default resources"}], "objects": objects}

def bundle(count, moving, api):
    folder = tempfile.mkdtemp(prefix="tavix-moving-sprites-")
    shutil.copy(options.player, os.path.join(folder, "tavix-player"))
    os.makedirs(os.path.join(folder, "Data", "Managed", "Metadata"))
    subprocess.run([options.player, "--write-script-metadata",
                    os.path.join(folder, "Data", "Managed", "Metadata", "global-metadata.dat")],
                   check=True, stdout=subprocess.DEVNULL)
    description = os.path.join(folder, "level.json")
    json.dump(level(count, moving, api), open(description, "w"))
    subprocess.run([options.tool, "build", description, os.path.join(folder, "Data", "mainData")], check=True,
                   stdout=subprocess.DEVNULL)
    for name in ("tavix default resources", "tavix default resources.resS"):
        if os.path.exists(os.path.join(options.data, name)):
            shutil.copy(os.path.join(options.data, name), os.path.join(folder, "Data", name))
    return folder

def main_thread_seconds(pid):
    # The scheduler's run time of the main thread, in nanoseconds; gone once the process has exited.
    try:
        with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as stat:
            return int(stat.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        return None

def play(folder, frames):
    """Returns (processor seconds of every thread, of the main thread, page faults) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    log = tempfile.TemporaryFile()
    process = subprocess.Popen(["./tavix-player", "--headless", "--screen", "%dx%d@1" % (SCREEN_WIDTH, SCREEN_HEIGHT),
                                "--virtual-time", "--frames", str(frames)], cwd=folder, stdout=log,
                               stderr=subprocess.STDOUT)
    main = 0.0
    while process.poll() is None:
        seen = main_thread_seconds(process.pid)
        if seen is not None:
            main = seen
        time.sleep(0.002)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if process.returncode != 0:
        log.seek(0)
        sys.exit("tavix-player exited with %d:\n%s" % (process.returncode, log.read().decode()[-2000:]))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    faults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt)
    return cpu, main, faults

def per_frame(folder):
    """Medians over the runs of (CPU ms, main-thread CPU ms, page faults) per frame, and every run's CPU figure."""
    rows = []
    for _ in range(options.runs):
        few = play(folder, FEW_FRAMES)
        many = play(folder, MANY_FRAMES)
        frames = MANY_FRAMES - FEW_FRAMES
        rows.append(((many[0] - few[0]) / frames * 1000.0, (many[1] - few[1]) / frames * 1000.0,
                     (many[2] - few[2]) / frames))
    return tuple(statistics.median(row[k] for row in rows) for k in range(3)), [row[0] for row in rows]

def measure(count, moving, api):
    folder = bundle(count, moving, api)
    try:
        return per_frame(folder)
    finally:
        shutil.rmtree(folder)

for count in [int(text) for text in options.counts.split(",")]:
    for api in [int(text) for text in options.apis.split(",")]:
        (cpu, main, faults), runs = measure(count, True, api)
        label = "player frame, %d moving sprites, ES%d" % (count, api)
        figures = "CPU %.2f ms, main thread %.2f ms, %.1f page faults (median of %d; CPU runs %s)" % (
            cpu, main, faults, options.runs, ", ".join("%.2f" % value for value in runs))
        if options.summary:
            print("SUMMARY|%s|CPU, main-thread CPU, page faults per frame|-|%s" % (label, figures))
        else:
            print("%s: %s" % (label, figures))
        sys.stdout.flush()
        if api == 2:
            (still, _, _), _ = measure(count, False, api)
            ratio = cpu / still if still > 0 else float("nan")
            if options.summary:
                print("SUMMARY|%s|CPU moving / static|%.2f|static %.2f ms" % (label, ratio, still))
            else:
                print("%s: moving / static CPU %.2f (static %.2f ms)" % (label, ratio, still))
            sys.stdout.flush()
