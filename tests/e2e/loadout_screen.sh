#!/usr/bin/env bash
# The loadout screen in tavix-player on the game's build/Data, offline (nothing listens at the backend's address): a
# stored account with the tutorial done, a saved gear, a best score, balances that pay a boost and a consumable
# unit, and a boost slot left set by an earlier fight, goes boot -> account -> menu, and the play button opens the
# loadout. After the intro the screenshot shows the saved gear's tile with its selected frame (the others without),
# the first boost tile highlighted and the consumable's owned look, at the pixels the scene's row objects, the
# tiles' offsets and the toolkit camera give. Taps follow at the centres of their objects: a second gear tile (the
# selected frame moves), the boost buy button (the tile's check mark, the owned mark, the button gone), the
# consumable's buy, then fight; the fight scene follows and the stored preference file holds the new gear, the
# balance lowered by the two prices of the items document, one more unit, the bought boost's slot set and the
# earlier one spent, and one visit more. The run replayed gives the same screenshots to the byte. A run that leaves
# by the back button is back at the menu with the gear kept.
set -uo pipefail
player="$1"
data="$2"
source_dir="$3"
export TAVIX_BACKEND="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
frame_seconds=0.05
port="$(free_udp_port)"

# The home: the defaults with the stored account and the loadout's starting values.
python3 - "$source_dir/content/config/default_prefs.json" >"$work/prefs.json" <<'PY' || fail "no home"
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": "acct-283", "coins": 200, "gems": 10, "tutorial_done": "True", "power_charges": 1,
              "selected_gear": "gear_second", "tavix.total_score": 4321, "first_play_time": "1893455000",
              "boost_slots": ["False", "True", "False", "False", "False"]})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY

# The design points (lower left origin) of the scene's objects and the tiles' places, from the descriptions.
python3 - "$source_dir" >"$work/places.json" <<'PY' || fail "no places"
import json, os, sys
source = sys.argv[1]
def objects(path):
    return {o["id"]: o for o in json.load(open(os.path.join(source, "content", path)))["objects"]}
scene = objects("scenes/Loadout.json")
def world(name):
    ids = [k for k, o in scene.items() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name]
    transform, x, y = scene[ids[0] + "T"], 0, 0
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = scene[father[1:]] if father else None
    return [x, y]
items = json.load(open(os.path.join(source, "content/config/items.json")))
gear = [n for n, i in items.items() if i.get("effects") == "gear"]
boosts = [n for n, i in items.items() if i.get("effects") == "unlock"]
gear_row, boost_row = world("GearRow"), world("BoostRow")
places = {
    # The rows' tiles: gear 60 apart from the row's x + 60, boosts 44 apart from its x + 44.
    "gear": {n: [gear_row[0] + 60 * (k + 1), gear_row[1]] for k, n in enumerate(gear)},
    "boosts": {n: [boost_row[0] + 44 * (k + 1), boost_row[1]] for k, n in enumerate(boosts)},
    "boost_buy": world("BoostBuyButton"), "owned_mark": world("BoostOwnedMark"),
    "consumable_buy": world("BuyButton"), "some_owned": world("SomeOwned"), "fight": world("FightButton"),
    "back": world("BackButton"), "items": {n: items[n] for n in gear + boosts + ["power_charge"]},
}
# The prefabs' parts: the selected frame's ring (half its size less half the frame's), the check mark's place.
gear_tile, boost_tile = objects("resources/Widgets/GearTile.json"), objects("resources/Widgets/BoostTile.json")
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/loadout.json")))["images"]}
# Each picture is its colour inside an outline of 2 pixels (1 below 24 pixels): a look behind another shows its
# colour between the front picture's edge and its own outline.
def outline(name):
    return 1 if min(art[name]["width"], art[name]["height"]) < 24 else 2
def ring(front, back):
    return (art[front]["width"] / 2 + art[back]["width"] / 2 - outline(back)) / 2
def inside_left(name):
    return -art[name]["width"] / 2 + outline(name) + 1
places["gear_ring"] = ring("tile_frame", "tile_selected")
places["boost_ring"] = ring("boost_back", "boost_highlight")
places["check_inside"] = inside_left("boost_check")
places["owned_inside"] = inside_left("loadout_some_owned")
places["mark_inside"] = inside_left("loadout_owned")
places["frame_inside"] = inside_left("tile_frame")
places["buy_inside"] = inside_left("loadout_buy")
check = [o for o in boost_tile.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == "Check"][0]
places["check"] = [boost_tile[check["id"] + "T"]["fields"]["m_LocalPosition"][a] for a in "xy"]
places["colours"] = {n: art[n]["background"] for n in ("tile_frame", "tile_selected", "boost_highlight", "boost_check",
                                                       "loadout_owned", "loadout_some_owned", "loadout_buy")}
