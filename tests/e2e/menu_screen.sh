#!/usr/bin/env bash
# The menu screen in tavix-player on the game's build/Data against tavix-backend: a stored account whose last
# report left a pending result record (value C, the balance change of a lost fight, equal to its threshold, the
# account's rank; no continue flag) signs in and reaches the menu with the tutorial not done and a first play
# stored. The screenshot after the intro shows the first-run object and not the four it hides, the record's badge
# with its count and the limit mark, where the scene description puts them; the request log holds the record's
# request once. Then bad input: the record request answered with garbage and held.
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
scene="$source_dir/content/scenes/Menu.json"
art="$source_dir/content/art/menu.json"
names="$source_dir/game/names/MenuNames.h"
service_names="$source_dir/game/names/ServiceNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names" "$service_names"; }

# The seed: a lost fight changes the balance by the record's value C; the account's rank is its threshold.
value_c=4
python3 - "$source_dir/content/settings/backend_seed.json" "$work/seed.json" "$value_c" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["report"]["loss_balance"] = int(sys.argv[3])
json.dump(seed, open(sys.argv[2], "w"))
PY

# call PATH FIELD=VALUE...: one backend call as the game's client sends it (a form), its answer printed.
call() {
    python3 - "$BACKEND_URL/api/$1" "${@:2}" <<'PY'
import sys, urllib.parse, urllib.request
fields = [tuple(pair.split("=", 1)) for pair in sys.argv[2:]]
body = urllib.parse.urlencode(fields).encode()
print(urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=body)).read().decode())
PY
}
data_member() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])["data"][sys.argv[2]])' "$1" "$2"; }

# The account made and its pending record left at the stand-in: the sign-in, the rank, a fight fetched and lost.
prepare_account() {
    local folder="$1" answer entry
    start_backend "$folder" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
    local text1 text3
    text1="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_1"])' "$settings")"
    text3="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_3"])' "$settings")"
    answer="$(call account/sign_in session= "sign_in_1=$text1" sign_in_2=MenuHero "sign_in_3=$text3" sign_in_4=player)" ||
        fail "no account"
    session="$(data_member "$answer" session)"
    call rank/set "session=$session" "rank=$value_c" >/dev/null || fail "no rank"
    entry="$(data_member "$(call entry/fetch "session=$session" entry_number=0)" id)" || fail "no entry"
    call entry/report "session=$session" "entry_id=$entry" 'results=["lost"]' report_number=1 >/dev/null ||
        fail "no report"
    stop_backend
}

# home_of HOME SESSION: the stored account, soft 1234, premium 56, the tutorial not done and a first play stored.
home_of() {
    python3 - "$source_dir/content/config/default_prefs.json" "$2" "$(text_of FirstPlayTimeKey)" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "coins": 1234, "gems": 56, "tutorial_done": "False", sys.argv[3]: "1893455000"})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    write_preference_file "$1" "$(cat "$work/prefs.json")"
    local prefs
    prefs="$(app_home "$1")/Library/Preferences/tavix-player.plist"
    python3 - "$settings" "$prefs" "${BACKEND_URL#http://}" <<'PY' || fail "no settings"
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = plistlib.load(open(sys.argv[2], "rb"))
prefs.update({k: v for k, v in settings.items() if k.startswith(("services.publisher.", "backend."))})
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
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

requests_of() {
    python3 - "$1" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    print(entry["method"], entry["path"], entry["fault"] or "-", entry["status"])
PY
}

# 1. The menu with its pending record.
mkdir -p "$work/prepare" "$work/run"
session=""
prepare_account "$work/prepare"
cp "$work/prepare/backend.sqlite" "$work/run/backend.sqlite"
start_backend "$work/run" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
home_of "$work/run/home" "$session"
# The play button's centre in key-window points: world units halved, y from the top (960 x 640 units shown).
play_point="$(python3 - "$scene" <<'PY'
import json, sys
objs = {o["id"]: o for o in json.load(open(sys.argv[1]))["objects"]}
button = next(o for o in objs.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == "PlayButton")
p = objs[button["id"] + "T"]["fields"]["m_LocalPosition"]
print(int(p["x"] / 2), int((640 - p["y"]) / 2))
PY
)"
printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$play_point" "$play_point" >"$work/play.touches"
play "$work/run/home" 140 --screenshot-at "95:$work/menu.png" --touch-script "$work/play.touches" \
    --screenshot "$work/after-play.png"
