#!/usr/bin/env bash
# The game's services in the player: tests/fixtures/services_level holds a boot scene (the toolkit camera on the
# main camera with a UI manager, the probe E2E.ServicesProbe, the game-flow stand-in, a base quad), two overlay
# scenes "Loadout" and "Extras" (each a SceneLoadedNotifier, a SceneContent holding an anchored quad that is also a
# button and a UI item whose child is a tagged hint marker, and a SceneDiscard) and the configuration text assets.
# The probe starts the services, logs the display profile's choice, reads the document "probe" (from the asset, then
# from a file placed in the persistent data folder: empty, a folder, not UTF-8, 16 MB), sets a session value, loads
# Loadout on top at depth -20, then Extras at -40, and unloads the last; the application goes to the background and
# back (timed events, then SIGUSR1 twice). The test computes every line from the names registry, the display table
# and the fixture, and the screenshots' pixels from the depths, the camera and the anchors; a table of screens given
# with --screen and --device-machine runs the display choice on each row and both sides of its bounds; a tap on
# Loadout's FightButton (the last hint path) stores the hint flag in the preference file, and a second run on the
# same home shows no marker.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
resources="$4"
names="$5"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

cp "$fixture"/*.json "$work/"
mkdir -p "$work/images"
E2E_DIR="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the images were not written"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import write_flat as png
work = sys.argv[1]
# Each square's size and colour; the checks below read them from here.
squares = {"base": ((60, 60), (200, 200, 200, 255)),
           "lquad": ((20, 20), (220, 40, 40, 255)), "lfight": ((24, 24), (40, 200, 60, 255)),
           "lmark": ((8, 8), (250, 250, 40, 255)),
           "equad": ((20, 20), (40, 40, 220, 255)), "efight": ((24, 24), (220, 40, 220, 255)),
           "emark": ((8, 8), (40, 220, 220, 255))}
for name, (size, rgba) in squares.items():
    png(os.path.join(work, "images", name + ".png"), size, rgba)
json.dump(squares, open(os.path.join(work, "squares.json"), "w"))
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json" "$resources")" || fail "no bundle"
for level in level0 level1; do
    build_level "$tool" "$work/$level.json" "$bundle/Data/$level" >&2 || fail "tavix-data could not build $level"
done
build_level "$tool" "$work/resources.assets.json" "$bundle/Data/resources.assets" >&2 ||
    fail "tavix-data could not build the resources"
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

cat >"$work/touches.txt" <<'TOUCHES'
f20 began 0 120 90
f22 ended 0 120 90
TOUCHES
cat >"$work/events.txt" <<'EVENTS'
1.0 background
1.05 foreground
EVENTS
shots=()
for frame in 3 9 17 28; do shots+=(--screenshot-at "$frame:$bundle/shot$frame.png"); done
run_bundle "$bundle" 120 --screen 160x120@1 --frames 36 --virtual-time --frame-clock 0.05 "${shots[@]}" \
    --touch-script "$work/touches.txt" --app-events "$work/events.txt" >/dev/null
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log
first="$output"
data_folder="$(sed -n 's/^Services: data folder //p' <<<"$first" | head -n 1)"
[ -n "$data_folder" ] && [ -d "$data_folder" ] || fail "no persistent data folder logged"
prefs="$(find "$HOME" -name '*.plist' -path '*Library/Preferences*' | head -n 1)"
[ -n "$prefs" ] || fail "no preferences file under $HOME"
cp "$prefs" "$work/first.plist"

# The downloaded copy of the document wins over the asset; an empty one does not, nor a folder of its name.
document="$data_folder/Config_probe.txt"
printf 'downloaded probe document' >"$document"
run_bundle "$bundle" 120 --screen 160x120@1 --frames 12 --virtual-time --frame-clock 0.05 \
    --screenshot-at "9:$bundle/second9.png" >/dev/null
expect_status "$status" 0 "tavix-player (second run)"
expect_clean_log
second="$output"
: >"$document"
run_bundle "$bundle" 60 --screen 160x120@1 --frames 2 --virtual-time >/dev/null
expect_status "$status" 0 "tavix-player (an empty document)"
expect_clean_log
empty="$output"
rm -f "$document"
mkdir -p "$document"
run_bundle "$bundle" 60 --screen 160x120@1 --frames 2 --virtual-time >/dev/null
expect_status "$status" 0 "tavix-player (a folder in the document's place)"
expect_clean_log
folder="$output"
rmdir "$document"
# Bytes that are no UTF-8, and 16 MB of text: read as they come, nothing crashes.
printf 'bad \xff\xfe\xc3 bytes' >"$document"
run_bundle "$bundle" 60 --screen 160x120@1 --frames 2 --virtual-time >/dev/null
expect_status "$status" 0 "tavix-player (a document that is no UTF-8)"
notutf8="$output"
head -c 16777216 /dev/zero | tr '\0' 'z' >"$document"
run_bundle "$bundle" 120 --screen 160x120@1 --frames 2 --virtual-time >/dev/null
expect_status "$status" 0 "tavix-player (a document of 16 MB)"
large="$output"
rm -f "$document"
for run in "$notutf8" "$large"; do
    grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$run" && fail "a sanitizer report"
done

# The display table: one run a screen, each row and both sides of its bounds; the 960 x 640 row on the model of
# generation 9 as well.
display=""
for screen in 480x320@1 481x320@1 480x321@1 320x480@1 960x640@1 961x640@1 960x641@1 1024x768@1 1025x768@1 \
              1024x769@1 1136x640@1 1136x641@1 1135x640@1 2048x1536@1 2049x1536@1 2048x1537@1 2208x1242@1 default \
              960x640@1,iPod4,1 480x321@1,iPod4,1; do
    options=(--frames 8 --virtual-time)
    size="${screen%%,*}"
    [ "$size" != default ] && options+=(--screen "$size")
    [ "$size" != "$screen" ] && options+=(--device-machine "${screen#*,}")
    run_bundle "$bundle" 120 "${options[@]}" >/dev/null
    expect_status "$status" 0 "tavix-player ${options[*]}"
    expect_clean_log
    # The host clock of the last line tells the frame rate: after the first two frames one refresh of the rate a
    # frame.
    clock="$(sed -n 's/^tavix-player: 8 frames ran, game time [0-9.]* s, host clock \([0-9.]*\) s$/\1/p' <<<"$output")"
    display+="$screen $clock $(grep -m1 '^Services: display ' <<<"$output")"$'\n'
done

# The player sent to the background and back by SIGUSR1 twice, on real time: the root's pause handler runs with
# true (nothing opens), then with false (the fight's pause menu opens once); SIGTERM ends the run.
log="$work/signals.log"
(cd "$bundle" && exec ./tavix-player --screen 160x120@1 --headless >"$log" 2>&1) &
pid=$!
wait_for() {
    local count="$1" line="$2"
    for _ in $(seq 1 600); do
        [ "$(grep -cxF -- "$line" "$log")" -ge "$count" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    cat "$log"
    fail "no \"$line\" (#$count)"
}
wait_for 1 "Services: session from the boot scene"
kill -USR1 "$pid"
wait_for 1 "-> applicationDidEnterBackground()"
kill -USR1 "$pid"
wait_for 2 "-> applicationDidBecomeActive()"
wait_for 1 "Services: pause menu opened"
kill -TERM "$pid"
wait_exit "$pid" 60 "$log"
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, expected 0"
signalled="$(grep -e "^Services: application pause" -e "^Services: pause menu" "$log")"
pause_lines() { printf '%s\n' "Services: application pause true" "$@" "Services: application pause true"; }
[ "$signalled" = "$(pause_lines "Services: pause menu opened" "Services: application pause false")" ] ||
    [ "$signalled" = "$(pause_lines "Services: application pause false" "Services: pause menu opened")" ] ||
    fail "the pause lines after SIGUSR1 twice: $signalled"

FIRST="$first" SECOND="$second" EMPTY="$empty" FOLDER="$folder" NOTUTF8="$notutf8" LARGE="$large" \
DISPLAY_LINES="$display" E2E_DIR="$(dirname "$0")" python3 - "$names" "$fixture" "$work/first.plist" "$bundle" "$work/squares.json" <<'PY' ||
import json, os, plistlib, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
import png_rows

names_header, fixture, plist_path, bundle, squares_path = sys.argv[1:6]
squares = {name: tuple(rgba[:3]) for name, (size, rgba) in json.load(open(squares_path)).items()}
E = os.environ

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)

# The registry's texts, as its headers spell them, SAME rows resolved.
texts, same = {}, {}
for header in os.listdir(os.path.dirname(names_header)):
    if header.endswith(".h"):
        source = open(os.path.join(os.path.dirname(names_header), header)).read()
        for name, literal in re.findall(r'TEXT\((\w+),\s*("(?:[^"\\]|\\.)*")', source):
            texts[name] = bytes(literal[1:-1], "utf-8").decode("unicode_escape")
        for name, other in re.findall(r'SAME\((\w+),\s*(\w+)', source):
            same[name] = other
def N(name):
    while name in same:
        name = same[name]
    return texts[name]

def lines(run):
    return [line[len("Services: "):] for line in E[run].splitlines() if line.startswith("Services: ")]

first = lines("FIRST")
resources = {o["fields"]["m_Name"]: o["fields"]["m_Script"]
             for o in json.load(open(os.path.join(fixture, "resources.assets.json")))["objects"]}
def config_line(text):
    return "config %d %s" % (len(text), text[:40])

root = N("kServicesRootName")
holder = N("kSceneHolderName")
# At 160 x 120 the first row of the display table. Under the root: the scene holder and the settings and
# hint-marker managers (the sound player is a component of the root itself).
expected_first = [
    "root %s children=3" % root,
    "display platform=%s scale=1 divisor=1 class=1" % N("kAssetPlatformLow"),
    config_line(resources["probe"]),
    "config top " + resources["toplevel"],
    "config absent raised the null reference",
]
got = [line for line in first if not line.startswith("data folder ")][:len(expected_first)]
if got != expected_first:
    fail("the start-up lines: %r, expected %r" % (got, expected_first))

collider = "collider=10/9999.9x9999.9x0.01"
def adopted(scene, depth):
    return ("adopted %s parent=%s z=%d %s content=SceneContent anchor=MainCamera button=MainCamera ui=MainCamera "
            "discard=gone" % (scene, holder, depth, collider))
steps = [line for line in first if line.startswith(("load ", "adopted ", "unload ", "after unload", "session from"))]
expected_steps = ["load Loadout stack=Loadout", adopted("Loadout", -20), "load Extras stack=Loadout,Extras",
                  adopted("Extras", -40), "unload stack=Loadout", "after unload Extras=<none> Loadout=SceneContent",
                  "session from the boot scene"]
if steps != expected_steps:
    fail("the overlay steps: %r, expected %r" % (steps, expected_steps))
# The value the boot scene left, read by each overlay's scene as it starts.
for button in ("FightButton", "ExtrasButton"):
    if first.count("session in %s from the boot scene" % button) != 1:
        fail("the session value in %s's scene: %r" % (button, [l for l in first if l.startswith("session in")]))
# A document in neither place raises and logs nothing of its own.
if [line for line in E["FIRST"].splitlines() if "absent" in line] != ["Services: config absent raised the null reference"]:
    fail("the missing document logged: %r" % [line for line in E["FIRST"].splitlines() if "absent" in line])
if first.count("pressed FightButton") != 1:
    fail("the tap on the fight button reached its item %d times" % first.count("pressed FightButton"))
pause = [line for line in first if line.startswith(("application pause", "pause menu"))]
# To the background (true: nothing opens), back (false: the services open the fight's pause menu once), and the
# true of the termination last.
if (pause[:1] != ["application pause true"] or sorted(pause[1:3]) != ["application pause false", "pause menu opened"]
        or pause[3:] != ["application pause true"]):
    fail("the pause handler's lines: %r" % pause)

prefs = plistlib.load(open(plist_path, "rb"))
if prefs.get(N("kPrefHintsDone")) != "True":
    fail("the stored hint flag: %r" % prefs.get(N("kPrefHintsDone")))

for run, text in (("SECOND", "downloaded probe document"), ("EMPTY", resources["probe"]),
                  ("FOLDER", resources["probe"])):
    if config_line(text) not in lines(run):
        fail("%s: no line %r in %r" % (run, config_line(text), lines(run)))
large = [line for line in lines("LARGE") if line.startswith("config ")]
if not large or large[0] != config_line("z" * 16777216):
    fail("the 16 MB document: %r" % large[:1])
if not any(line.startswith("config ") for line in lines("NOTUTF8")):
    fail("the document that is no UTF-8 was not read")

# The display table, the first matching row of each screen.
def choice(w, h, generation):
    low, high = N("kAssetPlatformLow"), N("kAssetPlatformHigh")
    if w <= 480 and h <= 320: return (low, 1, 1, 1)
    if w <= 960 and h <= 640: return (low, 2, 2, 1) if generation == 9 else (high, 2, 1, 2)
    if w <= 1024 and h <= 768: return (high, 2, 1, 4)
    if w == 1136 and h == 640: return (high, 2, 1, 3)
    if w > 2048 or h > 1536: return ("", 1, 1, 0)
    return (high, 4, 2, 4)
for row in E["DISPLAY_LINES"].strip().splitlines():
    screen, clock, line = row.split(" ", 2)
    size, _, machine = screen.partition(",")
    w, h = (750, 1334) if size == "default" else (int(v) for v in size.split("@")[0].split("x"))
    generation = 9 if machine == "iPod4,1" else 11  # the default model, iPhone7,2
    platform, scale, divisor, screen_class = choice(w, h, generation)
    rate = 30 if (w <= 960 and h <= 640) else 60
    if abs(float(clock) - 6.0 / rate) > 1e-4:
        fail("%s: the host clock %s after 8 frames, expected six frames of %d a second" % (screen, clock, rate))
    expected = "Services: display platform=%s scale=%g divisor=%g class=%d" % (platform, scale, divisor, screen_class)
    if line != expected:
        fail("%s: %r, expected %r" % (screen, line, expected))

# The screenshots: the base quad, then each overlay's quad in front of it where its anchor puts it; the
# marker hidden once the hints are done.
def read_png(path):
    width, height, rows = png_rows.load(path)
    return lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])

# The camera's clear colour (0.2, 0.4, 0.6) in bytes, and the squares' colours.
BACKGROUND, BASE = (51, 102, 153), squares["base"]
LOADOUT, EXTRAS, FIGHT, MARK = squares["lquad"], squares["equad"], squares["lfight"], squares["lmark"]
def centre(anchor, offset):
    # The toolkit camera maps one unit to a pixel from the bottom left: the extents' top is the screen's height;
    # anchor 4 is the middle of the screen. A screenshot's rows count from the top.
    x, y = {4: (80, 60)}[anchor]
    return x + offset[0], y + offset[1]
def pixel(at):
    return int(at[0]), 120 - int(at[1])
loadout_quad = pixel(centre(4, (-20, 10)))
extras_quad = pixel(centre(4, (20, -10)))
fight = pixel((120, 30))
def expect(shot, where, colour, what):
    got = shot(*where)
    if max(abs(a - b) for a, b in zip(got, colour)) > 3:
        fail("%s: %r at %r, expected %r" % (what, got, where, colour))
shots = {n: read_png(os.path.join(bundle, "shot%d.png" % n)) for n in (3, 9, 17, 28)}
for n in (3, 9, 17, 28):
    expect(shots[n], (80, 50), BASE, "frame %d: the base quad" % n)
    expect(shots[n], (5, 5), BACKGROUND, "frame %d: the background" % n)
    expect(shots[n], loadout_quad, LOADOUT, "frame %d: Loadout's quad in front of the base" % n)
expect(shots[3], extras_quad, BASE, "frame 3: Extras not loaded")
expect(shots[9], extras_quad, EXTRAS, "frame 9: Extras' quad in front of the base")
expect(shots[17], extras_quad, BASE, "frame 17: Extras unloaded")
# The middle of the button is where its marker would be: not under a hint path, it is hidden.
expect(shots[9], pixel((30, 30)), squares["efight"], "frame 9: Extras' button")
expect(shots[17], pixel((30, 30)), BACKGROUND, "frame 17: Extras' button gone")
expect(shots[3], fight, MARK, "frame 3: the hint marker on the fight button")
expect(shots[17], fight, MARK, "frame 17: the hint marker on the fight button")
expect(shots[28], fight, FIGHT, "frame 28: the marker hidden by the tap")
expect(shots[28], (fight[0] + 9, fight[1]), FIGHT, "frame 28: the fight button")
second9 = read_png(os.path.join(bundle, "second9.png"))
expect(second9, fight, FIGHT, "the second run: the marker hidden from the start")
print("services level: %d steps, %d screens checked" % (len(expected_steps), len(E["DISPLAY_LINES"].splitlines())))
PY
    fail "the services' lines or frames are not the computed ones"
