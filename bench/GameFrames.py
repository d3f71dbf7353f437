#!/usr/bin/env python3
# GameFrames: the game as the product plays it (tavix-player on build/Data, headless at 480 x 320 @2, virtual time at
# 60 frames a second, a stored account whose backend nothing answers, the development settings), three measures,
# each beside a baseline run that differs only in what is measured:
# - the fight's frame: processor time per frame (every thread) once the menu's play press has entered the first
#   fight, a run of few frames taken from a run of many so start-up and loading drop out; the baseline is the same
#   session with the fight scene replaced by one holding only the fight's camera;
# - the menu's load: the processor time of the frame that loads the menu scene (the frame whose log has the menu's
#   ready line), a run to that frame less a run to the frame before; the baseline is the same with the menu scene
#   replaced by one holding only the menu's camera;
# - start-up: wall time from the process's start to its first presented frame; the baseline is the same Data with
#   its boot scene replaced by one holding only the boot's camera.
# Each figure is the median of --runs runs.
# Usage: GameFrames.py PLAYER DATA_FOLDER [--runs 3] [--summary]   (--summary: rows of scripts/bench.sh's table)
import argparse, json, os, plistlib, re, resource, shutil, statistics, subprocess, sys, tempfile, time

FEW, MANY = 30, 330
SCREEN = "480x320@2"
FRAME_CLOCK = "0.0166667"

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, "..")
arguments = argparse.ArgumentParser()
arguments.add_argument("player")
arguments.add_argument("data")
arguments.add_argument("--tool", default=None)
arguments.add_argument("--runs", type=int, default=3)
arguments.add_argument("--summary", action="store_true")
options = arguments.parse_args()
tool = options.tool or os.path.join(os.path.dirname(options.player), "tools", "tavix-data")


def scene_index(name):
    text = open(os.path.join(source, "content", "CMakeLists.txt")).read()
    scenes = re.search(r"set\(TAVIX_CONTENT_SCENES([^)]*)\)", text).group(1).split()
    return scenes.index(name)