json.dump(places, open("/dev/stdout", "w"))
PY

# A design point as a touch point of the 480 x 320 screen: the toolkit camera fits the design screen to it, one
# design pixel a point; touch points count from the top.
point() {
    python3 -c 'import json, sys
p = json.load(open(sys.argv[1]))
v = p
for k in sys.argv[2:]:
    v = v[k]
print(int(v[0]), int(320 - v[1]))' "$work/places.json" "$@"
}
gear_first="$(point gear gear_first)"
boost_buy="$(point boost_buy)"
consumable_buy="$(point consumable_buy)"
fight="$(point fight)"
back="$(point back)"
play="240 110"  # the menu's play button (tests/e2e/menu_screen.sh computes it from the menu scene)

# run NAME TOUCHES FRAMES: the player from a fresh copy of the home, its log and home kept under NAME.
run() {
    local name="$1" touches="$2" frames="$3"
    shift 3
    mkdir -p "$work/$name"
    write_preference_file "$work/$name/home" "$(cat "$work/prefs.json")"
    printf '%b' "$touches" >"$work/$name/touches"
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock "$frame_seconds" --date 2030-01-01T00:00:00Z --frames "$frames" \
        --backend "http://127.0.0.1:$port" --random-seed 283 --touch-script "$work/$name/touches" "$@" \
        >"$work/$name/log" 2>&1)
    expect_status $? 0 "tavix-player ($name)"
    grep -n "Exception" "$work/$name/log" && fail "the $name run raised"
    return 0
}
# The loadout loads a frame after the play tap; its intro is 0.5 s (10 frames).
taps="f60 began 0 $play\nf62 ended 0 $play\n"
taps+="f90 began 0 $gear_first\nf91 ended 0 $gear_first\n"
taps+="f94 began 0 $boost_buy\nf95 ended 0 $boost_buy\n"
taps+="f98 began 0 $consumable_buy\nf99 ended 0 $consumable_buy\n"
taps+="f104 began 0 $fight\nf105 ended 0 $fight\n"
for n in 1 2; do
    run "play-$n" "$taps" 120 --screenshot-at "85:$work/play-$n/intro.png" --screenshot-at "92:$work/play-$n/gear.png" \
        --screenshot-at "97:$work/play-$n/boost.png" --screenshot-at "102:$work/play-$n/consumable.png" \
        --screenshot "$work/play-$n/fight.png"
done
for shot in intro gear boost consumable fight; do
    cmp -s "$work/play-1/$shot.png" "$work/play-2/$shot.png" || fail "the replay's $shot screenshot differs"
done
# The fight scene's frames follow the fight button: its camera's clear colour fills the last screenshot's corner.
E2E_DIR="$(dirname "$0")" python3 - "$work/play-1/fight.png" "$source_dir/content/scenes/Fight.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
shot = Shot(sys.argv[1], 960, 640)
camera = next(o for o in json.load(open(sys.argv[2]))["objects"] if o["class"] == "Camera")["fields"]["m_BackGroundColor"]
shot.expect("the fight camera's colour", 2, 637, tuple(round(camera[k] * 255) for k in "rgb"))
PY
    fail "the fight button did not load the fight"

python3 - "$work" "$(dirname "$0")" <<'PY' || fail "the loadout's screens or stored progress are not the computed ones"
import json, plistlib, re, sys
work, e2e = sys.argv[1:3]
sys.path.insert(0, e2e)
import png_rows
places = json.load(open(work + "/places.json"))
colours = {k: tuple(int(v[i:i + 2], 16) for i in (1, 3, 5)) for k, v in places["colours"].items()}
errors = []
def pixel(shot, design):
    width, height, rows = png_rows.load(f"{work}/play-1/{shot}.png")
    x, y = int(design[0] * 2), int(height - design[1] * 2)
    return tuple(rows[y][x * 4:x * 4 + 3])
def expect(shot, what, design, colour, shown=True):
    found = pixel(shot, design)
    if (found == colours[colour]) != shown:
        errors.append(f"{shot}: {what} at {design} is {found}, expected {'' if shown else 'not '}{colour}")
