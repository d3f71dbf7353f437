#!/usr/bin/env bash
# The menu screen in tavix-player on the game's build/Data against tavix-backend: a stored account whose last
# report left a pending result record (value C, the balance change of a lost fight, equal to its threshold, the
# account's rank; no continue flag) signs in and reaches the menu with the tutorial not done and a first play
# stored. The screenshot after the intro shows the first-run object and not the four it hides, the record's badge
# with its count and the limit mark, where the scene description puts them, and the header at the menu camera's
# upper left corner moved by its anchor offset, its balances at their places; the request log holds the record's
# request once. A tap on the result button shows the overlay with its six numbers and the bar as wide as the
# record's level and the profile's experience make it; a tap on claim asks for the account, stores its balance,
# hides the badge and takes the overlay away; a tap on play loads the fight. A won fight's record claimed opens the
# level results in the account mode (the profile asked for, the account-level panel, the first slot-value reward,
# continue to the lobby). Then bad input: the record request answered with garbage and held.
# The home also holds a publisher user signed in on an earlier run (her user data and the portal's session cookie in
# the keychain of the app's group, which the bundle's Info.plist names): the stand-in gives her 12 notifications, so
# the notification badge shows its last picture, the 9, and the statistics the menu submits at its start reach the
# stand-in's table with the SDK's first sync, 15 s after its start.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
keychain_tool="$5"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
group="TEAM42.com.tavix.shared"
printf '<plist version="1.0"><dict><key>Tavix_KeychainAccessGroup</key><string>%s</string></dict></plist>\n' "$group" \
    >"$bundle/Info.plist"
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

# The seed: a lost fight changes the balance by the record's value C; the account's rank is its threshold. The
# publisher user of the seed's live session has 12 notifications, and the menu's three statistics are defined.
value_c=4
notices=12
python3 - "$source_dir/content/settings/backend_seed.json" "$work/seed.json" "$value_c" "$notices" \
    "$(text_of ProfileLevelStatName)" "$(text_of XpLevelStatName)" "$(text_of LevelNumberStatName)" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["report"]["loss_balance"] = int(sys.argv[3])
publisher = seed["publisher"]
live = next(s for s in publisher["sessions"] if not s["ended"])
next(u for u in publisher["users"] if u["id"] == live["user"])["notifications_count"] = int(sys.argv[4])
for n, name in enumerate(sys.argv[5:8]):
    publisher["statistics"].append({"id": 61 + n, "name": name, "description": name, "stat_type": "Replace",
                                    "display_in_table": 0, "display_name": name})
json.dump(seed, open(sys.argv[2], "w"))
PY
read -r publisher_user publisher_cookie < <(python3 -c 'import json, sys
p = json.load(open(sys.argv[1]))["publisher"]
live = next(s for s in p["sessions"] if not s["ended"])
print(live["user"], live["cookie"])' "$work/seed.json") || fail "no live publisher session in the seed"
publisher_name="$(python3 -c 'import json, sys
print(next(u["username"] for u in json.load(open(sys.argv[1]))["publisher"]["users"] if u["id"] == int(sys.argv[2])))' \
    "$work/seed.json" "$publisher_user")"

call() { backend_call "$@"; }
data_member() { backend_data_member "$@"; }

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
    call entry/report "session=$session" "entry_id=$entry" "results=[\"${2:-lost}\"]" report_number=1 >/dev/null ||
        fail "no report"
    # What the overlay will be given: the pending record and, after the claim, the account.
    call stats/fetch "session=$session" >"$work/record.json" || fail "no record"
    call user/fetch_a "session=$session" >"$work/account.json" || fail "no account answer"
    stop_backend
}

# home_of HOME SESSION [SIGNED_IN]: the stored account, soft 1234, premium 56, rank 2, the tutorial not done, a first
# play and the mission level 5 stored; with SIGNED_IN the publisher user signed in: her user data and the portal's
# session cookie in the group's keychain.
stored_rank=2
mission_level=5
home_of() {
    python3 - "$source_dir/content/config/default_prefs.json" "$2" "$(text_of FirstPlayTimeKey)" \
        "$(text_of kPrefRank)" "$stored_rank" "$(text_of LevelNumberKey)" "$mission_level" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "coins": 1234, "gems": 56, "tutorial_done": "False", sys.argv[3]: "1893455000",
              sys.argv[4]: int(sys.argv[5])})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":")), sys.argv[6]: int(sys.argv[7])}))
