#!/usr/bin/env bash
# The menus' shared overlays in the player. The game's built Data (its resources: the info popup and the loading
# overlay prefabs with their art, the click sound, the default preferences) plays the fixture scene of
# tests/fixtures/overlay_level in place of the boot scene, with a stand-in of the next scene as the second level.
# Under the toolkit camera (one unit a pixel of the 960 x 640 screen) a UI camera binder hands the camera to the UI
# manager below it once the probe has started the services and activated the screen, as a screen starts after the
# boot; the probe E2E.OverlayProbe copies the info popup from its resource and shows page 3 at depth 2.0.
# A tap on its profile button opens the profile address with the stored name percent-encoded through the opener
# program first on PATH (a recording one); a tap on its close button runs its held closing animation on and removes
# the popup 0.5 s later. The probe then
# shows the loading overlay through the services, loads the next scene and hides the overlay there: the one clone
# stays under the services' root. The screenshots show page 3 and the buttons where the prefab puts them, the
# background once the popup is gone and the loading icon; a second run gives the same lines and screenshots.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
fixture="$source_dir/tests/fixtures/overlay_level"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"

python3 - "$stage" "$source_dir" "$fixture" "$bundle" <<'PY' || fail "no fixture level"
import json, os, re, sys
stage, source, fixture, bundle = sys.argv[1:5]
sys.path.insert(0, os.path.join(source, "tests/e2e"))
from fixture_scene import staged_main
main, resources_file, resources, staged = staged_main(stage, source)
menus = open(os.path.join(source, "game/names/MenuNames.h")).read()
next_scene = re.search(r'TEXT\(ScoreResultsNextScene, "([^"]+)"', menus).group(1)
main["objects"] += json.load(open(os.path.join(fixture, "scene.json")))["objects"]
for o in main["objects"]:
    if o["class"] == "BuildSettings":
        o["fields"]["levels"] = ["Assets/Scenes/OverlayFixture.scene", f"Assets/Scenes/{next_scene}.scene"]
json.dump(main, open(os.path.join(bundle, "mainData.json"), "w"))
PY
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the fixture's mainData"
"$tool" build "$fixture/next.json" "$bundle/Data/level0" >/dev/null || fail "tavix-data could not build the stand-in level"

# The recording opener, found first on PATH under the name the host runs.
mkdir -p "$bundle/bin"
cat >"$bundle/bin/xdg-open" <<'OPENER'
#!/usr/bin/env bash
printf '%s\n' "$1" >>"$TAVIX_OPENED_URLS"
OPENER
chmod +x "$bundle/bin/xdg-open"

# The buttons stand at the popup's point plus their local points: (400, 240) and (560, 240) in world units, the
# touch script's points being half the pixels from the top: (200, 200) and (280, 200).
cat >"$bundle/touches.txt" <<'TOUCHES'
f12 began 0 280 200
f14 ended 0 280 200
f20 began 0 200 200
f22 ended 0 200 200
TOUCHES
frame_clock=0.05
play() {
    local run="$1"
    rm -f "$bundle/opened-$run.txt"
    TAVIX_OPENED_URLS="$bundle/opened-$run.txt" PATH="$bundle/bin:$PATH" \
        run_bundle "$bundle" 120 --screen 480x320@2 --virtual-time --frame-clock "$frame_clock" --frames 70 \
        --random-seed 1 --touch-script "$bundle/touches.txt" \
        --screenshot-at "8:$bundle/page-$run.png" --screenshot-at "40:$bundle/closed-$run.png" \
        --screenshot-at "48:$bundle/loading-$run.png" >/dev/null
    [ -n "${TAVIX_E2E_KEEP_LOG:-}" ] && echo "$output" >"$TAVIX_E2E_KEEP_LOG"
    expect_status "$status" 0 "tavix-player on the overlay fixture (run $run)"
    expect_clean_log
    grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" <<<"$output" && fail "a sanitizer report"
    grep "^Overlay: " <<<"$output" >"$bundle/probe-$run.txt"
    grep -c "^InfoPopup: opening the player's profile page.$" <<<"$output" >"$bundle/links-$run.txt"
    # The opener runs beside the player; give it a moment to write.
    for _ in $(seq 50); do [ -s "$bundle/opened-$run.txt" ] && break; sleep 0.1; done
}
play 1
play 2

E2E_DIR="$script_dir" python3 - "$source_dir" "$bundle" "$frame_clock" <<'PY' || fail "the overlays did not show, close, open or keep as described"
import json, os, re, sys, urllib.parse
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8, objects

source, bundle = sys.argv[1:3]
frame_clock = float(sys.argv[3])
content = os.path.join(source, "content")
names = {}
for header in ("MenuNames.h", "ServiceNames.h", "FightNames.h"):
    for name, text in re.findall(r'TEXT\((\w+), "([^"]*)"', open(os.path.join(source, "game/names", header)).read()):
        names[name] = text
# The clone suffix is a macro the registry joins into other names.
names["CloneSuffix"] = re.search(r'#define GAME_NAMES_CLONE_SUFFIX "([^"]+)"',
                                 open(os.path.join(source, "game/names/MenuNames.h")).read()).group(1)
scene = objects(os.path.join(source, "tests/fixtures/overlay_level/scene.json"))
popup = objects(os.path.join(content, "resources/Widgets/InfoPopup.json"))
loading = objects(os.path.join(content, "resources/Widgets/LoadingOverlay.json"))
art = {i["name"]: i for f in ("info_popup.json", "loading.json")
       for i in json.load(open(os.path.join(content, "art", f)))["images"]}
lines = open(os.path.join(bundle, "probe-1.txt")).read().splitlines()

