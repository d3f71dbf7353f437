#!/usr/bin/env bash
# The item catalogue in tavix-player against tavix-backend. The game's built Data (its resources: the items, default
# preferences and rank documents, the confirm dialog prefab that carries the shortfall popup, their art and font)
# plays the fixture scene of tests/fixtures/item_catalog in place of the boot scene: the menus' root object (the
# toolkit camera named UiCamera, one unit a pixel of the 960 x 640 screen), the probe E2E.MenuProbe and four toolkit
# buttons that send it their messages; the shop stand-in scene (kShopScene, with the object kShopObjectName) is the
# build's second. The stand-in starts from the tool's seed with a starting balance of its own (the premium balance
# a new account gets; the common one is the default preferences'); the items document's downloaded copy adds an
# ordinary item of the premium currency to the game's. The probe signs in through the online manager, then the taps
# buy: an ordinary premium item (the balance change at the stand-in, applied when the reply confirms it), a timed
# boost twice, the rating prompt's rate answer (its reward, the flags and the rating page, recorded by
# scripts/record-url.sh), and the upgrade until the balance refuses its next level: the shortfall popup, whose
# confirm opens the shop scene. Each outcome is computed from the documents, the seed, --date and the host clock;
# a second run on a fresh stand-in and home logs the same lines.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
export TAVIX_BACKEND="$6"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
fixture="$source_dir/tests/fixtures/item_catalog"
work="$(mktemp -d)"
bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle" "$work"' EXIT
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"

# The fixture scene in place of the boot scene (the staged mainData's managers and resource map, the boot scene's
# objects left out, "resource:ID" made references into resources.assets) and the shop scene as the second; the
# touches at the buttons' points and the dialog's confirm button, in screen points (480 x 320, origin top-left).
python3 - "$stage" "$source_dir" "$fixture" "$bundle" "$work" <<'PY' || fail "no fixture levels"
import json, os, re, sys
stage, source, fixture, bundle, work = sys.argv[1:6]
sys.path.insert(0, os.path.join(source, "tests/e2e"))
from fixture_scene import resolver, staged_main
main, resources_file, resources, _ = staged_main(stage, source)
resolve = resolver({"resource:": (resources_file, resources)})
names = {}
for header in ("MenuNames.h", "ServiceNames.h"):
    names.update(re.findall(r'TEXT\((\w+),[\s\\]*"([^"]*)"', open(os.path.join(source, "game/names", header)).read()))
menu = json.load(open(os.path.join(fixture, "menu.json")))["objects"]
main["objects"] += resolve(menu, resources_file)
for o in main["objects"]:
    # The services' hint markers look their tag up at start-up; the menu scene that brings it is still to come.
    if o["class"] == "TagManager":
        o.setdefault("fields", {}).setdefault("tags", []).append(names["kHintTag"])
    if o["class"] == "BuildSettings":
        o["fields"]["levels"] = ["Assets/Scenes/MenuFixture.scene", "Assets/Scenes/%s.scene" % names["WalletScreenName"]]
json.dump(main, open(os.path.join(bundle, "mainData.json"), "w"))
shop = json.load(open(os.path.join(fixture, "shop.json")))
assert [e["path"] for e in shop["externals"]][1] == "resources.assets"
json.dump(dict(shop, objects=resolve(shop["objects"], 2)), open(os.path.join(bundle, "shop.json"), "w"))