PY
    write_preference_file "$1" "$(cat "$work/prefs.json")"
    backend_home_settings "$1" "$settings"
    [ -n "${3:-}" ] || return 0
    publisher_keychain_sign_in "$1" "$keychain_tool" "$bundle" "$publisher_user" "$publisher_name" "$publisher_cookie"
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

# expect_fight SHOT WHAT: the play press with the tutorial not done has loaded the fight scene: its camera's colour
# fills the top left corner.
expect_fight() {
    E2E_DIR="$(dirname "$0")" python3 - "$1" "$source_dir/content/scenes/Fight.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
shot = Shot(sys.argv[1], 960, 640)
camera = next(o for o in json.load(open(sys.argv[2]))["objects"] if o["class"] == "Camera")["fields"]["m_BackGroundColor"]
shot.expect("the fight camera's colour", 2, 637, tuple(round(camera[k] * 255) for k in "rgb"))
PY
        fail "$2 did not load the fight"
}

# 1. The menu with its pending record.
mkdir -p "$work/prepare" "$work/run"
session=""
prepare_account "$work/prepare"
cp "$work/prepare/backend.sqlite" "$work/run/backend.sqlite"
# The account's experience, so that the overlay's bar has a width to measure.
experience=37
# And a first level of its own, which the menu submits as a statistic.
profile_level=6
python3 - "$work/run/backend.sqlite" "$experience" "$profile_level" <<'PY' || fail "no experience"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("UPDATE profiles SET value7 = ?, level1 = ? WHERE account IN (SELECT id FROM accounts WHERE roster = 0)",
                  (int(sys.argv[2]), int(sys.argv[3]))).rowcount == 1
db.commit()
PY
start_backend "$work/run" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
home_of "$work/run/home" "$session" signed-in
# An object's centre in key-window points: world units halved, y from the top (960 x 640 units shown); the
# overlay's objects sit under its content's root, its scene loaded at depth 0 over the menu.
point_of() {
    python3 - "$1" "$2" <<'PY'
import json, sys
objs = {o["id"]: o for o in json.load(open(sys.argv[1]))["objects"]}
button = next(o for o in objs.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == sys.argv[2])
x = y = 0
transform = objs[button["id"] + "T"]
while transform is not None:
    p = transform["fields"]["m_LocalPosition"]
    x, y = x + p["x"], y + p["y"]
    father = transform["fields"].get("m_Father")
    transform = objs[father[1:]] if father else None
print(int(x / 2), int((640 - y) / 2))
PY
}
overlay_scene="$source_dir/content/scenes/ResultRecord.json"
result_point="$(point_of "$scene" ResultButton)"
claim_point="$(point_of "$overlay_scene" ClaimButton)"
play_point="$(point_of "$scene" PlayButton)"
# After the intro (frame 95) the result button; the overlay (130); its claim button; the menu again (170); play.
printf 'f100 began 0 %s\nf102 ended 0 %s\nf140 began 0 %s\nf142 ended 0 %s\nf180 began 0 %s\nf182 ended 0 %s\n' \
    "$result_point" "$result_point" "$claim_point" "$claim_point" "$play_point" "$play_point" >"$work/play.touches"
# The run goes on in the fight past the SDK's first statistics sync, 15 s after its start on the run loop's clock,
# which moves a display refresh (a thirtieth of a second) a frame: 450 frames.
play "$work/run/home" 480 --screenshot-at "95:$work/menu.png" --screenshot-at "130:$work/overlay.png" \
    --screenshot-at "170:$work/claimed.png" --touch-script "$work/play.touches" --screenshot "$work/after-play.png"
