#!/usr/bin/env bash
# The offline loop in tavix-player on the game's build/Data with nothing listening at the backend's address: a home
# with a stored account and the tutorial done (the preference file written by the harness's write_preference_file)
# goes boot -> account -> menu, the play button opens the loadout, its fight button the fight; the fighter stands
# still until the fight's clock ends it, the relay loads the score results and their menu button the menu. Every tap
# is at the centre its scene description gives. Each screen's screenshot holds its scene's camera clear colour over a good share of its pixels
# and none of the other screens' colours, and the named buttons (the loadout's fight button, the results' menu
# button) show their pictures' colours inside their outlines; no account is made, no connection popup comes up, and
# the second run gives the same screenshots and preference file to the byte. Then a session cut off in the middle of
# the fight.
set -uo pipefail
player="$1"
data="$2"
source_dir="$3"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
frame_seconds=0.05
port="$(free_udp_port)"
names="$source_dir/game/names/MenuNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names"; }

# The home: the defaults with a stored account, the tutorial done and balances.
python3 - "$source_dir/content/config/default_prefs.json" >"$work/prefs.json" <<'PY' || fail "no home"
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": "acct-offline", "coins": 200, "gems": 10, "tutorial_done": "True"})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY

# The taps' points and the checks' pixels, from the descriptions: "NAME x y" lines of touch points (points from the
# top of the 480 x 320 screen) and the pictures' places and colours for the checks.
E2E_SOURCE="$source_dir" E2E_DIR="$(dirname "$0")" python3 - >"$work/places.json" <<'PY' || fail "no places"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from loop_places import art as read_art, objects as read_objects, world
source = os.environ["E2E_SOURCE"]
def objects(path):
    return read_objects(source, path)
def clear(path):
    camera = [o for o in objects(path).values() if o["class"] == "Camera"][0]["fields"]["m_BackGroundColor"]
    return [round(camera[c] * 255) for c in "rgb"]
def art(name):
    return read_art(source, name)
# The menu is laid out on a 960 x 640 design screen (two design pixels a point), the others on 480 x 320 (one).
menu = objects("scenes/Menu.json")
px, py = world(menu, "PlayButton")
places = {"taps": {"play": [int(px / 2), int((640 - py) / 2)]}, "looks": {}}
def design_button(key, objs, name, picture, pictures):
    x, y = world(objs, name)
    places["taps"][key] = [int(x), int(320 - y)]
    image = pictures[picture]
    # Inside the picture's frame (an outline of 2 pixels, 1 below 24) on its left, at its middle height: its colour.
    outline = 1 if min(image["width"], image["height"]) < 24 else 2
    inside = x - image["width"] / 2 + outline + 2
    # Two screenshot pixels a design pixel, counted from the lower left as the screenshot reader counts them.
    places["looks"][key] = {"pixel": [int(inside * 2), int(y * 2)], "colour": image["background"]}
design_button("fight", objects("scenes/Loadout.json"), "FightButton", "loadout_fight", art("loadout"))
design_button("menu", objects("scenes/FinishFight.json"), "MenuButton", "results_menu", art("finish_fight"))
places["clear"] = {"menu": clear("scenes/Menu.json"), "loadout": clear("scenes/Loadout.json"),
                   "fight": clear("scenes/Fight.json"), "results": clear("scenes/FinishFight.json")}
json.dump(places, open("/dev/stdout", "w"))
PY
tap() { python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))["taps"][sys.argv[2]])' "$work/places.json" "$1"; }

# The menu is up by frame 60; the loadout loads a frame after the play tap and its intro takes 10 frames; the
# fight's clock of 60 s runs on the real-time clock, which on virtual time moves 1/30 s a frame whatever the frame
# clock: the fight started at frame 106 ends near frame 1906 and the relay loads the score results by 2100; the menu
# a few frames after the results' menu tap.
play_at="$(tap play)" fight_at="$(tap fight)" menu_at="$(tap menu)"
touches="f60 began 0 $play_at\nf62 ended 0 $play_at\nf104 began 0 $fight_at\nf105 ended 0 $fight_at\n"
touches+="f2150 began 0 $menu_at\nf2151 ended 0 $menu_at\n"
shots=(menu:58 loadout:100 fight:300 results:2140)

# run NAME [FRAMES]: the loop's touches (or NAME.touches when given) for FRAMES frames (2250).
run() {
    local name="$1" frames="${2:-2250}" arguments=()
    mkdir -p "$work/$name"
    write_preference_file "$work/$name/home" "$(cat "$work/prefs.json")"
    [ -f "$work/$name.touches" ] && cp "$work/$name.touches" "$work/$name/touches" ||
        printf '%b' "$touches" >"$work/$name/touches"
    for shot in "${shots[@]}"; do
        arguments+=(--screenshot-at "${shot#*:}:$work/$name/${shot%%:*}.png")
    done
    (cd "$bundle" && HOME="$work/$name/home" timeout 280 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock "$frame_seconds" --date 2030-01-01T00:00:00Z --frames "$frames" \
        --backend "http://127.0.0.1:$port" --random-seed 292 --touch-script "$work/$name/touches" "${arguments[@]}" \
        --screenshot "$work/$name/back.png" >"$work/$name/log" 2>&1)
    expect_status $? 0 "tavix-player ($name)"
    grep -n "Exception" "$work/$name/log" && fail "the $name run raised"
    return 0
}
run first
run second

