#!/usr/bin/env bash
# The wallet in tavix-player on the game's build/Data against tavix-backend: a stored account with soft 1234 and
# premium 56 reaches the menu; a tap on the header's wallet button loads the wallet over it. The wallet's counters
# show both counts padded to 8 and 4 digits; its soft page shows one card per soft offer of the items document, each
# at the place the list's spacing rule gives; a drag across the list that ends on a card buys nothing; a tap on a
# card sends the balance change the catalogue computes, shows the purchase dialog over the wallet and raises the
# soft counter by the offer's amount; OK, back and the sync send the stored premium and close the wallet, and the
# menu's header is on screen again. A second run's sync answered with status 500 closes the wallet all the same.
# A third run with the store stand-in's setting off: the wallet button shows the connection notice instead. A fourth
# with bad offer entries in the items document: a card for each, at its place, and a normal end.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC

date_text=2030-01-01T00:00:00Z
frame_seconds=0.05
settings="$source_dir/content/settings/development.json"
names="$source_dir/game/names/MenuNames.h"
service_names="$source_dir/game/names/ServiceNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names" "$service_names"; }
wallet_scene="$source_dir/content/scenes/Wallet.json"
card_prefab="$source_dir/content/resources/Widgets/OfferCard.json"
menu_scene="$source_dir/content/scenes/Menu.json"
header_prefab="$source_dir/content/resources/Widgets/HeaderWidget.json"
dialog_prefab="$source_dir/content/resources/Widgets/ConfirmDialog.json"
items="$source_dir/content/config/items.json"

call() {
    python3 - "$BACKEND_URL/api/$1" "${@:2}" <<'PY'
import sys, urllib.parse, urllib.request
fields = [tuple(pair.split("=", 1)) for pair in sys.argv[2:]]
body = urllib.parse.urlencode(fields).encode()
print(urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=body)).read().decode())
PY
}
data_member() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])["data"][sys.argv[2]])' "$1" "$2"; }

# The account made at the stand-in; its balance on the stand-in is what the sign-in stores as the premium count.
prepare_account() {
    local folder="$1" answer text1 text3
    start_backend "$folder" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" --clock "$date_text"
    text1="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_1"])' "$settings")"
    text3="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_3"])' "$settings")"
    answer="$(call account/sign_in session= "sign_in_1=$text1" sign_in_2=WalletHero "sign_in_3=$text3" sign_in_4=player)" ||
        fail "no account"
    session="$(data_member "$answer" session)"
    stop_backend
    # The account's balance at the stand-in becomes 56, so the merge at sign-in keeps the home's premium count.
    python3 - "$folder/backend.sqlite" <<'PY' || fail "no balance"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("UPDATE accounts SET balance = 56 WHERE roster = 0").rowcount == 1
db.commit()
PY
}

# home_of HOME SESSION [STORE]: the stored account, soft 1234, premium 56, the tutorial done and no first play (so
# no result record is asked for), the store stand-in's setting when given.
home_of() {
    python3 - "$source_dir/content/config/default_prefs.json" "$2" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "coins": 1234, "gems": 56, "tutorial_done": "True"})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    write_preference_file "$1" "$(cat "$work/prefs.json")"
    local prefs
    prefs="$(app_home "$1")/Library/Preferences/tavix-player.plist"
    python3 - "$settings" "$prefs" "${BACKEND_URL#http://}" "$(text_of StoreStandInSetting)" "${3:-}" <<'PY' ||
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = plistlib.load(open(sys.argv[2], "rb"))
prefs.update({k: v for k, v in settings.items() if k.startswith(("services.publisher.", "backend."))})
prefs["services.publisher.text_a"] = sys.argv[3]
if sys.argv[5]:
    prefs[sys.argv[4]] = int(sys.argv[5])
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
        fail "no settings"
}

play() {
    local home="$1" frames="$2"
    shift 2
    output="$(cd "$bundle" && HOME="$home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames "$frames" --backend "$BACKEND_URL" "$@" 2>&1)"
    status=$?
    echo "$output" >"$work/player.log"
    expect_status "$status" 0 "tavix-player"
}