cp "$work/player.log" "$work/menu.log"
# The play press with the tutorial not done loads the fight scene: its camera's colour fills the top left corner.
E2E_DIR="$(dirname "$0")" python3 - "$work/after-play.png" "$source_dir/content/scenes/Fight.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
shot = Shot(sys.argv[1], 960, 640)
camera = next(o for o in json.load(open(sys.argv[2]))["objects"] if o["class"] == "Camera")["fields"]["m_BackGroundColor"]
shot.expect("the fight camera's colour", 2, 637, tuple(round(camera[k] * 255) for k in "rgb"))
PY
    fail "the play press did not load the fight"
stop_backend
grep -q "$(text_of MenuStartedLog)" <<<"$output" || { tail -n 60 "$work/player.log"; fail "the menu did not start"; }
[ "$(requests_of "$BACKEND_LOG" | grep -c " /api/stats/fetch ")" = 1 ] || fail "the record was not asked for once"

E2E_DIR="$(dirname "$0")" python3 - "$work/menu.png" "$scene" "$art" "$value_c" <<'PY' || fail "the menu's screenshot"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
shot = Shot(sys.argv[1], 960, 640)
objs = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"]}
art = {i["name"]: i for i in json.load(open(sys.argv[3]))["images"]}
camera = objs["cameraC"]["fields"]["m_BackGroundColor"]
clear = tuple(round(camera[k] * 255) for k in "rgb")
camera_at = objs["cameraT"]["fields"]["m_LocalPosition"]

def place(oid):
    p = objs[oid + "T"]["fields"]["m_LocalPosition"]
    x, y = p["x"], p["y"]
    if objs[oid + "T"]["fields"].get("m_Father") == "@cameraT":
        x, y = x + camera_at["x"], y + camera_at["y"]
    return x, y

def box(oid, image):
    x, y = place(oid)
    w, h = art[image]["width"], art[image]["height"]
    # A sprite of anchor 4 centres its image, the centre truncated to whole pixels.
    return int(x - w // 2), int(y - h // 2), w, h

def corner_colour(oid, image, inset, expected, what):
    x0, y0, w, h = box(oid, image)
    for x, y in ((x0 + inset, y0 + inset), (x0 + w - 1 - inset, y0 + h - 1 - inset)):
        shot.expect(what, x, y, expected)

corner_colour("firstRunShown", "menu_first_run", 2, hex8(art["menu_first_run"]["background"]), "the first-run object")
for i, image in enumerate(["menu_daily", "menu_events", "menu_news", "menu_shop"]):
    corner_colour("firstRunHidden%d" % i, image, 2, clear, "where hidden object %d would be" % i)
corner_colour("menuHidden", "menu_hidden", 2, clear, "where the hidden object would be")
corner_colour("resultBadge", "menu_result_badge", 5, hex8(art["menu_result_badge"]["background"]), "the result badge")
corner_colour("resultLimit", "menu_result_limit", 1, hex8(art["menu_result_limit"]["background"]), "the limit mark")
# The count's dark ink inside the badge, over its orange.
x0, y0, w, h = box("resultBadge", "menu_result_badge")
ink = sum(1 for y in range(y0 + 4, y0 + h - 4) for x in range(x0 + 4, x0 + w - 4) if max(shot.at(x, y)) < 90)
assert ink > 20, f"the record's count {sys.argv[4]} is not drawn in the badge ({ink} dark pixels)"
PY

# 2. Bad input: the record request answered with garbage (virtual time), then held (real time, since a held
#    request holds the virtual clock): the menu starts, the request fails with its fixed line, and the held one
#    is given up after the transport's time limit.
for kind in garbage hold; do
    mkdir -p "$work/$kind"
    cp "$work/prepare/backend.sqlite" "$work/$kind/backend.sqlite"
    printf '/api/stats/fetch all %s\n' "$kind" >"$work/$kind/faults.txt"
    start_backend "$work/$kind" --seed "$work/seed.json" --settings "$settings" --clock "$date_text" \
        --faults "$work/$kind/faults.txt"
    home_of "$work/$kind/home" "$session"
    if [ "$kind" = garbage ]; then
        play "$work/$kind/home" 90
    else
        # On real time the device's date is the system's.
        output="$(cd "$bundle" && HOME="$work/$kind/home" timeout 120 ./tavix-player --headless --screen 480x320@2 \
            --frames 1200 --backend "$BACKEND_URL" 2>&1)"
        expect_status $? 0 "tavix-player with a held request"
    fi
    stop_backend
    grep -q "$(text_of MenuStartedLog)" <<<"$output" || fail "the menu did not start with $kind"
    grep -q "$(text_of ResultRecordFailedLog)" <<<"$output" || fail "the $kind record request did not fail"
    [ "$(requests_of "$BACKEND_LOG" | grep -c " /api/stats/fetch all $kind ")" = 1 ] || fail "no $kind answer was given"
done
echo "menu screen: ok"
