#!/usr/bin/env bash
# The content updater's application update overlay in tavix-player against tavix-backend. The game's built Data (its
# resources and the AppUpdate and ContentDownload scenes as the content stage describes them) plays the fixture
# scene of tests/fixtures/update_overlay in place of the boot scene: the menus' toolkit camera (one unit a pixel of
# the 960 x 640 screen) and the probe E2E.UpdateProbe, which starts the online manager and re-arms the updater, whose
# first check asks the stand-in for the versions. With the seed's required application version not above the stored
# one nothing is loaded; above it the update overlay comes, and a tap on its link stores the visit in the preference
# file before the store's address reaches the recording opener. The overlay's panel and link are at the pixels the
# scene's description and the art give; a second run on a fresh home and stand-in gives the same preference file,
# requests and addresses. With the application current and the content older the download is stored with its
# version and the download overlay is gone after it.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
export TAVIX_BACKEND="$6"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
fixture="$source_dir/tests/fixtures/update_overlay"
work="$(mktemp -d)"
bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle" "$work"' EXIT
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"
export TZ=UTC
date_text=2030-01-01T00:00:00Z
tap_frame=60
frames=90

# The fixture scene in place of the boot scene and the updater's two scenes as the staged levels describe them; the
# tap at the link's centre in screen points (480 x 320, origin top-left).
python3 - "$stage" "$source_dir" "$fixture" "$bundle" "$work" "$tap_frame" <<'PY' || fail "no fixture levels"
import json, os, re, sys
stage, source, fixture, bundle, work, tap = sys.argv[1:7]
sys.path.insert(0, os.path.join(source, "tests/e2e"))
from fixture_scene import staged_main
main, _, _, _ = staged_main(stage, source)
names = dict(re.findall(r'TEXT\((\w+),[\s\\]*"([^"]*)"', open(os.path.join(source, "game/names/ServiceNames.h")).read()))
staged = json.load(open(os.path.join(stage, "mainData.json")))
levels = next(o for o in staged["objects"] if o["class"] == "BuildSettings")["fields"]["levels"]
order = [names["kAppUpdateScreen"], names["kDownloadScreen"]]
# The staged level of a scene: the boot scene is mainData, the next level0.
for n, scene in enumerate(order):
    index = levels.index("Assets/Scenes/%s.scene" % scene) - 1
    with open(os.path.join(work, "scene%d.txt" % n), "w") as f:
        f.write(os.path.join(stage, "level%d.json" % index))
main["objects"] += json.load(open(os.path.join(fixture, "probe.json")))["objects"]
for o in main["objects"]:
    if o["class"] == "BuildSettings":
        o["fields"]["levels"] = ["Assets/Scenes/UpdateFixture.scene"] + ["Assets/Scenes/%s.scene" % s for s in order]
json.dump(main, open(os.path.join(bundle, "mainData.json"), "w"))
scene = {o["id"]: o for o in json.load(open(os.path.join(source, "content/scenes", order[0] + ".json")))["objects"]}
content = scene["contentT"]["fields"]["m_LocalPosition"]
link = scene["linkT"]["fields"]["m_LocalPosition"]
x, y = content["x"] + link["x"], content["y"] + link["y"]
with open(os.path.join(work, "touches.txt"), "w") as f:
    for at, phase in ((int(tap), "began"), (int(tap) + 2, "ended")):
        f.write("f%d %s 0 %g %g\n" % (at, phase, x / 2, (640 - y) / 2))
PY
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the fixture's mainData"
"$tool" build "$(cat "$work/scene0.txt")" "$bundle/Data/level0" >/dev/null || fail "tavix-data could not build the update scene"
"$tool" build "$(cat "$work/scene1.txt")" "$bundle/Data/level1" >/dev/null || fail "tavix-data could not build the download scene"
rm -f "$bundle/mainData.json"