ring = places["gear_ring"]
for name, (x, y) in places["gear"].items():
    expect("intro", name + "'s selected frame", (x + ring, y), "tile_selected", name == "gear_second")
    expect("intro", name + "'s card frame", (x + places["frame_inside"], y), "tile_frame")
    expect("gear", name + "'s selected frame after the tap", (x + ring, y), "tile_selected", name == "gear_first")
first = list(places["boosts"].values())[0]
expect("intro", "the first boost's highlight", (first[0] + places["boost_ring"], first[1]), "boost_highlight")
some = places["some_owned"]
expect("intro", "the consumable's owned look", (some[0] + places["owned_inside"], some[1]), "loadout_some_owned")
buy = (places["boost_buy"][0] + places["buy_inside"], places["boost_buy"][1])
mark = (places["owned_mark"][0] + places["mark_inside"], places["owned_mark"][1])
expect("intro", "the boost buy button", buy, "loadout_buy")
expect("intro", "no owned mark", mark, "loadout_owned", False)
check = (first[0] + places["check"][0] + places["check_inside"], first[1] + places["check"][1])
expect("intro", "no check mark before the purchase", check, "boost_check", False)
expect("boost", "the check mark", check, "boost_check")
expect("boost", "the owned mark", mark, "loadout_owned")
expect("boost", "the boost buy button gone", buy, "loadout_buy", False)

# The stored progress: the game's store writes its words bare.
plist = plistlib.load(open(f"{work}/play-1/home/.local/share/tavix/tavix-player/Library/Preferences/tavix-player.plist", "rb"))
def leaf(match):
    word = match.group(1)
    return word if re.fullmatch(r"-?\d+(\.\d+)?|true|false|null", word) else json.dumps(word)
text = re.sub(r'(?<=[\[,:])\s*([^\s,\]}\["{][^,\]}]*)(?=[,\]}])', leaf, plist["prefs.Config"])
tree = json.loads(text)
items = places["items"]
first_boost = list(places["boosts"])[0]
coins = 200 - items[first_boost]["price"] - items["power_charge"]["levels"][1]["price"]
want = {"selected_gear": "gear_first", "coins": coins, "power_charges": 2, "loadout_visits": 1,
        "boost_slots": ["True", "False", "False", "False", "False"]}
for key, value in want.items():
    if str(tree.get(key)) != str(value):
        errors.append(f"stored {key} is {tree.get(key)!r}, expected {value!r}")
log = open(f"{work}/play-1/log").read()
if errors:
    sys.exit("\n".join(errors))
PY

# The back button: the menu again, the gear kept and no purchase.
back_taps="f60 began 0 $play\nf62 ended 0 $play\nf90 began 0 $back\nf91 ended 0 $back\n"
run back "$back_taps" 110 --screenshot "$work/back/end.png"
[ "$(grep -c "MenuScreen: the menu is ready." "$work/back/log")" = 2 ] || fail "the back button did not reach the menu"
# The intro's first frame switches the buttons off until its last: a fight tap while the rows slide in does nothing,
# one after it starts the fight.
intro_taps="f60 began 0 $play\nf62 ended 0 $play\nf66 began 0 $fight\nf67 ended 0 $fight\n"
intro_taps+="f90 began 0 $fight\nf91 ended 0 $fight\n"
run intro-tap "$intro_taps" 100 --screenshot-at "80:$work/intro-tap/after.png" --screenshot "$work/intro-tap/end.png"
E2E_DIR="$(dirname "$0")" python3 - "$work/intro-tap" "$source_dir/content/scenes/Loadout.json" \
    "$source_dir/content/scenes/Fight.json" <<'PY' || fail "the intro did not hold the buttons off"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
def clear(scene):
    camera = next(o for o in json.load(open(scene))["objects"] if o["class"] == "Camera")["fields"]["m_BackGroundColor"]
    return tuple(round(camera[k] * 255) for k in "rgb")
Shot(sys.argv[1] + "/after.png", 960, 640).expect("the loadout still on screen", 2, 637, clear(sys.argv[2]))
Shot(sys.argv[1] + "/end.png", 960, 640).expect("the fight after the intro", 2, 637, clear(sys.argv[3]))
PY

# Bad input, each as the items document's downloaded copy (or the stored gear): the loadout builds what it can, the
# frames go on to the end with no exception, and the visit is counted.
python3 - "$source_dir/content/config/items.json" "$work" <<'PY' || fail "no damaged documents"
import json, sys
items, work = json.load(open(sys.argv[1])), sys.argv[2]
def write(name, document):
    json.dump(document, open(f"{work}/{name}.json", "w"))