def need(pattern):
    found = [l for l in lines if re.fullmatch(pattern, l)]
    assert len(found) == 1, f"{len(found)} lines {pattern!r} in {lines}"
    return re.fullmatch(pattern, found[0])
T = r" t=([0-9.]+)"

# The popup at its prefab's point with the depth of the page's showing; page 3 alone active.
root = popup["infoPopupT"]["fields"]["m_LocalPosition"]
need(r"Overlay: prefab " + re.escape(names["InfoPopupPrefabPath"]) + " True" + T)
need(r"Overlay: popup at %.4f %.4f 2\.0000 active Page3" % (root["x"], root["y"]) + T)
need(r"Overlay: manager camera " + re.escape(scene["cam"]["fields"]["m_Name"]) + T)

# The profile address: the setting's default followed by the stored name as one component.
name = scene["overlayProbeS"]["fields"]["m_PlayerName"]
expected_url = names["ProfileUrlPrefixDefault"] + urllib.parse.quote(name.encode("utf-8"), safe="")
assert expected_url.endswith("Ana%20Mar%C3%ADa%2F%20x"), expected_url
opened = open(os.path.join(bundle, "opened-1.txt")).read().splitlines()
assert opened == [expected_url], opened
assert open(os.path.join(bundle, "links-1.txt")).read().strip() == "1", "the profile link's log line"

# Closing: the destroy half a second after the close, at the frame clock's frames.
closing = need(r"Overlay: popup closing frame (\d+)" + T)
gone = need(r"Overlay: popup gone frame (\d+)" + T)
delay_frames = round(0.5 / frame_clock)
assert int(gone.group(1)) - int(closing.group(1)) in (delay_frames, delay_frames + 1), (closing.group(0), gone.group(0))
assert float(gone.group(2)) - float(closing.group(2)) >= 0.5 - 1e-4
# The popup's closing animation: held at scale 1 until the close, then shrinking frame by frame until it goes.
scales = [(int(m.group(2)), float(m.group(1))) for m in
          (re.fullmatch(r"Overlay: popup scale ([0-9.]+) frame (\d+)" + T, l) for l in lines) if m]
assert scales[0] == (1, 1.0), scales
during = [scale for frame, scale in scales if frame > int(closing.group(1))]
assert during and all(b <= a for a, b in zip(during, during[1:])) and during[-1] < 1, scales

# The loading overlay: one clone under the manager's object under the services' root, kept over the load.
clone = loading["loadingOverlay"]["fields"]["m_Name"] + names["CloneSuffix"]
manager = "LoadingOverlay"
state = r"Overlay: overlay %s alive True active %s name " + re.escape(clone) + " parent " + manager + " root " + \
        re.escape(names["kServicesRootName"]) + " clones 1" + T
need(state % ("shown", "True"))
need(r"Overlay: loaded level 1 " + re.escape(names["ScoreResultsNextScene"]) + T)
need(state % ("after load", "True"))
need(state % ("hidden", "False"))

# Pixels: one world unit a pixel, the origin the lower-left corner; a sprite centred on its point.
camera = scene["camS"]["fields"]
width, height = camera["nativeWidth"], camera["nativeHeight"]
clear = tuple(round(scene["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb")
def box(prefab, transform, image, parent=(0, 0)):
    p = prefab[transform]["fields"]["m_LocalPosition"]
    cx, cy = parent[0] + p["x"], parent[1] + p["y"]
    w, h = art[image]["width"], art[image]["height"]
    return cx - w // 2, cy - h // 2, cx + w // 2, cy + h // 2
origin = (root["x"], root["y"])
page = box(popup, "infoPage3T", "info_page3", origin)
close = box(popup, "infoCloseT", "info_close", origin)
profile = box(popup, "infoProfileT", "info_profile", origin)
for run in ("1", "2"):
    shot = Shot(os.path.join(bundle, f"page-{run}.png"), width, height)
    colour = hex8(art["info_page3"]["background"])
    for x, y in ((page[0] + 4, page[1] + 4), (page[2] - 5, page[3] - 5), (page[0] + 4, page[3] - 5)):
        shot.expect("page 3", x, y, colour)
    for key, (x0, y0, x1, y1) in (("info_close", close), ("info_profile", profile)):
        shot.expect(key, x0 + 3, y0 + 3, hex8(art[key]["background"]))
        shot.expect(key, x1 - 4, y1 - 4, hex8(art[key]["background"]))
    closed = Shot(os.path.join(bundle, f"closed-{run}.png"), width, height)
    for x, y in ((page[0] + 4, page[1] + 4), (close[0] + 3, close[1] + 3), (profile[0] + 3, profile[1] + 3)):
        closed.expect("the background where the popup was", x, y, clear)
    shot = Shot(os.path.join(bundle, f"loading-{run}.png"), width, height)
    x0, y0, x1, y1 = box(loading, "loadingWaitT", "loading_wait")
    shot.expect("the loading icon's corner", x0 + 3, y1 - 4, hex8(art["loading_wait"]["background"]))
    shot.expect("the loading icon's corner", x1 - 4, y1 - 4, hex8(art["loading_wait"]["background"]))
    shot.expect("beside the loading icon", x0 - 3, (y0 + y1) // 2, clear)
PY
cmp -s "$bundle/probe-1.txt" "$bundle/probe-2.txt" || fail "the two runs' probe lines differ"
cmp -s "$bundle/opened-1.txt" "$bundle/opened-2.txt" || fail "the two runs opened different addresses"
for shot in page closed loading; do
    cmp -s "$bundle/$shot-1.png" "$bundle/$shot-2.png" || fail "the two runs' $shot screenshots differ"
done
echo "PASS"