seed="$source_dir/content/settings/backend_seed.json"
# run NAME VERSION [ARGS...]: a fresh home and stand-in whose seed requires VERSION (tenths) of the application;
# the stored content version is $stored_content (the seed's unless set, so that no download starts) and the
# stand-in's faults those of $faults and the player's clock options $clock (virtual time from $date_text unless set).
# Leaves $work/NAME.{log,requests,prefs,urls}.
run() {
    local name="$1" version="$2"
    shift 2
    rm -rf "$work/$name"
    mkdir -p "$work/$name/home"
    printf '%s\n' "${faults:-}" >"$work/$name/faults.txt"
    python3 - "$seed" "$work/$name/seed.json" "$version" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["application_version"] = int(sys.argv[3])
json.dump(seed, open(sys.argv[2], "w"))
PY
    start_backend "$work/$name" --seed "$work/$name/seed.json" --clock "$date_text" --faults "$work/$name/faults.txt"
    export HOME="$work/$name/home" TAVIX_OPENED_URLS="$work/$name.urls"
    unset XDG_DATA_HOME
    : >"$TAVIX_OPENED_URLS"
    content_version="${stored_content:-$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["content_version"] / 10)' "$seed")}"
    write_preference_file "$HOME" "$(python3 -c 'import json, sys; print(json.dumps({"prefs.Config": json.dumps({"app_version": 1.0, "content_version": float(sys.argv[1])})}))' "$content_version")"
    # shellcheck disable=SC2086 # the clock's options are words
    run_bundle "$bundle" 240 --screen 480x320@2 ${clock:---virtual-time --frame-clock 0.05 --date $date_text} \
        --backend "$BACKEND_URL" --url-opener "$source_dir/scripts/record-url.sh" --frames "$frames" "$@" >/dev/null
    expect_status "$status" 0 "tavix-player on the run $name"
    expect_clean_log
    printf '%s\n' "$output" >"$work/$name.log"
    stop_backend
    # The publisher SDK's calls (its game resource and portal paths) come from its own queue, in no fixed order
    # against the game's: they follow the game's, each group in its own order.
    python3 - "$BACKEND_LOG" "$source_dir/publisher_sdk/PelkTexts.h" >"$work/$name.requests" <<'PY'
import json, re, sys
texts = dict(re.findall(r'TEXT\((\w+),\s*"([^"]*)"', open(sys.argv[2]).read()))
def sdk(path):
    return path.startswith(texts["kGameResourcePath"]) or path == texts["kPortalEntryPath"]
entries = [json.loads(line) for line in open(sys.argv[1])]
for entry in [e for e in entries if not sdk(e["path"])] + [e for e in entries if sdk(e["path"])]:
    print(entry["method"], entry["path"], ",".join(entry["fields"]), entry["status"])
PY
    python3 - "$(app_home "$HOME")/Library/Preferences/tavix-player.plist" >"$work/$name.prefs" <<'PY'
import plistlib, sys
print(plistlib.load(open(sys.argv[1], "rb")).get("prefs.Config", ""))
PY
    # The recorder runs apart from the player; its line follows soon after the address was handed over.
    for _ in $(seq 50); do
        [ -s "$TAVIX_OPENED_URLS" ] && break
        sleep 0.1
    done
}

# 1. The required version (1.0) is the stored one: the version call and nothing after it.
run current 10 --screenshot "$work/current.png"
# 2. Above it (1.2): the overlay, and a tap on its link; twice, on fresh homes and stand-ins.
for n in 1 2; do
    run "update-$n" 12 --touch-script "$work/touches.txt" --screenshot-at "$((tap_frame - 2)):$work/overlay-$n.png" \
        --screenshot "$work/after-$n.png"
done
for kind in prefs requests urls; do
    cmp -s "$work/update-1.$kind" "$work/update-2.$kind" || fail "the two update runs differ in their $kind"
done

# 3. The application current and the content older (0.5): the download, its document's version stored, and the
#    download overlay gone after it.
stored_content=0.5 run download 10 --screenshot "$work/download.png"
# 4. The same with the download held at the stand-in for a minute, on the host's clock: a request holds the virtual
#    clock until it is answered, so there the answer always comes the frame after the request and the overlay is
#    unloaded before a frame shows it. Four seconds of frames end with the download still waiting, its overlay's
#    panel on screen and the old version stored.
stored_content=0.5 faults="/content/update all slow 60000" clock=" " frames=240 run pending 10 \
    --screenshot "$work/pending.png"

E2E_DIR="$script_dir" python3 - "$source_dir" "$work" <<'PY' || fail "the update overlay did not show and act as described"
import json, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
source, work = sys.argv[1:3]
names = dict(re.findall(r'TEXT\((\w+),[\s\\]*"([^"]*)"', open(os.path.join(source, "game/names/ServiceNames.h")).read()))
errors = []
version_call = "POST /api/%s " % names["kPathFetchC"]
for run in ("current", "update-1"):
    requests = open(os.path.join(work, run + ".requests")).read().splitlines()
    if [r for r in requests if r.startswith("POST /api/")] != [version_call + "session 200"]:
        errors.append("%s: the requests %r" % (run, requests))
urls = {run: open(os.path.join(work, run + ".urls")).read().splitlines() for run in ("current", "update-1")}
if urls["current"] != []:
    errors.append("without an update an address was opened: %r" % urls["current"])
if urls["update-1"] != [names["kStoreUrlDefault"]]:
    errors.append("the opened addresses %r" % urls["update-1"])