def bundle(camera_only=None):
    """The player beside a copy of the Data folder; with camera_only, that scene rebuilt with its camera alone."""
    folder = tempfile.mkdtemp(prefix="tavix-game-frames-")
    shutil.copy(options.player, os.path.join(folder, "tavix-player"))
    shutil.copytree(options.data, os.path.join(folder, "Data"), symlinks=True)
    if camera_only is not None:
        index = scene_index(camera_only)
        stage = os.path.join(os.path.dirname(os.path.abspath(options.data)), "content", "stage")
        description = json.load(open(os.path.join(stage, "level%d.json" % index)))
        objects = description["objects"]
        camera = next(o for o in objects if o["class"] == "Camera")
        owner = camera["fields"]["m_GameObject"][1:]
        kept = [o for o in objects if o.get("id") == owner or o["fields"].get("m_GameObject") == "@" + owner]
        go = next(o for o in kept if o["id"] == owner)
        go["fields"]["m_Component"] = [c for c in go["fields"]["m_Component"]
                                       if any(c["component"] == "@" + o["id"] for o in kept
                                              if o["class"] in ("Transform", "Camera"))]
        kept = [o for o in kept if o["class"] in ("GameObject", "Transform", "Camera")]
        for o in kept:
            if o["class"] == "Transform":
                o["fields"].pop("m_Father", None)
                o["fields"]["m_Children"] = []
        path = os.path.join(folder, "camera_only.json")
        json.dump({"externals": description["externals"], "objects": kept}, open(path, "w"))
        out = os.path.join(folder, "Data", "level%d" % index)
        for stale in (out, out + ".resS"):
            if os.path.exists(stale):
                os.remove(stale)
        subprocess.run([tool, "build", path, out], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder


def home_with_account(folder):
    """A stored account, the first fight still ahead (its first play goes to the fight)."""
    home = os.path.join(folder, "home")
    prefs = json.load(open(os.path.join(source, "content", "config", "default_prefs.json")))
    prefs.update({"account_id": "0123456789abcdef0123", "coins": 200, "gems": 5, "tutorial_done": "False"})
    preferences = os.path.join(home, ".local", "share", "tavix", "tavix-player", "Library", "Preferences")
    os.makedirs(preferences, exist_ok=True)
    plistlib.dump({"prefs.Config": json.dumps(prefs, separators=(",", ":"))},
                  open(os.path.join(preferences, "tavix-player.plist"), "wb"))
    return home


def play(folder, frames, touches=None, stats=False):
    """One run; its processor seconds (every thread), wall seconds and output."""
    home = home_with_account(folder)
    command = ["./tavix-player", "--headless", "--screen", SCREEN, "--virtual-time", "--frame-clock", FRAME_CLOCK,
               "--date", "2030-01-01T00:00:00Z", "--random-seed", "1", "--frames", str(frames),
               "--backend", "http://127.0.0.1:9", "--settings",
               os.path.join(source, "content", "settings", "development.json")]
    if touches:
        path = os.path.join(folder, "touches.txt")
        open(path, "w").write(touches)
        command += ["--touch-script", path]
    if stats:
        command += ["--frame-stats"]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    result = subprocess.run(command, cwd=folder, env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=900)
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    shutil.rmtree(home, ignore_errors=True)
    if result.returncode != 0:
        sys.exit("tavix-player exited with %d:\n%s" % (result.returncode, result.stdout.decode()[-2000:]))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, result.stdout.decode(errors="replace")


def frame_of(output, line):
    """The frame whose updates logged LINE: the one after the last frame-stats line before it."""
    frame = 0
    for text in output.split("\n"):
        m = re.match(r"frame-stats: frame (\d+) ", text)
        if m:
            frame = int(m.group(1))
        elif text.startswith(line):
            return frame + 1
    sys.exit("no line %r in the run" % line)


def menu_point():
    objects = {o["id"]: o for o in json.load(open(os.path.join(source, "content", "scenes", "Menu.json")))["objects"]}
    button = next(o for o in objects.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == "PlayButton")
    x = y = 0
    transform = objects[button["id"] + "T"]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objects[father[1:]] if father else None
    # The menu's design is 960 x 640; touch points are the 480 x 320 screen's, from the top left.
    return x / 2, (640 - y) / 2


game = bundle()
fight_empty = bundle(camera_only="Fight")
menu_empty = bundle(camera_only="Menu")
boot_empty = bundle(camera_only="Boot")
try:
    # Where the menu is ready and where the press enters the fight, from one run with the frame statistics.
    _, _, output = play(game, 200, stats=True)
    menu_frame = frame_of(output, "MenuScreen: the menu is ready.")
    px, py = menu_point()
    press = menu_frame + 30
    touches = "f%d     began   0   %g   %g\nf%d     ended   0   %g   %g\n" % (press, px, py, press + 1, px, py)
    _, _, output = play(game, press + 120, touches, stats=True)
    fight_frame = frame_of(output, "GameFlowManager: the fight state is now")

    def per_frame(folder):
        few = play(folder, fight_frame + FEW, touches)[0]
        many = play(folder, fight_frame + MANY, touches)[0]
        return (many - few) / (MANY - FEW) * 1000.0

    def load_frame(folder):
        return (play(folder, menu_frame)[0] - play(folder, menu_frame - 1)[0]) * 1000.0

    def start_up(folder):
        return play(folder, 1)[1] * 1000.0

    rows = [
        ("game frame, the fight", "processor time per frame vs the fight's camera alone",
         [per_frame(game) for _ in range(options.runs)], [per_frame(fight_empty) for _ in range(options.runs)]),
        ("game frame, the menu's load", "processor time of the load frame vs the menu's camera alone",
         [load_frame(game) for _ in range(options.runs)], [load_frame(menu_empty) for _ in range(options.runs)]),
        ("game start-up", "wall time to the first frame vs the boot's camera alone",
         [start_up(game) for _ in range(options.runs)], [start_up(boot_empty) for _ in range(options.runs)]),
    ]
    for name, comparison, measured, baseline in rows:
        m, b = statistics.median(measured), statistics.median(baseline)
        figures = "%.2f ms vs %.2f ms (runs %s; baseline %s)" % (
            m, b, ", ".join("%.2f" % v for v in measured), ", ".join("%.2f" % v for v in baseline))
        if options.summary:
            print("SUMMARY|%s|%s|%.2fx|%s" % (name, comparison, m / b if b > 0 else float("inf"), figures))
        else:
            print("%s: %s" % (name, figures))
finally:
    for folder in (game, fight_empty, menu_empty, boot_empty):
        shutil.rmtree(folder, ignore_errors=True)