log="$work/first/log"
[ "$(grep -cxF "$(text_of MenuStartedLog)" "$log")" = 2 ] || fail "the menu was not reached again"
grep -q "^GameFlowManager: the fight ends: " "$log" || fail "the fight did not end"
grep -q "^TavixGame.ScoreResultsScreen:Start ()" "$log" || fail "the score results did not start"
grep -q "ConnectionRetryScreen" "$log" && fail "a connection popup came up"
grep -qxF "$(text_of AccountCreatedLog)" "$log" && fail "an account was made offline"
E2E_DIR="$(dirname "$0")" python3 - "$work/places.json" "$work/first" <<'PY' || fail "the screenshots"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
places = json.load(open(sys.argv[1]))
clear = places["clear"]
# Each screen and the scene whose camera clears it.
screens = {"menu": "menu", "loadout": "loadout", "fight": "fight", "results": "results", "back": "menu"}
for shot, scene in screens.items():
    image = Shot(os.path.join(sys.argv[2], shot + ".png"), 960, 640)
    counts = {}
    for y in range(0, 640, 2):
        for x in range(0, 960, 2):
            colour = tuple(image.at(x, y)[:3])
            counts[colour] = counts.get(colour, 0) + 1
    total = 480 * 320
    own = counts.get(tuple(clear[scene]), 0)
    assert own >= total // 10, f"{shot}: the {scene} scene's clear colour {clear[scene]} covers {own} of {total}"
    for other, colour in clear.items():
        if colour != clear[scene]:
            seen = counts.get(tuple(colour), 0)
            assert seen < total // 100, f"{shot}: the {other} scene's clear colour {colour} covers {seen}"
for shot, key in (("loadout", "fight"), ("results", "menu")):
    look = places["looks"][key]
    image = Shot(os.path.join(sys.argv[2], shot + ".png"), 960, 640)
    got = list(image.at(*look["pixel"])[:3])
    assert got == list(hex8(look["colour"])), f"{shot}: {key} at {look['pixel']} is {got}, not {look['colour']}"
PY
prefs="$(app_home "$work/first/home")/Library/Preferences/tavix-player.plist"
python3 - "$prefs" <<'PY' || fail "the preference file after the loop"
import plistlib, re, sys
# The store's own JSON dialect: texts may stand without quotes, flags as True and False.
progress = plistlib.load(open(sys.argv[1], "rb"))["prefs.Config"]
def value(key):
    found = re.search(r'"' + re.escape(key) + r'":("[^"]*"|[^,}]*)', progress)
    return found.group(1).strip('"') if found else None
assert value("account_id") == "acct-offline" and value("tutorial_done") == "True", progress[:400]
PY
for shot in "${shots[@]%%:*}" back; do
    cmp -s "$work/first/$shot.png" "$work/second/$shot.png" || fail "the second run's $shot screenshot differs"
done
cmp -s "$prefs" "$(app_home "$work/second/home")/Library/Preferences/tavix-player.plist" ||
    fail "the second run's preference file differs"

# A session cut off in the middle of the fight: its last step a right-half press never released. The run ends at
# --frames in the fight with status 0, the fight neither ended nor paused by it.
right_half="$((480 * 3 / 4)) 160"
printf '%b' "f60 began 0 $play_at\nf62 ended 0 $play_at\nf104 began 0 $fight_at\nf105 ended 0 $fight_at\n" \
    >"$work/cut.touches"
printf 'f400 began 0 %s\n' "$right_half" >>"$work/cut.touches"
shots=()
run cut 700
grep -q "^GameFlowManager: the fight state is now " "$work/cut/log" || fail "cut: the fight did not start"
grep -q "^GameFlowManager: the fight ends: " "$work/cut/log" && fail "cut: the fight ended"
grep -q "^tavix-player: 700 frames ran" "$work/cut/log" || fail "cut: the run did not end at --frames"
E2E_DIR="$(dirname "$0")" python3 - "$work/places.json" "$work/cut/back.png" <<'PY' || fail "cut: the last frame"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
fight = tuple(json.load(open(sys.argv[1]))["clear"]["fight"])
image = Shot(sys.argv[2], 960, 640)
seen = sum(1 for y in range(0, 640, 2) for x in range(0, 960, 2) if image.at(x, y) == fight)
assert seen >= 480 * 320 // 10, f"the fight's clear colour {fight} covers {seen} places of the last frame"
PY
echo "PASS"