# The progress document in the store's own dialect: booleans as True and False.
def rated(run):
    found = re.search(r'"%s":([^,}]*)' % re.escape(names["kPrefRated"]), open(os.path.join(work, run + ".prefs")).read())
    return found.group(1).strip('"') if found else "<none>"
if rated("update-1") != "True":
    errors.append("the visit is stored as %s" % rated("update-1"))
if rated("current") == "True":
    errors.append("a visit is stored without an update")

# The fixture's toolkit camera makes one world unit a pixel, origin at the bottom left of the 960 x 640 screen.
fixture = {o["id"]: o for o in json.load(open(os.path.join(source, "tests/fixtures/update_overlay/probe.json")))["objects"]}
clear = to8(rgb(fixture["camC"]["fields"]["m_BackGroundColor"]))
scene = {o["id"]: o for o in json.load(open(os.path.join(source, "content/scenes", names["kAppUpdateScreen"] + ".json")))["objects"]}
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/menu_widgets.json")))["images"]}
hex8 = lambda c: tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
def world(name):
    c = scene["contentT"]["fields"]["m_LocalPosition"]
    p = scene[name + "T"]["fields"]["m_LocalPosition"]
    return c["x"] + p["x"], c["y"] + p["y"]
px, py = world("panel")
lx, ly = world("link")
panel_w, panel_h = art["update_panel"]["width"], art["update_panel"]["height"]
link_w = art["update_link"]["width"]
# Inside the panel's left edge, below its texts; inside the link's left edge, left of its label.
panel_point = (px - panel_w / 2 + 20, py - panel_h / 2 + 30)
link_point = (lx - link_w / 2 + 10, ly)
check = Expectations()
def at(shot, point):
    return shot.at_pixel(point[0], 640 - point[1] - 1)
camera = {"orthographic size": 320}
overlay = Screenshot(os.path.join(work, "overlay-1.png"), camera, {"x": 480, "y": 320})
check.expect("the overlay's panel", at(overlay, panel_point), hex8(art["update_panel"]["background"]), 3)
check.expect("the overlay's link", at(overlay, link_point), hex8(art["update_link"]["background"]), 3)
check.expect("outside the overlay", at(overlay, (px - panel_w / 2 - 20, py)), clear, 2)
current = Screenshot(os.path.join(work, "current.png"), camera, {"x": 480, "y": 320})
check.expect("no overlay: the panel's place", at(current, panel_point), clear, 2)
check.expect("no overlay: the link's place", at(current, link_point), clear, 2)
# The download overlay: unloaded by the updater's end once the download is stored.
download = {o["id"]: o for o in json.load(open(os.path.join(source, "content/scenes", names["kDownloadScreen"] + ".json")))["objects"]}
dc = download["contentT"]["fields"]["m_LocalPosition"]
dp = download["panelT"]["fields"]["m_LocalPosition"]
download_point = (dc["x"] + dp["x"] - art["download_panel"]["width"] / 2 + 20, dc["y"] + dp["y"])
done = Screenshot(os.path.join(work, "download.png"), camera, {"x": 480, "y": 320})
check.expect("the download overlay after the download", at(done, download_point), clear, 2)
# While the download waits: inside the panel's left edge at its centre line (the panel's ground colour), and just
# outside its left edge (the camera's clear colour).
pending = Screenshot(os.path.join(work, "pending.png"), camera, {"x": 480, "y": 320})
check.expect("the download overlay while the download waits", at(pending, download_point),
             hex8(art["download_panel"]["background"]), 3)
check.expect("left of the download overlay", at(pending, (download_point[0] - 40, download_point[1])), clear, 2)
seed = json.load(open(os.path.join(source, "content/settings/backend_seed.json")))
found = re.search(r'"%s":"?([0-9.]+)' % re.escape(names["kPrefContentVersion"]), open(os.path.join(work, "download.prefs")).read())
if not found or abs(float(found.group(1)) - seed["content_version"] / 10) > 1e-6:
    errors.append("the stored content version %s, not the seed's" % (found and found.group(1)))
if "GET /content/update" not in open(os.path.join(work, "download.requests")).read():
    errors.append("no download")
if "GET /content/update" not in open(os.path.join(work, "pending.requests")).read():
    errors.append("the waiting run sent no download")
found = re.search(r'"%s":"?([0-9.]+)' % re.escape(names["kPrefContentVersion"]), open(os.path.join(work, "pending.prefs")).read())
if not found or abs(float(found.group(1)) - 0.5) > 1e-6:
    errors.append("the waiting run stored the content version %s, not the old 0.5" % (found and found.group(1)))
for e in errors:
    print(e)
sys.exit(1 if errors or check.report() else 0)
PY
echo "PASS"
