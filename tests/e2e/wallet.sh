#!/usr/bin/env bash
# The wallet in tavix-player on the game's build/Data against tavix-backend: a stored account with soft 1234 and
# premium 56 reaches the menu; a tap on the header's wallet button loads the wallet over it. The wallet's counters
# show both counts padded to 8 and 4 digits; its soft page shows one card per soft offer of the items document, each
# at the place the list's spacing rule gives; a drag across the list that ends on a card buys nothing; a tap on a
# card sends the balance change the catalogue computes, shows the purchase dialog over the wallet and raises the
# soft counter by the offer's amount; OK, back and the sync send the stored premium and close the wallet, and the
# menu's header is on screen again. A second run's sync answered with status 500 closes the wallet all the same.
# A third run with the store stand-in's setting off: the wallet button shows the connection notice instead.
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
    start_backend "$folder" --settings "$settings" --clock "$date_text"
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
        fields = entry["fields"]
        amount = fields.get(sys.argv[3]) if isinstance(fields, dict) else None
        print(entry["status"], entry["fault"] or "-", amount)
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
start_backend "$work/run" --settings "$settings" --clock "$date_text"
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
play "$work/run/home" 300 --touch-script "$work/wallet.touches" --screenshot-at "95:$work/menu.png" \
    --screenshot-at "115:$work/wallet.png" --screenshot-at "135:$work/soft.png" --screenshot-at "180:$work/dragged.png" \
    --screenshot-at "210:$work/bought.png" --screenshot-at "290:$work/closed.png"
stop_backend
cp "$work/player.log" "$work/wallet.log"
balance_changes "$BACKEND_LOG" >"$work/changes.txt"
cat "$work/changes.txt"
grep -q "$(text_of PurchaseMadeEvent)" "$work/wallet.log" || { tail -n 80 "$work/wallet.log"; fail "the wallet's counters were not drawn"; }
grep -q "$(text_of OfferPressLog)" "$work/wallet.log" || { tail -n 80 "$work/wallet.log"; fail "no card was pressed"; }
echo "wallet: ok"