from dialog_pixels import Dialog
by_id = {o["id"]: o for o in menu}
def button(message):
    b = next(o for o in menu if o["fields"].get("messageName") == message)
    p = by_id[b["fields"]["m_GameObject"][1:] + "T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]
x0, y0, x1, y1, _ = Dialog(os.path.join(source, "content")).button("Confirm")
confirm = ((x0 + x1) / 2, (y0 + y1) / 2)
taps = [(80, button("BuyPremium")), (110, button("BuyBoost")), (150, button("BuyBoost")), (170, button("AskRating")),
        (190, confirm), (215, button("BuyUpgrade")), (225, button("BuyUpgrade")), (235, button("BuyUpgrade")),
        (245, button("BuyUpgrade")), (275, confirm)]
with open(os.path.join(work, "touches.txt"), "w") as f:
    for frame, (x, y) in taps:
        for at, phase in ((frame, "began"), (frame + 2, "ended")):
            f.write("f%d %s 0 %g %g\n" % (at, phase, x / 2, (640 - y) / 2))
json.dump([frame for frame, _ in taps], open(os.path.join(work, "taps.json"), "w"))
PY
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the fixture's mainData"
"$tool" build "$bundle/shop.json" "$bundle/Data/level0" >/dev/null || fail "tavix-data could not build the shop scene"
rm -f "$bundle/mainData.json" "$bundle/shop.json"

# A fresh home; a first run of one frame makes its folders and names its persistent data folder, where the items
# document's downloaded copy goes: the game's items and the ordinary premium item.
export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
run_bundle "$bundle" 60 --screen 480x320@2 --virtual-time --frame-clock 0.05 --frames 1 >/dev/null
expect_status "$status" 0 "tavix-player, the first frame"
documents="$(sed -n 's/^Menu: documents //p' <<<"$output")"
[ -n "$documents" ] && [ -d "$documents" ] || fail "no persistent data folder: '$documents'"
python3 - "$source_dir/content/config/items.json" "$fixture/premium_items.json" "$work/items.json" <<'PY' || fail "no items document"
import json, sys
items = json.load(open(sys.argv[1]))
items.update(json.load(open(sys.argv[2])))
json.dump(items, open(sys.argv[3], "w"), indent=1)
PY
write_downloaded_document "$documents" items "$work/items.json"

# The stand-in's seed: the tool's, with the premium balance a new account starts from.
python3 - "$source_dir/tools/backend/tests/data/seed.json" "$work/seed.json" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["starting_balance"] = 40
json.dump(seed, open(sys.argv[2], "w"), indent=1)
PY
mkdir -p "$work/backend"
start_backend "$work/backend" --seed "$work/seed.json" --clock "2030-01-01T00:00:00Z"
export TAVIX_OPENED_URLS="$work/opened-urls.txt"
run_bundle "$bundle" 240 --screen 480x320@2 --virtual-time --frame-clock 0.05 --date 2030-01-01T00:00:00Z \
    --backend "$BACKEND_URL" --url-opener "$source_dir/scripts/record-url.sh" --touch-script "$work/touches.txt" \
    --screenshot-at "265:$work/popup.png" --screenshot-at "300:$work/shop.png" --frames 310
expect_status "$status" 0 "tavix-player on the menu fixture"
expect_clean_log
grep -q "^sp2d" <<<"$output" && fail "a toolkit error line"
printf '%s\n' "$output" >"$work/run.txt"
stop_backend
# The recorder runs apart from the player; its line is written soon after the player handed it the address.
for _ in $(seq 50); do
    [ -s "$TAVIX_OPENED_URLS" ] && break
    sleep 0.1
done

E2E_DIR="$script_dir" python3 - "$source_dir" "$work" "$BACKEND_LOG" "$HOME" <<'PY' || fail "the purchases did not show as the documents give them"
import json, os, plistlib, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Dialog, Shot, hex8, objects
import prefs_lib
source, work, backend_log, home = sys.argv[1:5]
content = os.path.join(source, "content")
names = {}
for header in ("MenuNames.h", "ServiceNames.h"):
    names.update({n: json.loads('"' + t + '"') for n, t in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"',
                  open(os.path.join(source, "game/names", header)).read())})
    names.update({n: names[o] for n, o in re.findall(r'SAME\((\w+),\s*(\w+)', open(os.path.join(source, "game/names", header)).read()) if o in names})
text = open(os.path.join(work, "run.txt")).read()
lines = [l[len("Menu: "):] for l in text.splitlines() if l.startswith("Menu: ")]
items = json.load(open(os.path.join(work, "items.json")))
defaults = json.load(open(os.path.join(content, "config/default_prefs.json")))
seed = json.load(open(os.path.join(work, "seed.json")))
taps = json.load(open(os.path.join(work, "taps.json")))
start = 1893456000  # 2030-01-01T00:00:00Z, the --date
# The runtime's UTC clock is the --date moved by the virtual host clock, which the player's last line gives for the
# frames it ran.
ran = re.search(r"tavix-player: (\d+) frames ran, game time [0-9.]+ s, host clock ([0-9.]+) s", text)
host_frame = float(ran.group(2)) / int(ran.group(1)) if ran else 0
errors = []

def one(pattern):
    found = [re.fullmatch(pattern, l) for l in lines]
    found = [m for m in found if m]
    if len(found) != 1:
        errors.append("%d probe lines %r" % (len(found), pattern))
        return None
    return found[0]
def tree_of(stored):
    """The store's compact text of its tree: keys quoted, leaves bare; switches read back as bools (str() gives the
    store's True and False)."""
    return prefs_lib.stored(stored)
def trees(what):
    return [tree_of(l[len(what) + len(" tree "):]) for l in lines if l.startswith(what + " tree ")]