# No gear and no boost items: both rows empty, nothing selected.
write("no-rows", {k: v for k, v in items.items() if v.get("effects") not in ("gear", "unlock")})
# The first boost's price a word: read as 0, padded.
word = json.loads(json.dumps(items))
first = [k for k, v in word.items() if v.get("effects") == "unlock"][0]
word[first]["price"] = "sixty"
write("price-word", word)
# Two hundred gear items.
many = {k: v for k, v in items.items() if v.get("effects") != "gear"}
for i in range(200):
    many[f"gear_{i}"] = {"name": f"gear_{i}", "title": "G", "label": "L", "currency": "coins", "levelled": True,
                         "effects": "gear", "kind": "gear", "required_rank": 0, "levels": [{"value": 1}]}
write("many-gear", many)
# The consumable's level table shorter than the capacity level's value.
short = json.loads(json.dumps(items))
short["power_charge"]["levels"] = short["power_charge"]["levels"][:1]
write("short-table", short)
PY
for bad in no-rows price-word many-gear short-table; do
    mkdir -p "$work/$bad"
    write_preference_file "$work/$bad/home" "$(cat "$work/prefs.json")"
    write_downloaded_document "$(fight_data_folder "$work/$bad/home")" items "$work/$bad.json"
    run "$bad" "f60 began 0 $play\nf62 ended 0 $play\n" 100 --screenshot "$work/$bad/end.png"
    [ -f "$work/$bad/end.png" ] || fail "the $bad run did not reach its last frame"
done
# A saved gear name of 64 KB: kept whole and selected nowhere.
python3 - "$work/prefs.json" >"$work/long-prefs.json" <<'PY' || fail "no long name"
import json, sys
entries = json.load(open(sys.argv[1]))
prefs = json.loads(entries["prefs.Config"])
prefs["selected_gear"] = "g" * 65536
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
cp "$work/long-prefs.json" "$work/prefs.json"
run long-name "f60 began 0 $play\nf62 ended 0 $play\n" 100 --screenshot "$work/long-name/end.png"
python3 - "$work" <<'PY' || fail "the damaged runs did not keep the loadout's counts"
import plistlib, re, sys
work = sys.argv[1]
for run in ("no-rows", "price-word", "many-gear", "short-table", "long-name"):
    stored = plistlib.load(open(f"{work}/{run}/home/.local/share/tavix/tavix-player/Library/Preferences/tavix-player.plist", "rb"))["prefs.Config"]
    visits = re.search(r'"loadout_visits":(\d+)', stored)
    assert visits and visits.group(1) == "1", (run, "visits", visits and visits.group(1))
    gear = re.search(r'"selected_gear":([^,}]*)', stored)
    expected = {"no-rows": "gear_second", "price-word": "gear_second", "many-gear": "gear_second",
                "short-table": "gear_second", "long-name": "g" * 65536}[run]
    assert gear and gear.group(1) == expected, (run, "gear", gear and gear.group(1)[:40])
PY
# With the stand-in: an account made there and stored in a home with the publisher's settings; the loadout's boost
# bought and the fight started, then the app sent to the background so the SDK uploads its events. The stand-in's
# analytics uploads hold event 7 once, its three properties in order after the common ones, the records the
# registry's texts and the stored count give. A run that leaves by the back button uploads no event 7.
settings="$source_dir/content/settings/development.json"
date_text=2030-01-01T00:00:00Z
mkdir -p "$work/backend"
start_backend "$work/backend" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
session="$(python3 - "$BACKEND_URL/api/account/sign_in" "$settings" <<'PY'
import json, sys, urllib.parse, urllib.request
settings = json.load(open(sys.argv[2]))
fields = [("session", ""), ("sign_in_1", settings["backend.sign_in_text_1"]), ("sign_in_2", "LoadoutHero"),
          ("sign_in_3", settings["backend.sign_in_text_3"]), ("sign_in_4", "player")]