# The balance changes of a stand-in's log, one line each: "STATUS FAULT AMOUNT".
balance_changes() {
    python3 - "$1" "$(text_of kPathChangeBalance)" "$(text_of kFieldAmount)" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry["path"] == "/api/" + sys.argv[2]:
        print(entry["status"], entry["fault"] or "-", entry["values"].get(sys.argv[3]))
PY
}

# The places, in world units of the 960 x 640 shown, that the run taps and the checks look at.
python3 - "$wallet_scene" "$card_prefab" "$menu_scene" "$header_prefab" "$dialog_prefab" "$items" \
    "$(text_of SoftOfferTypeText)" "$(text_of ExcludedItemName)" >"$work/places.json" <<'PY' || fail "no places"
import json, sys
def load(path):
    return {o["id"]: o for o in json.load(open(path))["objects"]}
wallet, card, menu, header, dialog = (load(p) for p in sys.argv[1:6])
def world(objs, tid):
    x = y = z = 0
    t = objs[tid]
    while t is not None:
        p = t["fields"]["m_LocalPosition"]
        x, y, z = x + p["x"], y + p["y"], z + p["z"]
        father = t["fields"].get("m_Father")
        t = objs[father[1:]] if father else None
    return x, y, z
camera = menu["cameraT"]["fields"]["m_LocalPosition"]
# The header: the menu camera's upper left corner moved by the anchor offset (29, -32), its buy button at its place.
buy = header["hwBuyT"]["fields"]["m_LocalPosition"]
places = {"buy": (camera["x"] + 29 + buy["x"], camera["y"] + 640 - 32 + buy["y"])}
for name, tid in (("soft_button", "wSoftButtonT"), ("sync", "wSyncButtonT"), ("back", "wSoftPageBackButtonT"),
                  ("soft_counter", "wSoftCounterT"), ("premium_counter", "wPremiumCounterT"),
                  ("strip", "wSoftPageScrollT")):
    places[name] = world(wallet, tid)[:2]
# The cards: the k-th soft offer at (35 + 105 k, y + 35, z - 2) of the card parent; the card's back is anchored at
# its left side's middle, the button over it.
cx, cy, cz = world(wallet, "wSoftPageCardsT")
document = json.load(open(sys.argv[6]))
offers = [(key, item) for key, item in document.items() if isinstance(item, dict) and
          sys.argv[7] in str(item.get("offer_type", "")) and item.get("name") != sys.argv[8]]
places["cards"] = [{"name": item["name"], "count": item["count"], "price": item["price"],
                    "x": 35 + 105 * k, "y": cy + 35, "z": cz - 2} for k, (key, item) in enumerate(offers)]
places["card_icon"] = card["ocIconAT"]["fields"]["m_LocalPosition"]
places["card_amount"] = card["ocAmountT"]["fields"]["m_LocalPosition"]
ok = dialog["dialogOkT"]["fields"]["m_LocalPosition"]
d = dialog["dialogT"]["fields"]["m_LocalPosition"]
places["ok"] = (d["x"] + ok["x"], d["y"] + ok["y"])
places["header_soft"] = (camera["x"] + 29 + header["hwSoftT"]["fields"]["m_LocalPosition"]["x"], camera["y"] + 640 - 32)
json.dump(places, open("/dev/stdout", "w"))
PY
point() {  # point NAME [INDEX DX]: key-window points of a place, world units halved, y from the top
    python3 - "$work/places.json" "$@" <<'PY'
import json, sys
places = json.load(open(sys.argv[1]))
if sys.argv[2] == "card":
    card = places["cards"][int(sys.argv[3])]
    x, y = card["x"] + 48 + float(sys.argv[4]), card["y"]
else:
    x, y = places[sys.argv[2]][:2]
print(int(x / 2), int((640 - y) / 2))
PY
}