# The expected store, step by step, from the documents: the defaults, the premium balance of a new account.
coins, gems = int(defaults[names["kPrefCommonCurrency"]]), seed["starting_balance"]
spent_common = spent_premium = granted = 0
one(r"signed in Menu Player balance %d" % gems)
ready = [l for l in lines if l.startswith("ready frame ")]
if not ready or int(ready[0].split()[2]) >= taps[0]:
    errors.append("not signed in before the first tap: %r" % ready)
def expect_tree(tree, what, **values):
    for key, value in values.items():
        if str(tree.get(names[key])) != str(value):
            errors.append("%s: %s is %r, expected %r" % (what, names[key], tree.get(names[key]), value))

# The ordinary premium item: the change asks for the balance less the price; nothing changes until the reply.
crate = names["kItemCurrency"]
item = items["gem_crate"]
one(r"premium gem_crate true at \d+ ticks \d+")
for tree in trees("premium"):
    expect_tree(tree, "before the reply", kPrefPremiumCurrency=gems, kPrefCommonCurrency=coins, kStatSpentPremium=0)
gems -= item["price"]
coins += item["grant_amount"]
granted += item["grant_amount"]
spent_premium += item["price"]
changes = [json.loads(l) for l in open(backend_log) if l.strip()]
changes = [r for r in changes if r["path"] == "/api/" + names["kPathChangeBalance"]]
if [r["values"].get(names["kFieldAmount"]) for r in changes] != [str(gems)]:
    errors.append("the balance changes sent: %r" % [r["values"] for r in changes])
if names["kLogPremiumSpendOk"] + str(gems) not in text:
    errors.append("no confirmed balance line")
confirmed = trees("premium confirmed")
if len(confirmed) != 1:
    errors.append("%d confirmations" % len(confirmed))
else:
    expect_tree(confirmed[0], "the premium purchase", kPrefPremiumCurrency=gems, kPrefCommonCurrency=coins,
                kStatSpentPremium=spent_premium, kStatGrantedCommon=granted)

# The boost twice: one timed entry, 24 hours after the second purchase; paid from the premium cache, stored after.
boost = names["kItemStrikeBoost"]
bought = [re.fullmatch(r"boost %s true at (\d+) ticks (\d+)" % boost, l) for l in lines]
bought = [m for m in bought if m]
boosts = trees("boost")
timed = [l for l in lines if l.startswith("boost cache ")]
if len(bought) != 2 or len(boosts) != 2 or len(timed) != 2:
    errors.append("the boosts: %r" % [l for l in lines if l.startswith("boost")])
else:
    for n, (m, tree, cache) in enumerate(zip(bought, boosts, timed)):
        gems -= items[boost]["price"]
        spent_premium += items[boost]["price"]
        # The purchase's clock: --date and the host clock at the tap's frame, within the few the press takes.
        seconds, ticks = int(m.group(1)), int(m.group(2))
        tap = taps[1 + n]
        if not start + (tap - 2) * host_frame <= ticks / 1e7 <= start + (tap + 10) * host_frame:
            errors.append("boost %d at %f, tapped at frame %d (%f s a frame)" % (n, ticks / 1e7, tap, host_frame))
        expect_tree(tree, "boost %d" % n, kPrefPremiumCurrency=gems, kStatSpentPremium=spent_premium)
        if cache != "boost cache %d timed %s@%d" % (gems, boost, seconds + 86400):
            errors.append("boost %d: %r, expected the expiry %d" % (n, cache, seconds + 86400))

# The rating: the reward's grant, the flags, the page.
one(r"rating asked at \d+ ticks \d+")
reward = items[names["kRateRewardItem"]]
coins += reward["grant_amount"]
granted += reward["grant_amount"]
applied = trees("applied")
rated = [t for t in applied if str(t.get(names["kPrefRated"])) == "True"]
if not rated:
    errors.append("no purchase applied with the rating stored")
else:
    expect_tree(rated[0], "the rating's reward", kPrefCommonCurrency=coins, kStatGrantedCommon=granted)
opened = open(os.path.join(work, "opened-urls.txt")).read().splitlines() if os.path.exists(os.path.join(work, "opened-urls.txt")) else []
if opened != [names["kRateUrlDefault"]]:
    errors.append("the opened addresses %r" % opened)

# The upgrade, level by level from the stored level, until its next level's price is above the balance.
upgrade = names["kItemUpgradeA"]
levels = items[upgrade]["levels"]
outcomes = [l for l in lines if l.startswith("upgrade %s " % upgrade)]
upgrades = trees("upgrade")
level = int(defaults[upgrade])
expected = []
while len(expected) < 4:
    price = levels[level]["level_price"]
    if price > coins:
        expected.append(False)
        failed = names["kLogBuyFailedPrefix"] + str(coins) + names["kLogBuyFailedMiddle"] + str(price)
        if failed not in text:
            errors.append("no failure line %r" % failed)
        break
    coins -= price
    spent_common += price
    level += 1
    expected.append(True)