answer = urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=urllib.parse.urlencode(fields).encode()))
print(json.loads(answer.read().decode())["data"]["session"])
PY
)" || fail "no account at the stand-in"
# stand_in_run NAME TOUCHES: the player against the stand-in from a home with the account and the settings.
stand_in_run() {
    local name="$1"
    mkdir -p "$work/$name"
    python3 - "$work/prefs.json" "$session" >"$work/$name/prefs.json" <<'PY' || fail "no home"
import json, sys
entries = json.load(open(sys.argv[1]))
prefs = json.loads(entries["prefs.Config"])
prefs.update({"account_id": sys.argv[2], "selected_gear": "gear_second"})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    write_preference_file "$work/$name/home" "$(cat "$work/$name/prefs.json")"
    python3 - "$settings" "$(app_home "$work/$name/home")/Library/Preferences/tavix-player.plist" \
        "${BACKEND_URL#http://}" <<'PY' || fail "no settings"
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = plistlib.load(open(sys.argv[2], "rb"))
prefs.update({k: v for k, v in settings.items() if k.startswith(("services.publisher.", "backend."))})
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
    printf '%b' "$2" >"$work/$name/touches"
    # The background comes late on the host clock (web calls hold it), after the loadout's taps.
    printf '# when event\n9.8 background\n10 foreground\n' >"$work/$name/events.txt"
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock "$frame_seconds" --date "$date_text" --frames 340 --backend "$BACKEND_URL" \
        --random-seed 283 --touch-script "$work/$name/touches" --app-events "$work/$name/events.txt" \
        >"$work/$name/log" 2>&1)
    expect_status $? 0 "tavix-player ($name)"
    grep -n "Exception" "$work/$name/log" && fail "the $name run raised"
    return 0
}
# The account signs in first here: the menu is on screen later than offline.
stand_in_run online "f100 began 0 $play\nf102 ended 0 $play\nf130 began 0 $boost_buy\nf131 ended 0 $boost_buy\nf140 began 0 $fight\nf141 ended 0 $fight\n"
stop_backend
"$TAVIX_BACKEND" dump "$work/backend/backend.sqlite" analytics_events >"$work/online-events.json" ||
    fail "tavix-backend dump analytics_events ended with status $?"
start_backend "$work/backend" --settings "$settings" --clock "$date_text"
stand_in_run back-online "f100 began 0 $play\nf102 ended 0 $play\nf130 began 0 $back\nf131 ended 0 $back\n"
stop_backend
"$TAVIX_BACKEND" dump "$work/backend/backend.sqlite" analytics_events >"$work/back-events.json" ||
    fail "tavix-backend dump analytics_events ended with status $?"
python3 - "$source_dir" "$work" <<'PY' || fail "the stand-in's uploads do not hold the computed fight start"
import json, os, plistlib, re, sys
source, work = sys.argv[1:3]
folder = os.path.join(source, "game/names")
text = "".join(open(os.path.join(folder, f)).read() for f in sorted(os.listdir(folder)) if f.endswith(".h"))
names = {n: json.loads('"' + t + '"') for n, t in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', text)}
for _ in range(3):
    names.update({n: names[o] for n, o in re.findall(r'SAME\((\w+),\s*(\w+)', text) if o in names})
places = json.load(open(os.path.join(work, "places.json")))
event = names["AnalyticsEventTypePanelReward"]
def record(kind, item, count):
    return json.dumps({names["RecordKindProp"]: kind, names["RecordItemProp"]: item, names["RecordCountProp"]: count},
                      separators=(",", ":"))
owned = 1  # the home's units: the fight start records the stored count
records = [record(names["UpgradeCardMode"], "gear_second", names["UpgradeAchievementId"]),
           record(names["BoostKind"], list(places["boosts"])[0], names["UpgradeAchievementId"]),
           record(names["kItemConsumable"], names["NeutralItemText"], str(owned))]
rows = [json.loads(r["event"]) for r in json.load(open(os.path.join(work, "online-events.json")))
        if r["collection"] == event]
assert len(rows) == 1, f"{len(rows)} uploads of event {event}"
keys = list(rows[0])
mine = [names["MissionSessionProp"], names["LoadoutShownProp"], names["AnalyticsItemsKey"]]
at = keys.index(mine[0])
assert keys[at:at + 3] == mine, keys[at - 2:at + 5]
assert rows[0][mine[1]] is True, rows[0][mine[1]]
assert rows[0][mine[2]] == json.dumps(records, separators=(",", ":")), rows[0][mine[2]]
assert rows[0][mine[0]], "no session identifier"
back = [r for r in json.load(open(os.path.join(work, "back-events.json"))) if r["collection"] == event]
assert len(back) == 1, f"the back run added uploads of event {event}: {len(back) - 1}"
PY
echo "loadout screen: ok"