cp "$work/player.log" "$work/menu.log"
expect_fight "$work/after-play.png" "the play press"
stop_backend
grep -q "$(text_of MenuStartedLog)" <<<"$output" || { tail -n 60 "$work/player.log"; fail "the menu did not start"; }
[ "$(requests_of "$BACKEND_LOG" | grep -c " /api/stats/fetch ")" = 1 ] || fail "the record was not asked for once"
# The three statistics at the stand-in, for the signed-in publisher user: the profile's first level, the stored rank
# and the stored mission level.
values="$("$TAVIX_BACKEND" dump "$work/run/backend.sqlite" statistic_values)" || fail "no statistic values"
python3 - "$values" "$publisher_user" "$profile_level" "$stored_rank" "$mission_level" <<'PY' ||
import json, sys
values = {(v["user"], v["statistic"]): v["value"] for v in json.loads(sys.argv[1])}
user, profile_level, rank, mission = map(int, sys.argv[2:6])
assert len({profile_level, rank, mission}) == 3, "the case needs three distinct values"
assert values == {(user, 61): profile_level, (user, 62): rank, (user, 63): mission}, values
PY
    fail "the menu's statistics did not reach the stand-in"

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
# The notification badge: a count above 9 shows the last picture of its collection, the 9 on its own colour.
corner_colour("notificationBadge", "badge_9", 2, hex8(art["badge_9"]["background"]), "the notification badge's 9")
# The count's dark ink inside the badge, over its orange.
x0, y0, w, h = box("resultBadge", "menu_result_badge")
ink = sum(1 for y in range(y0 + 4, y0 + h - 4) for x in range(x0 + 4, x0 + w - 4) if max(shot.at(x, y)) < 90)
assert ink > 20, f"the record's count {sys.argv[4]} is not drawn in the badge ({ink} dark pixels)"
PY

# The result button's overlay and its claim: the profile asked for, then the account once.
requests_of "$BACKEND_LOG" >"$work/requests.txt"
python3 - "$work/requests.txt" "$(text_of kPathLoadProfile)" "$(text_of kPathFetchUserA)" <<'PY' ||
import sys
paths = [line.split()[1] for line in open(sys.argv[1])]
profile, account = "/api/" + sys.argv[2], "/api/" + sys.argv[3]
assert paths.count(account) == 1, paths
assert profile in paths and paths.index(profile) < paths.index(account), paths
PY
    fail "the overlay's requests"
# The overlay over the menu: the six numbers drawn and the bar as wide as the record's level and the profile's
# experience make it: progress = xp - (lo - 1) and span = hi - (lo - 1) + 1 of the items document's level (0 and 0
# outside its table), the width progress / span x 101 from the bar's left edge (anchored at its left side's middle).
E2E_DIR="$(dirname "$0")" python3 - "$work/overlay.png" "$overlay_scene" "$source_dir/content/art/menu_widgets.json" \
    "$work/record.json" "$source_dir/content/config/items.json" "$experience" <<'PY' || fail "the overlay's screenshot"
import json, os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
shot = Shot(sys.argv[1], 960, 640)
objs = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"]}
art = {i["name"]: i for i in json.load(open(sys.argv[3]))["images"]}
record = json.loads(open(sys.argv[4]).read())["data"]
levels = json.load(open(sys.argv[5]))["profile_level"]["levels"]
xp = int(sys.argv[6])
f32 = lambda v: struct.unpack("f", struct.pack("f", v))[0]