mkdir -p "$work/prepare"
session=""
prepare_account "$work/prepare"
[ "$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["cards"]))' "$work/places.json")" -ge 3 ] ||
    fail "the items document lists fewer than three soft offers"

# 1. The wallet's road: open, soft page, a drag that ends on a card, a tap on the second card, OK, back, sync.
mkdir -p "$work/run"
cp "$work/prepare/backend.sqlite" "$work/run/backend.sqlite"
start_backend "$work/run" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" --clock "$date_text"
home_of "$work/run/home" "$session"
buy="$(point buy)"
soft="$(point soft_button)"
card0="$(point card 0 0)"
card1="$(point card 1 0)"
ok="$(point ok)"
back="$(point back)"
sync="$(point sync)"
read -r c0x c0y <<<"$card0"
{
    printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$buy" "$buy"
    printf 'f120 began 0 %s\nf122 ended 0 %s\n' "$soft" "$soft"
    # The drag: from far right along the strip, left over several frames, ending on the first card.
    printf 'f140 began 0 %d %d\n' $((c0x + 200)) "$c0y"
    for step in 1 2 3 4 5 6 7 8 9 10; do printf 'f%d moved 0 %d %d\n' $((140 + step)) $((c0x + 200 - step * 20)) "$c0y"; done
    printf 'f151 ended 0 %d %d\n' "$c0x" "$c0y"
    printf 'f190 began 0 %s\nf192 ended 0 %s\n' "$card1" "$card1"
    printf 'f220 began 0 %s\nf222 ended 0 %s\n' "$ok" "$ok"
    printf 'f240 began 0 %s\nf242 ended 0 %s\n' "$back" "$back"
    printf 'f260 began 0 %s\nf262 ended 0 %s\n' "$sync" "$sync"
} >"$work/wallet.touches"
play "$work/run/home" 300 --touch-script "$work/wallet.touches" --audio-capture "$work/wallet.wav" \
    --screenshot-at "95:$work/menu.png" \
    --screenshot-at "115:$work/wallet.png" --screenshot-at "135:$work/soft.png" --screenshot-at "180:$work/dragged.png" \
    --screenshot-at "210:$work/bought.png" --screenshot-at "290:$work/closed.png"
stop_backend
cp "$work/player.log" "$work/wallet.log"
balance_changes "$BACKEND_LOG" >"$work/changes.txt"
grep -q "$(text_of PurchaseMadeEvent)" "$work/wallet.log" || { tail -n 80 "$work/wallet.log"; fail "the wallet's counters were not drawn"; }
grep -q "$(text_of OfferPressLog)" "$work/wallet.log" || { tail -n 80 "$work/wallet.log"; fail "no card was pressed"; }
# The purchase's and the buttons' sounds are among the sound player's: none is missed.
! grep -q "$(text_of SoundMissSuffix)" "$work/wallet.log" || fail "a sound of the wallet is missing: $(grep "$(text_of SoundMissSuffix)" "$work/wallet.log" | head -n 1)"

# The requests: the sign-in's merge sends the home's 56; the tap on the second card the catalogue's balance, 56 less
# the offer's price (the drag bought nothing: no change between the merge and the tap's); the sync the stored
# premium, which the stand-in's answer to the purchase made that same balance.
python3 - "$work/changes.txt" "$work/places.json" <<'PY' || fail "the balance changes"
import json, sys
changes = [line.split() for line in open(sys.argv[1])]
card = json.load(open(sys.argv[2]))["cards"][1]
amounts = [int(c[2]) for c in changes]
assert all(c[0] == "200" for c in changes), changes
bought = 56 - card["price"]
assert amounts == [56, bought, bought], (amounts, bought)
PY
# The stored counts at the end: the soft count raised by the offer's amount, the premium one the confirmed balance.
python3 - "$(app_home "$work/run/home")/Library/Preferences/tavix-player.plist" "$work/places.json" <<'PY' ||
import json, plistlib, re, sys
config = plistlib.load(open(sys.argv[1], "rb"))["prefs.Config"]
card = json.load(open(sys.argv[2]))["cards"][1]
coins = int(re.search(r'"coins":(-?[0-9]+)', config).group(1))
gems = int(re.search(r'"gems":(-?[0-9]+)', config).group(1))
assert (coins, gems) == (1234 + card["count"], 56 - card["price"]), (coins, gems)
PY
    fail "the stored counts after the purchase"