if [o.split()[2] == "true" for o in outcomes] != expected + [False] * (4 - len(expected)) or len(upgrades) != 4:
    errors.append("the upgrades %r, expected %r" % (outcomes, expected))
else:
    for n, tree in enumerate(upgrades):
        done = sum(expected[:n + 1])
        paid = sum(levels[int(defaults[upgrade]) + i]["level_price"] for i in range(done))
        expect_tree(tree, "upgrade %d" % n, kItemUpgradeA=int(defaults[upgrade]) + done, kStatSpentCommon=paid)
    expect_tree(upgrades[-1], "the refused upgrade", kPrefCommonCurrency=coins, kStatSpentCommon=spent_common)

# The stored preference file: the last tree the probe logged, the whole of it.
plist = [os.path.join(d, f) for d, _, files in os.walk(home) for f in files if f.endswith(".plist") and "/Library/Preferences/" in os.path.join(d, f)]
prefs = plistlib.load(open(plist[0], "rb")) if plist else {}
stored = tree_of(prefs.get(names["kPrefsStoreKeyPrefix"] + names["kConfigFolder"], "{}"))
expect_tree(stored, "the stored file", kPrefCommonCurrency=coins, kPrefPremiumCurrency=gems, kItemUpgradeA=level,
            kStatSpentCommon=spent_common, kStatSpentPremium=spent_premium, kStatGrantedCommon=granted,
            kPrefRated="True", kPrefRatePending="False")
if upgrades and stored != upgrades[-1]:
    errors.append("the stored tree is not the last one logged")

# The popup on screen with the common currency's title, then the shop scene over the hidden dialog.
dialog, clear = Dialog(content), (51, 51, 51)
popup, shop = Shot(os.path.join(work, "popup.png"), 960, 640), Shot(os.path.join(work, "shop.png"), 960, 640)
scene = objects(os.path.join(source, "tests/fixtures/item_catalog/shop.json"))
look = dialog.art[dialog.objs["dialogLooks"]["spriteCollection"]["sprites"][scene["shopS"]["fields"]["spriteIndex"]]["name"]]
scale = scene["shopS"]["fields"]["spriteScale"]
p = scene["shopT"]["fields"]["m_LocalPosition"]
sx0, sx1 = int(p["x"] - look["width"] * scale["x"] / 2), int(p["x"] + look["width"] * scale["x"] / 2)
try:
    dialog.expect_panel(popup, dialog.fill, dialog.edge, clear)
    dialog.expect_text(popup, "Title")
    for x in (sx0 + 4, sx1 - 5):
        popup.expect("no shop before the confirm", x, int(p["y"]), clear)
        shop.expect("the shop scene's panel", x, int(p["y"]), hex8(look["background"]))
    shop.expect("the hidden dialog's panel", dialog.px0 + dialog.band + 4, dialog.py0 + dialog.band + 4, clear)
except AssertionError as e:
    errors.append(str(e))
one(r"shortfall title %s" % re.escape(names["kShortfallTitleCommon"]))
if errors:
    print("\n".join(errors))
    print("--- probe lines\n" + "\n".join(lines))
    sys.exit(1)
PY

# The same taps again on a fresh stand-in and home: the probe's lines repeat to the byte.
grep '^Menu: ' "$work/run.txt" | grep -v '^Menu: documents ' >"$work/first.lines"
first_home="$HOME"
export HOME="$work/home-again"
mkdir -p "${documents/#$first_home/$HOME}"
write_downloaded_document "${documents/#$first_home/$HOME}" items "$work/items.json"
rm -f "$TAVIX_OPENED_URLS"
mkdir -p "$work/backend-again"
start_backend "$work/backend-again" --seed "$work/seed.json" --clock "2030-01-01T00:00:00Z"
run_bundle "$bundle" 240 --screen 480x320@2 --virtual-time --frame-clock 0.05 --date 2030-01-01T00:00:00Z \
    --backend "$BACKEND_URL" --url-opener "$source_dir/scripts/record-url.sh" --touch-script "$work/touches.txt" \
    --frames 310 >/dev/null
expect_status "$status" 0 "tavix-player on the menu fixture again"
stop_backend
[ "$(grep '^Menu: ' <<<"$output" | grep -v '^Menu: documents ')" = "$(cat "$work/first.lines")" ] ||
    fail "the second run logged other lines"
echo "PASS"