def at(oid):
    x = y = 0
    t = objs[oid + "T"]
    while t is not None:
        p = t["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = t["fields"].get("m_Father")
        t = objs[father[1:]] if father else None
    return int(x), int(y)

panel = hex8(art["result_panel"]["background"])
for n in range(1, 7):
    x, y = at("number%d" % n)
    assert shot.ink(x, x + 80, y - 12, y + 12) > 10, f"number {n} is not drawn at {x}, {y}"
index = record["stat8"]
inside = 0 <= index < len(levels)
lo = levels[index]["xp_start"] if inside else 0
hi = levels[index]["xp_end"] if inside else 0
progress, span = f32(xp - (lo - 1)), f32(hi - (lo - 1) + 1)
width = f32(f32(progress / span) * 101)
assert width > 10, f"the case gives the bar no width to measure ({width})"
left, y = at("bar")
# The first pixel of the panel's colour along the bar's middle row, from inside the bar.
right = next(x for x in range(left + 2, left + 200) if all(abs(a - b) <= 2 for a, b in zip(shot.at(x, y), panel)))
assert abs(right - (left + width)) <= 1, f"the bar ends at {right}, expected {left} + {width}"
assert not all(abs(a - b) <= 2 for a, b in zip(shot.at(left + 1, y), panel)), "no bar at its left end"
PY
# After the claim: the overlay gone (the menu's own pixels where the panel was) and the stand-in's balance stored as
# the premium balance. The sign-in has stored that balance over the home's 56 already, so the header's premium
# text shows the same before and after the claim, and its soft text too.
python3 - "$(app_home "$work/run/home")/Library/Preferences/tavix-player.plist" "$work/account.json" <<'PY' ||
import json, plistlib, re, sys
# The store's own dialect (booleans as True and False): the member read by its name.
config = plistlib.load(open(sys.argv[1], "rb"))["prefs.Config"]
stored = re.search(r'"gems":(-?[0-9]+)', config)
balance = json.loads(open(sys.argv[2]).read())["data"]["balance"]
assert balance != 56, "the stand-in's balance must differ from the home's for the case to show it"
assert stored and int(stored.group(1)) == balance, (stored and stored.group(1), balance)
PY
    fail "the claim did not store the stand-in's balance"
E2E_DIR="$(dirname "$0")" python3 - "$work/menu.png" "$work/claimed.png" "$overlay_scene" \
    "$source_dir/content/art/menu_widgets.json" "$source_dir/content/resources/Widgets/HeaderWidget.json" "$scene" \
    <<'PY' || fail "the header's screenshots"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
menu, claimed = Shot(sys.argv[1], 960, 640), Shot(sys.argv[2], 960, 640)
overlay = {o["id"]: o for o in json.load(open(sys.argv[3]))["objects"]}
art = {i["name"]: i for i in json.load(open(sys.argv[4]))["images"]}
header = {o["id"]: o for o in json.load(open(sys.argv[5]))["objects"]}
scene = {o["id"]: o for o in json.load(open(sys.argv[6]))["objects"]}
c = overlay["contentT"]["fields"]["m_LocalPosition"]
w, h = art["result_panel"]["width"], art["result_panel"]["height"]
for x, y in ((c["x"] - w // 2 + 4, c["y"] - h // 2 + 4), (c["x"] + w // 2 - 5, c["y"] + h // 2 - 5), (c["x"], c["y"])):
    x, y = int(x), int(y)
    assert claimed.at(x, y) == menu.at(x, y), f"the overlay is still there at {x}, {y}: {claimed.at(x, y)}"
# The claim hid the record's badge: its upper right corner, clear of the result button, shows the camera's colour.
badge = scene["resultBadgeT"]["fields"]["m_LocalPosition"]
bx, by = int(badge["x"]) + 22 - 5, int(badge["y"]) + 22 - 5
colour = scene["cameraC"]["fields"]["m_BackGroundColor"]
claimed.expect("where the record's badge was", bx, by, tuple(round(colour[k] * 255) for k in "rgb"))
assert menu.at(bx, by) != claimed.at(bx, by), "the badge was not there before the claim"
# The header's origin: the menu camera's upper left corner (the 960 x 640 shown above the camera's place) and the
# anchor offset (29, -32); each text has its place in the prefab, anchored at the middle of its left side.
camera = scene["cameraT"]["fields"]["m_LocalPosition"]
origin = (camera["x"] + 29, camera["y"] + 640 - 32)
def place(tid):
    p = header[tid]["fields"]["m_LocalPosition"]
    return int(origin[0] + p["x"]), int(origin[1] + p["y"])
sx, sy = place("hwSoftT")
px, py = place("hwPremiumT")
# The back (anchored at its left side's middle) behind the texts, and each text's first ink where its place puts
# it: only the back just left of the place, ink within a glyph's bearing right of it.
back = hex8(art["header_back"]["background"])
menu.expect("the header's back above its texts", px - 12, py + 20, back)
menu.expect("the header's back near its right end", int(origin[0]) + art["header_back"]["width"] - 60, py - 20, back)
def first_ink(x0, y):
    return next(x for x in range(x0, x0 + 60) if any(menu.at(x, v) != back for v in range(y - 12, y + 12)))
for what, x, y in (("soft", sx, sy), ("premium", px, py)):
    start = first_ink(x - 8, y)
    assert x <= start <= x + 6, f"the {what} text starts at {start}, its place is {x}"
def changed(x0, x1, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if menu.at(x, y) != claimed.at(x, y))
assert changed(px, px + 90, py - 14, py + 14) == 0, "the premium text changed"
assert changed(sx, sx + 150, sy - 14, sy + 14) == 0, "the soft text changed"
PY

# 2. Bad input: the record request answered with garbage (virtual time), then held (real time, since a held
#    request holds the virtual clock): the menu starts, the request fails with its fixed line, and the held one
#    is given up after the transport's time limit. The garbage leaves the menu usable (a play press loads the
#    fight); the record's request is one of the calls that fail quietly, so the held one ends with the menu as it
#    was and no connection popup over it (the screen the same as the first run's menu left of the record's badge).
for kind in garbage hold; do
    mkdir -p "$work/$kind"
    cp "$work/prepare/backend.sqlite" "$work/$kind/backend.sqlite"
    printf '/api/stats/fetch all %s\n' "$kind" >"$work/$kind/faults.txt"
    start_backend "$work/$kind" --seed "$work/seed.json" --settings "$settings" --clock "$date_text" \
        --faults "$work/$kind/faults.txt"
    home_of "$work/$kind/home" "$session"
    if [ "$kind" = garbage ]; then
        printf 'f90 began 0 %s\nf92 ended 0 %s\n' "$play_point" "$play_point" >"$work/garbage.touches"
        play "$work/$kind/home" 130 --touch-script "$work/garbage.touches" --screenshot "$work/garbage.png"
        expect_fight "$work/garbage.png" "the play press after a garbage record"
    else
        # On real time the device's date is the system's.
        output="$(cd "$bundle" && HOME="$work/$kind/home" timeout 120 ./tavix-player --headless --screen 480x320@2 \
            --frames 1200 --backend "$BACKEND_URL" --screenshot "$work/hold.png" 2>&1)"
        expect_status $? 0 "tavix-player with a held request"
    fi
    stop_backend
    grep -q "$(text_of MenuStartedLog)" <<<"$output" || fail "the menu did not start with $kind"
    grep -q "$(text_of ResultRecordFailedLog)" <<<"$output" || fail "the $kind record request did not fail"
    [ "$(requests_of "$BACKEND_LOG" | grep -c " /api/stats/fetch all $kind ")" = 1 ] || fail "no $kind answer was given"
done
E2E_DIR="$(dirname "$0")" python3 - "$work/menu.png" "$work/hold.png" "$scene" <<'PY' || fail "the held request's end"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
menu, held = Shot(sys.argv[1], 960, 640), Shot(sys.argv[2], 960, 640)
objs = {o["id"]: o for o in json.load(open(sys.argv[3]))["objects"]}
# Left of the record's badge and limit mark, which only the first run has.
edge = int(min(objs[i]["fields"]["m_LocalPosition"]["x"] for i in ("resultBadgeT", "resultLimitT"))) - 40
differ = [(x, y) for y in range(0, 640, 2) for x in range(0, edge, 2) if menu.at(x, y) != held.at(x, y)]
assert not differ, f"the held run's screen differs from the menu at {differ[:5]} ({len(differ)} places)"
PY

# 3. A won fight's record: its claim opens the level results in the account mode (no rank-up flag), which asks the
#    stand-in for the profile and shows the account-level panel, then, 3.3 s on, the first slot-value reward the
#    profile's account level unlocks in the items document; a tap on continue asks for the lobby.
mkdir -p "$work/won"
prepare_account "$work/won" won
won_level=1
won_experience=130
python3 - "$work/won/backend.sqlite" "$won_experience" "$won_level" <<'PY' || fail "no profile for the won record"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("UPDATE profiles SET value7 = ?, level1 = ? WHERE account IN (SELECT id FROM accounts WHERE roster = 0)",
                  (int(sys.argv[2]), int(sys.argv[3]))).rowcount == 1
db.commit()
PY
start_backend "$work/won" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
home_of "$work/won/home" "$session"
results_scene="$source_dir/content/scenes/LevelResults.json"
# Its design screen is the key window's points: x as it stands, y from the top.
continue_point="$(python3 -c 'import sys
sys.path.insert(0, sys.argv[1])
from scene_places import scene_place
x, y = scene_place(sys.argv[2], "ResultsContinue")
print(int(x), int(320 - y))' "$(dirname "$0")" "$results_scene")"
# The overlay's claim at 140 loads the level results; its popup is due 3.3 s (66 frames) after its start; continue.
printf 'f100 began 0 %s\nf102 ended 0 %s\nf140 began 0 %s\nf142 ended 0 %s\nf260 began 0 %s\nf262 ended 0 %s\n' \
    "$result_point" "$result_point" "$claim_point" "$claim_point" "$continue_point" "$continue_point" \
    >"$work/won.touches"
play "$work/won/home" 280 --screenshot-at "250:$work/won.png" --touch-script "$work/won.touches"
cp "$work/player.log" "$work/won.log"
stop_backend
grep -q "$(text_of ResultsProfileFailedLog)" <<<"$output" && fail "the level results' profile failed"
grep -q "Exception" <<<"$output" && { grep -B2 -A6 "Exception" <<<"$output" | head -30; fail "an exception after the claim"; }
requests_of "$BACKEND_LOG" >"$work/won-requests.txt"
python3 - "$work/won-requests.txt" "$(text_of kPathLoadProfile)" "$(text_of kPathFetchUserA)" <<'PY' ||
import sys
paths = [line.split()[1] for line in open(sys.argv[1])]
profile, account = "/api/" + sys.argv[2], "/api/" + sys.argv[3]
# The player's calls, after the preparation's (the stand-in's log holds both): from its first profile request on,
# the overlay's profile before the claim's account, then the level results' own, then the lobby's after continue.
paths = paths[paths.index(profile):]
at = [i for i, p in enumerate(paths) if p == profile]
assert paths.count(account) == 1 and len(at) == 3, paths
assert at[0] < paths.index(account) < at[1] < at[2], paths
PY
    fail "the level results and then the lobby did not ask for the profile after the claim"
grep -q "Level '$(text_of RankResultsNextScene)' (-1) couldn't be loaded" <<<"$output" &&
    fail "continue did not load the lobby"
E2E_DIR="$(dirname "$0")" python3 - "$work/won.png" "$results_scene" "$source_dir/content/art/level_results.json" \
    "$source_dir/content/config/items.json" "$won_level" "$source_dir/content/art/lobby.json" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
from scene_places import scene_place
shot = Shot(sys.argv[1], 960, 640)
# The screen's own pictures and the slot values' (the lobby's art).
art = {i["name"]: i["background"] for path in (sys.argv[3], sys.argv[6]) for i in json.load(open(path))["images"]}
items, level = json.load(open(sys.argv[4])), int(sys.argv[5])
def colour(name):
    c = art[name].lstrip("#")
    return tuple(int(c[k:k + 2], 16) for k in (0, 2, 4))
def place(name):
    return scene_place(sys.argv[2], name)

# The account-level panel: its picture's colour inside its frame, left of its label (design pixels doubled).
x, y = place("AccountLevelPanel")
shot.expect("the account-level panel", int(2 * (x - 70)), int(2 * (y + 8)), colour("results_account_level"))
# The first slot-value reward of the level: the first slot value (the screen's order) whose first listing row is the
# level, its entry's item name by the popup's table (slot_reward_N shows slot_value_N).
# The slot-value table is the loadout items' tiers (the names registry's SlotValueTableKey, SlotValueLevelsKey).
rows = items["loadout_items"]["tiers"]
first = None
for slot in ["slot_value_%d" % n for n in (1, 2, 3, 4, 6, 7, 5, 8)]:
    for kind in range(3):
        row = next((i for i, r in enumerate(rows) if any(v.get("kind") == kind for v in r.get(slot, {}).values())), 99)
        entry = [e for e in items.values() if isinstance(e, dict) and e.get("entry_name") == slot]
        if row == level and entry and first is None:
            first = entry[-1]["name"]
assert first is not None
sprite = "slot_value_" + first.rsplit("_", 1)[1]
x, y = place("RewardIcon")
shot.expect("the first slot-value reward's icon", int(2 * (x - 10)), int(2 * (y + 10)), colour(sprite))
PY
    fail "the account mode's screenshot"
echo "menu screen: ok"