E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir/content" "$work/places.json" <<'PY' || fail "the wallet's screenshots"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, Dialog, hex8
work, content = sys.argv[1], sys.argv[2]
places = json.load(open(sys.argv[3]))
art = {i["name"]: i for i in json.load(open(os.path.join(content, "art/wallet.json")))["images"]}
shot = lambda name: Shot(os.path.join(work, name), 960, 640)
menu, main, soft, bought, closed = (shot(n) for n in ("menu.png", "wallet.png", "soft.png", "bought.png", "closed.png"))
back = hex8(art["wallet_back"]["background"])
# The wallet over the menu at depth 0: its back where the menu shows its clear colour.
corner = (945, 620)
main.expect("the wallet's back", *corner, back)
assert menu.at(*corner) != main.at(*corner), "the menu already had the wallet's colour there"

# The counters: each text's first ink at its place (anchored at its left side's middle), and the padded widths: the
# soft count's 8 digits twice as wide as the premium count's 4 (DejaVu's digits share one advance).
def extent(s, x, y):
    cols = [c for c in range(x - 8, x + 260) if any(s.at(c, v) != back for v in range(y - 12, y + 12))]
    return cols[0], cols[-1]
(sx, sy), (px, py) = [tuple(int(v) for v in places[k]) for k in ("soft_counter", "premium_counter")]
s0, s1 = extent(main, sx, sy)
p0, p1 = extent(main, px, py)
assert sx <= s0 <= sx + 6 and px <= p0 <= px + 6, (s0, sx, p0, px)
ratio = (s1 - s0 + 1) / (p1 - p0 + 1)
assert 1.8 < ratio < 2.3, f"the soft counter is {s1 - s0 + 1} wide, the premium one {p1 - p0 + 1}"

# The soft page: each card's back from (35 + 105 k) to its width, centred on the card's y, and its icon's colour at
# the icon's place (offer_N has the N-th icon picture); the strip between two cards.
strip = hex8(art["wallet_strip"]["background"])
card_art = art["offer_card_back"]
for k, card in enumerate(places["cards"]):
    x, y = int(card["x"]), int(card["y"])
    w, h = card_art["width"], card_art["height"]
    # Two corners clear of the icons and texts: the upper left and the lower right.
    for cx, cy in ((x + 6, y + h // 2 - 7), (x + w - 7, y - h // 2 + 6)):
        soft.expect(f"card {k}'s back", cx, cy, hex8(card_art["background"]))
    soft.expect(f"left of card {k}", x - 3, y, strip)
    number = int(card["name"].rsplit("_", 1)[1])
    icon = art["offer_icon_%d" % number]
    ix, iy = x + int(places["card_icon"]["x"]), y + int(places["card_icon"]["y"])
    soft.expect(f"card {k}'s icon", ix - icon["width"] // 2 + 3, iy - icon["height"] // 2 + 3, hex8(icon["background"]))

# The purchase's dialog over the wallet: its panel's fill inside its band where the soft page showed the strip.
dialog = Dialog(content)
at = (dialog.px0 + dialog.band + 3, dialog.py0 + dialog.band + 3)
bought.expect("the purchase dialog's panel", *at, dialog.fill)
assert soft.at(*at) != bought.at(*at), "the soft page already showed the dialog's colour"

# Closed: the wallet's back gone from its corner, the menu's header back at its place.
assert closed.at(*corner) == menu.at(*corner), f"the wallet is still there: {closed.at(*corner)}"
hx, hy = (int(v) for v in places["header_soft"])
assert closed.at(hx - 12, hy + 20) == menu.at(hx - 12, hy + 20), "the header's back is not there"
PY

# 1b. The same road with the card's tap on the strip beside the cards instead: the two mixes are the same samples up
#     to the purchase, and what the purchase adds is its sound, a square wave sweeping from 405 to 607.5 Hz.
mkdir -p "$work/nobuy"
cp "$work/prepare/backend.sqlite" "$work/nobuy/backend.sqlite"
start_backend "$work/nobuy" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
home_of "$work/nobuy/home" "$session"
read -r c1x c1y <<<"$card1"
sed "s/^f\(19[02]\) \(began\|ended\) 0 $c1x $c1y\$/f\1 \2 0 $((c1x + 300)) $c1y/" "$work/wallet.touches" >"$work/nobuy.touches"
! cmp -s "$work/wallet.touches" "$work/nobuy.touches" || fail "the reference road still taps the card"
play "$work/nobuy/home" 300 --touch-script "$work/nobuy.touches" --audio-capture "$work/nobuy.wav"
stop_backend
E2E_DIR="$(dirname "$0")" python3 - "$work/wallet.wav" "$work/nobuy.wav" "$frame_seconds" <<'PY' || fail "the purchase sound"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from sine_wav import read_stereo_capture
bought, plain = read_stereo_capture(sys.argv[1])[0], read_stereo_capture(sys.argv[2])[0]
frame = float(sys.argv[3])
# The tap on frames 190 to 192 (the stand-in's answer comes within the frame on virtual time, and the mix runs a
# few buffers ahead of the frames); the dialog's OK at frame 220 clicks only in the first run, so the window ends
# before it.
start, end = int(185 * frame * 44100), int(215 * frame * 44100)
assert bought[:start] == plain[:start], "the mixes differ before the purchase"
diff = [a - b for a, b in zip(bought[start:end], plain[start:end])]
loud = [i for i, v in enumerate(diff) if abs(v) > 2000]
assert loud, "nothing was added to the mix after the tap"
first, last = loud[0], loud[-1]
assert 0.08 * 44100 <= last - first <= 0.13 * 44100, f"the added sound lasts {(last - first) / 44100:.3f} s"
crossings = sum(1 for a, b in zip(diff[first:last], diff[first + 1:last + 1]) if (a < 0) != (b < 0))
frequency = crossings / 2 / ((last - first) / 44100)
assert 405 * 0.9 <= frequency <= 607.5 * 1.1, f"the added sound's frequency is {frequency:.0f} Hz"
PY

# 2. The sync answered with status 500: the failure logged, the wallet closed all the same.
mkdir -p "$work/failed"
cp "$work/prepare/backend.sqlite" "$work/failed/backend.sqlite"
printf '/api/%s after 1 status 500\n' "$(text_of kPathChangeBalance)" >"$work/failed/faults.txt"
start_backend "$work/failed" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text" --faults "$work/failed/faults.txt"
home_of "$work/failed/home" "$session"
printf 'f100 began 0 %s\nf102 ended 0 %s\nf130 began 0 %s\nf132 ended 0 %s\n' "$buy" "$buy" "$sync" "$sync" \
    >"$work/failed.touches"
play "$work/failed/home" 170 --touch-script "$work/failed.touches" --screenshot-at "120:$work/failed-open.png" \
    --screenshot "$work/failed-closed.png"
stop_backend
grep -q "$(text_of WalletSyncFailedLog)" <<<"$output" || { tail -n 60 "$work/player.log"; fail "the failed sync was not logged"; }
[ "$(balance_changes "$BACKEND_LOG" | awk '{print $1}' | tr '\n' ' ')" = "200 500 " ] || fail "the failed sync's requests"
E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir/content" <<'PY' || fail "the failed sync's screenshots"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
work, content = sys.argv[1], sys.argv[2]
art = {i["name"]: i for i in json.load(open(os.path.join(content, "art/wallet.json")))["images"]}
opened, closed, menu = (Shot(os.path.join(work, n), 960, 640) for n in ("failed-open.png", "failed-closed.png", "menu.png"))
opened.expect("the wallet's back", 945, 620, hex8(art["wallet_back"]["background"]))
assert closed.at(945, 620) == menu.at(945, 620), "the wallet stayed open after the failed sync"
PY

# 3. The store stand-in's setting off: the wallet button shows the connection notice and no wallet is loaded.
mkdir -p "$work/off"
cp "$work/prepare/backend.sqlite" "$work/off/backend.sqlite"
start_backend "$work/off" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
home_of "$work/off/home" "$session" 0
printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$buy" "$buy" >"$work/off.touches"
play "$work/off/home" 130 --touch-script "$work/off.touches" --screenshot "$work/off.png"
stop_backend
! grep -q "$(text_of PurchaseMadeEvent)" <<<"$output" || fail "the wallet opened with the store stand-in off"
E2E_DIR="$(dirname "$0")" python3 - "$work/off.png" "$work/menu.png" "$source_dir/content" <<'PY' || fail "no notice"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, Dialog
off, menu = Shot(sys.argv[1], 960, 640), Shot(sys.argv[2], 960, 640)
dialog = Dialog(sys.argv[3])
at = (dialog.px0 + dialog.band + 3, dialog.py0 + dialog.band + 3)
off.expect("the connection notice's panel", *at, dialog.fill)
assert off.at(945, 620) == menu.at(945, 620), "the wallet's back is there"
PY
# 4. Bad offer entries in the items document (the configuration store's downloaded copy of it, the game's document
#    with them added): one with only its offer type, one whose price and count are no numbers, one whose count is
#    above INT_MAX, and an array member. The soft page lists a card for each offer entry, the game's three first,
#    each at its place, and the player ends normally.
mkdir -p "$work/bad"
cp "$work/prepare/backend.sqlite" "$work/bad/backend.sqlite"
python3 - "$items" "$(text_of OfferTypeField)" "$(text_of SoftOfferTypeText)" "$(text_of ItemNameField)" \
    "$(text_of OfferCountField)" "$(text_of kItemPrice)" >"$work/bad-items.json" <<'PY' || fail "no bad document"
import json, sys
document = json.load(open(sys.argv[1]))
kind, soft, name, count, price = sys.argv[2:7]
document["bare_offer"] = {kind: soft}
document["bad_offer"] = {kind: soft, name: "offer_6", price: "cheap", count: "many"}
document["huge_offer"] = {kind: soft, count: 99999999999, price: 0}
document["array_member"] = [1, 2]
print(json.dumps(document))
PY
start_backend "$work/bad" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
home_of "$work/bad/home" "$session"
write_fight_document "$work/bad/home" "$(text_of kConfigItems)" "$work/bad-items.json"
printf 'f100 began 0 %s\nf102 ended 0 %s\nf120 began 0 %s\nf122 ended 0 %s\n' "$buy" "$buy" "$soft" "$soft" \
    >"$work/bad.touches"
play "$work/bad/home" 150 --touch-script "$work/bad.touches" --screenshot "$work/bad.png"
stop_backend
E2E_DIR="$(dirname "$0")" python3 - "$work/bad.png" "$source_dir/content" "$work/places.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
shot = Shot(sys.argv[1], 960, 640)
art = {i["name"]: i for i in json.load(open(os.path.join(sys.argv[2], "art/wallet.json")))["images"]}
places = json.load(open(sys.argv[3]))
card_art = art["offer_card_back"]
y = int(places["cards"][0]["y"])
# The game's three offers and the three bad ones: six cards from 35 on, 105 apart; none after them.
for k in range(6):
    x = 35 + 105 * k
    shot.expect(f"card {k}'s back", x + 6, y + card_art["height"] // 2 - 7, hex8(card_art["background"]))
shot.expect("the strip after the sixth card", 35 + 105 * 6 + 6, y + card_art["height"] // 2 - 7,
            hex8(art["wallet_strip"]["background"]))
PY
    fail "the bad entries' cards"
echo "wallet: ok"
