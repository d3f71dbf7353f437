#!/usr/bin/env bash
# The loadout's grant check and online form in tavix-player on the game's build/Data against tavix-backend. The seed
# holds one opponent with two running consumables (one of them twice) and the grant table; the home holds an account
# made at the stand-in, at a rank the table grants for. Menu -> play -> loadout on --date D: the request log holds one
# grant request carrying the stored rank, and the preference file the table's count and the local time text of the
# reply's frame (':' as '#', ' ' as '_'). A second run on the same home at D + 10 min asks nothing; a third at D + 2 h
# asks once more. Menu -> profile -> find match -> loadout: the screenshot shows the match panel, the opponent's texts,
# the lit badges at the pixels the anchored layout and the toolkit camera give, and the intro popup over them; its
# close plays the intro and the popup is gone after the clip; the fight button starts the fight. Bad input: a
# megabyte stored time and one in the future ask nothing while a count is held. Last, the same road on to the end of
# the fight (a still fighter) and the reward results, which report the entry: the stand-in's tables, the points mark
# and the stored premium.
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

date_text=2030-01-01T00:00:00Z
date_seconds=1893456000
frame_seconds=0.05
rank=3
settings="$source_dir/content/settings/development.json"
names_file="$source_dir/game/names/MenuNames.h"
service_names="$source_dir/game/names/ServiceNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names_file" "$service_names"; }
same_of() { sed -n "s/.*SAME($1, \([A-Za-z0-9_]*\),.*/\1/p" "$names_file" "$service_names"; }
grant_path="$(text_of kPathSendNumberG)"
rank_key="$(text_of kPrefRank)"
received_log="$(text_of GrantReceivedLog)"
player_name=GRANTHERO
opponent=VEXA

# The seed: one opponent holding the second shop item twice and the third once, both running past the run's dates.
python3 - "$source_dir/content/settings/backend_seed.json" "$work/seed.json" "$(text_of "$(same_of ShopItemName2)")" \
    "$(text_of "$(same_of ShopItemName3)")" "$opponent" "$date_seconds" <<'PY' || fail "no seed"
import json, sys
source, out, second, third, name, now = sys.argv[1:7]
seed = json.load(open(source))
seed["roster"] = seed["roster"][:1]
account = seed["roster"][0]["account"]
account["text_a"] = name
ends = int(now) + 86400
account["profile"]["timed_items"] = [{"name": n, "expiry": ends} for n in (second, third, second)]
# Its profile holds no entries, so its entry count is 0 (the fight's analytics walk that many); a report of a loss
# raises the points, so the results' points mark tells the points before from those after.
account["profile"]["value8"] = len(account["profile"]["entries"])
seed["report"]["loss_points"] = 7
# A rival the caller may challenge: a change below zero and no flag.
seed["roster"][0]["ranking"] = {"change": -3, "value_c": 2, "item_kinds": ["kind_f"]}
json.dump(seed, open(out, "w"))
PY
grant="$(python3 -c 'import json, sys; print([g["amount"] for g in json.load(open(sys.argv[1]))["grants"] if g["rank"] == int(sys.argv[2])][0])' "$work/seed.json" "$rank")" ||
    fail "the seed grants nothing at rank $rank"
# Each rank its own amount, so the stored count tells which rank the request carried.
python3 -c 'import json, sys; a = [g["amount"] for g in json.load(open(sys.argv[1]))["grants"]]; sys.exit(len(a) != len(set(a)))' \
    "$work/seed.json" || fail "two ranks grant the same amount"

# The account made at the stand-in; the home: its session, the tutorial done, the rank, the grant keys as a first
# start leaves them (the default document's).
mkdir -p "$work/prepare"
start_backend "$work/prepare" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
session="$(backend_sign_in "$settings" "$player_name")" || fail "no account"
stop_backend
python3 - "$source_dir/content/config/default_prefs.json" "$session" "$player_name" "$rank" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "coins": 1234, "gems": 56, "tutorial_done": "True",
              "player_name": sys.argv[3], "rank": int(sys.argv[4])})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY

# Touch points (key-window points) of the menu's play, profile and the profile's help close and match buttons, and
# of the loadout's popup close and fight buttons, from the descriptions.
points="$(python3 - "$source_dir" <<'PY'
import json, os, sys
source = sys.argv[1]
def objects(path):
    return {o["id"]: o for o in json.load(open(os.path.join(source, "content", path)))["objects"]}
def world(objs, key):
    x = y = 0
    transform = objs[key + "T"]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objs[father[1:]] if father else None
    return x, y
menu = objects("scenes/Menu.json")
popup = objects("resources/Widgets/InfoPopup.json")
loadout = objects("scenes/Loadout.json")
def menu_point(x, y):  # the menu: two world units a point
    return "%d %d" % (x / 2, (640 - y) / 2)
def loadout_point(x, y):  # the loadout: one design unit a point
    return "%d %d" % (x, 320 - y)
root = popup["infoPopupT"]["fields"]["m_LocalPosition"]
close = popup["infoCloseT"]["fields"]["m_LocalPosition"]
print("profile=" + repr(menu_point(*world(menu, "button10"))))
print("help_close=" + repr(menu_point(root["x"] + close["x"], root["y"] + close["y"])))
print("match=" + repr(menu_point(*world(menu, "ppMatchButton"))))
print("intro_close=" + repr(loadout_point(*world(loadout, "matchIntroClose"))))
print("fight=" + repr(loadout_point(*world(loadout, "fight"))))
PY
)" || fail "no touch points"
eval "$points"
play="240 110"  # the menu's play button (tests/e2e/menu_screen.sh computes it from the menu scene)

# play HOME DATE FRAMES ARGS...: the player on the home at the device date.
play() {
    local home="$1" date="$2" frames="$3"
    shift 3
    output="$(cd "$bundle" && HOME="$home" timeout "${play_limit:-240}" ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date" --frames "$frames" --backend "$BACKEND_URL" "$@" 2>&1)"
    status=$?
    echo "$output" >"$work/player.log"
    [ "$status" = 0 ] || head -n 5 "$work/player.log"
    expect_status "$status" 0 "tavix-player"
    if grep -n "Exception" "$work/player.log"; then fail "the run raised"; fi
    return 0
}
# grant_lines: the grant requests of the stand-in's log as "fault status fields" (the log names the fields; the
# rank's value shows in the count the stand-in's table gives for it).
grant_lines() {
    python3 - "$BACKEND_LOG" "$grant_path" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry["path"].endswith(sys.argv[2]):
        print(entry["fault"] or "-", entry["status"], ",".join(entry["fields"]))
PY
}
# stored HOME NAME: a member of the stored progress in the home's preference file (the store writes its words bare).
stored() {
    python3 - "$(app_home "$1")/Library/Preferences/tavix-player.plist" "$2" <<'PY'
import json, plistlib, re, sys
def leaf(match):
    word = match.group(1)
    return word if re.fullmatch(r"-?\d+(\.\d+)?|true|false|null", word) else json.dumps(word)
text = re.sub(r':(?=[,}\]])', ':""', plistlib.load(open(sys.argv[1], "rb"))["prefs.Config"])
text = re.sub(r'(?<=[\[,:])\s*([^\s,\]}\["{][^,\]}]*)(?=[,\]}])', leaf,
              text)
try:
    tree = json.loads(text)
except ValueError:
    sys.exit("no stored tree: " + text[:2000])
print(tree.get(sys.argv[2], "<none>"))
PY
}
# time_text SECONDS: the device's local time SECONDS after the date in the stored form ("MM/dd/yyyy HH:mm:ss" with
# ':' as '#' and ' ' as '_').
time_text() {
    python3 -c 'import sys, time; print(time.strftime("%m/%d/%Y_%H#%M#%S", time.gmtime(int(sys.argv[1]) + int(float(sys.argv[2])))))' \
        "$date_seconds" "$1"
}

# fresh_stand NAME: a stand-in of its own in work/NAME on a copy of the prepared database, and a home there with the
# prepared preferences and the stand-in's settings (its path in stand_home).
fresh_stand() {
    mkdir -p "$work/$1"
    cp "$work/prepare/backend.sqlite" "$work/$1/backend.sqlite"
    start_backend "$work/$1" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
    stand_home="$work/$1/home"
    write_preference_file "$stand_home" "$(cat "$work/prefs.json")"
    backend_home_settings "$stand_home" "$settings"
}
fresh_stand run
home="$stand_home"

# 1. Menu -> play -> loadout on D: one grant request with the rank; the count and the reply frame's time stored.
printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$play" "$play" >"$work/play.touches"
play "$home" "$date_text" 130 --touch-script "$work/play.touches"
grant_lines
case "$(grant_lines)" in "- 200 "*"$rank_key"*) ;; *) fail "not one grant request with the rank" ;; esac
[ "$(grant_lines | wc -l)" = 1 ] || fail "more than one grant request"
grep -qF "$received_log$grant" "$work/player.log" || fail "no received line with $grant"
[ "$(stored "$home" "$(text_of GrantCountKey)")" = "$grant" ] || fail "the count stored is not $grant"
stored_time="$(stored "$home" "$(text_of GrantCheckTimeKey)")"
# The reply comes within a few frames of the loadout's start, a frame after the play tap's end (frame 103); the
# virtual clock stands while a request waits, so the device's time is at most the frames' time. A time text has whole
# seconds.
window=""
for second in $(seq 0 "$(python3 -c "print(int(112 * $frame_seconds))")"); do window+=" $(time_text "$second")"; done
case " $window " in *" $stored_time "*) ;; *) fail "the stored time $stored_time is none of$window" ;; esac

# 2. The same home at D + 10 min asks nothing; at D + 2 h it asks once more.
play "$home" 2030-01-01T00:10:00Z 130 --touch-script "$work/play.touches"
[ "$(grant_lines | wc -l)" = 1 ] || fail "a grant request within the hour"
play "$home" 2030-01-01T02:00:00Z 130 --touch-script "$work/play.touches"
[ "$(grant_lines | wc -l)" = 2 ] || fail "no grant request two hours later"
later="$(stored "$home" "$(text_of GrantCheckTimeKey)")"
case "$later" in 01/01/2030_02#00#0[0-9]) ;; *) fail "the later stored time $later" ;; esac

# 3-5. Menu -> profile -> help closed -> find match -> loadout; the popup's close; the fight.
{
    printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$profile" "$profile"
    printf 'f112 began 0 %s\nf114 ended 0 %s\n' "$help_close" "$help_close"
    printf 'f130 began 0 %s\nf132 ended 0 %s\n' "$match" "$match"
    printf 'f170 began 0 %s\nf171 ended 0 %s\n' "$intro_close" "$intro_close"
    printf 'f200 began 0 %s\nf201 ended 0 %s\n' "$fight" "$fight"
} >"$work/match.touches"
play "$home" 2030-01-01T02:05:00Z 230 --touch-script "$work/match.touches" --screenshot-at "165:$work/match.png" \
    --screenshot-at "195:$work/closed.png" --screenshot "$work/fight.png"
cp "$work/player.log" "$work/match.log"
E2E_DIR="$(dirname "$0")" python3 - "$source_dir" "$work" <<'PY' || fail "the online form"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
source, work = sys.argv[1:3]
sys.path.insert(0, os.path.join(source, "content"))
import loadout_scene as ls
objs = {o["id"]: o for o in json.load(open(os.path.join(source, "content/scenes/Loadout.json")))["objects"]}
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/loadout.json")))["images"]}
def local(key):
    p = objs[key + "T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]
def world(key):
    x = y = 0
    transform = objs[key + "T"]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objs[father[1:]] if father else None
    return x, y
# The toolkit camera shows the design screen, one design unit two pixels, the origin the lower left corner; an
# anchor puts its object at the anchor point of that area plus the offset, in its parent's space.
W, H = ls.DESIGN_WIDTH, ls.DESIGN_HEIGHT
columns, rows = [0, W / 2, W], [H, H / 2, 0]
def anchored(point, offset):
    return columns[point % 3] + offset[0], rows[point // 3] + offset[1]
panel = world("match")
lx, ly = anchored(ls.MATCH_LAYOUT_ANCHOR, (-402, -160))
layout = (panel[0] + lx, panel[1] + ly)
def pixel(x, y):
    return int(2 * x), int(2 * y)
def inside(picture, x, y):
    # A corner inside the outline (1 unit below 24, else 2) by a margin for the screen's rounding, clear of the label.
    edge = 1 if min(art[picture]["width"], art[picture]["height"]) < 24 else 2
    return x - art[picture]["width"] / 2 + edge + 3, y - art[picture]["height"] / 2 + edge + 3
shot = Shot(os.path.join(work, "match.png"), 960, 640)
# The match panel shown (the offline panel hidden): its picture at its place.
mx, my = world("match")
shot.expect("the match panel", *pixel(*inside("loadout_match", mx, my - 0)), hex8(art["loadout_match"]["background"]))
# Badge 2 and 3 lit (on look drawn), badge 1 not (neither look drawn); the off looks hidden.
lit = {"ShopBadge2OnName", "ShopBadge3OnName"}
for i, (name, pic) in enumerate(ls.BADGES):
    bx, by = local("badge%d" % i)
    x, y = pixel(*inside(pic, layout[0] + bx, layout[1] + by))
    colour = hex8(art[pic]["background"])
    got = shot.at(x, y)
    drawn = all(abs(a - b) <= 2 for a, b in zip(got, colour))
    assert drawn == (name in lit), f"{name} at {x}, {y}: {got}, {'expected' if name in lit else 'not'} {colour}"
# The opponent's five texts have ink at their places (the name is the seed's, the numbers the profile's).
for i, (name, place) in enumerate(ls.OPPONENT_TEXTS):
    x, y = pixel(layout[0] + place[0], layout[1] + place[1])
    assert shot.ink(x - 30, x + 30, y - 14, y + 14) > 10, f"no ink for {name} at {x}, {y}"
# The intro popup over it, its back at its place; gone after the close and the clip.
px, py = world("matchIntroBack")
back = pixel(*inside("match_intro_back", px, py))
shot.expect("the intro popup", *back, hex8(art["match_intro_back"]["background"]))
ix, iy = world("matchIntroName")
x, y = pixel(ix, iy)
assert shot.ink(x - 40, x + 40, y - 14, y + 14) > 10, "no opponent name on the popup"
closed = Shot(os.path.join(work, "closed.png"), 960, 640)
got = closed.at(*back)
assert any(abs(a - b) > 2 for a, b in zip(got, hex8(art["match_intro_back"]["background"]))), f"the popup is still shown: {got}"
# The fight follows: the loadout's back colour is gone from the screen's corner.
fight = Shot(os.path.join(work, "fight.png"), 960, 640)
assert fight.at(2, 2) != closed.at(2, 2), "the fight did not start"
# The fight runs against the recorded opponent: only then does the game flow write the opponent's name on the
# caption, anchored 40 units above the middle of the screen's lower edge (one unit a pixel), its text above that.
assert fight.ink(400, 560, 40, 100) > 10, "no opponent name on the fight's caption"
PY
grep -q "LoadoutScreen" "$work/match.log" && grep -n "LoadoutScreen: the grant request failed" "$work/match.log" &&
    fail "the match run's grant request failed"

# 6. A rival's challenge (ranking B, the only rival's row) reaches the same form with the intro skipped: no popup in
# the first screenshot, the intro played (the boost row's tiles at the anchored row's place). The profile's help
# popup showed on the first visit only.
challenge_points="$(python3 - "$source_dir" <<'PY'
import json, os, sys
source = sys.argv[1]
sys.path.insert(0, os.path.join(source, "content"))
import profile_panels
menu = {o["id"]: o for o in json.load(open(os.path.join(source, "content/scenes/Menu.json")))["objects"]}
row = {o["id"]: o for o in json.load(open(os.path.join(source, "content/resources/Widgets/Ranking/RivalRow.json")))["objects"]}
def world(key):
    x = y = 0
    transform = menu[key + "T"]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = menu[father[1:]] if father else None
    return x, y
def point(x, y):
    return "%d %d" % (x / 2, (640 - y) / 2)
p = row["ppRivalChallengeButtonT"]["fields"]["m_LocalPosition"]
# The first rival row at o + s/2 with s/o 116/95 below the list area (tests/e2e/profile_panels.sh).
print("ranking_b=" + repr(point(*world("ppRankingBButton"))))
print("challenge=" + repr(point(profile_panels.LIST_AT[0] + p["x"], 95 + 58 + p["y"])))
PY
)" || fail "no challenge points"
eval "$challenge_points"
{
    printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$profile" "$profile"
    printf 'f130 began 0 %s\nf132 ended 0 %s\n' "$ranking_b" "$ranking_b"
    printf 'f160 began 0 %s\nf162 ended 0 %s\n' "$challenge" "$challenge"
} >"$work/challenge.touches"
play "$home" 2030-01-01T02:10:00Z 200 --touch-script "$work/challenge.touches" --screenshot "$work/challenge.png"
E2E_DIR="$(dirname "$0")" python3 - "$source_dir" "$work" <<'PY' || fail "the challenge's form"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
source, work = sys.argv[1:3]
sys.path.insert(0, os.path.join(source, "content"))
import loadout_scene as ls
objs = {o["id"]: o for o in json.load(open(os.path.join(source, "content/scenes/Loadout.json")))["objects"]}
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/loadout.json")))["images"]}
def world(key):
    x = y = 0
    transform = objs[key + "T"]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objs[father[1:]] if father else None
    return x, y
shot = Shot(os.path.join(work, "challenge.png"), 960, 640)
mx, my = world("match")
shot.expect("the match panel", int(2 * mx - 150), int(2 * my - 30), hex8(art["loadout_match"]["background"]))
px, py = world("matchIntroBack")
back = hex8(art["match_intro_back"]["background"])
got = shot.at(int(2 * px - 200), int(2 * py - 80))
assert any(abs(a - b) > 2 for a, b in zip(got, back)), f"the intro popup shows: {got}"
# The boost row anchored at the right middle of the screen plus (-316, -19); its first tile 44 to the right shows
# the first boost an online match allows (the third shop boost's icon), clear of the icon's label.
rx, ry = ls.DESIGN_WIDTH - 316 + 44, ls.DESIGN_HEIGHT / 2 - 19
colour = hex8(art[ls.N["ShopItemCSprite"]]["background"])
shot.expect("the first boost tile's icon", int(2 * (rx - 10)), int(2 * (ry - 10)), colour)
PY

# 7. Bad input: a megabyte stored time and one in the future (with a negative count) ask nothing, each run against a
# stand-in of its own on the main run's database, its log read once it stopped.
stop_backend
for bad in megabyte future; do
    mkdir -p "$work/$bad"
    cp "$work/run/backend.sqlite" "$work/$bad/backend.sqlite"
    start_backend "$work/$bad" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
    bad_home="$work/$bad/home"
    # Written here: a megabyte is too long for an argument.
    write_preference_file "$bad_home" "{}"
    python3 - "$work/prefs.json" "$bad" "$(text_of GrantCheckTimeKey)" "$(text_of GrantCountKey)" \
        "$(app_home "$bad_home")/Library/Preferences/tavix-player.plist" <<'PY' || fail "no $bad home"
import json, plistlib, sys
entries = json.load(open(sys.argv[1]))
prefs = json.loads(entries["prefs.Config"])
prefs[sys.argv[3]] = "9" * (1 << 20) if sys.argv[2] == "megabyte" else "01/02/2030_00#00#00"
prefs[sys.argv[4]] = -3
plistlib.dump({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}, open(sys.argv[5], "wb"))
PY
    backend_home_settings "$bad_home" "$settings"
    play "$bad_home" "$date_text" 130 --touch-script "$work/play.touches"
    stop_backend
    [ -z "$(grant_lines)" ] || fail "the $bad stored time asked for a grant"
done

# 8. A held grant request (on real time: a waiting request holds the virtual clock): the loadout stays usable, its
# back button reaches the menu while the request waits, and the transport's time limit only logs the failure.
mkdir -p "$work/held"
cp "$work/prepare/backend.sqlite" "$work/held/backend.sqlite"
printf '/api/%s all hold\n' "$grant_path" >"$work/held/faults.txt"
start_backend "$work/held" --seed "$work/seed.json" --settings "$settings" --clock "$date_text" \
    --faults "$work/held/faults.txt"
held_home="$work/held/home"
write_preference_file "$held_home" "$(cat "$work/prefs.json")"
backend_home_settings "$held_home" "$settings"
back="$(python3 - "$source_dir" <<'PY'
import json, os, sys
objs = {o["id"]: o for o in json.load(open(os.path.join(sys.argv[1], "content/scenes/Loadout.json")))["objects"]}
p = objs["backT"]["fields"]["m_LocalPosition"]
print("%d %d" % (p["x"], 320 - p["y"]))
PY
)"
printf 'f100 began 0 %s\nf102 ended 0 %s\nf200 began 0 %s\nf202 ended 0 %s\n' "$play" "$play" "$back" "$back" \
    >"$work/held.touches"
output="$(cd "$bundle" && HOME="$held_home" timeout 200 ./tavix-player --headless --screen 480x320@2 --frames 1500 \
    --backend "$BACKEND_URL" --touch-script "$work/held.touches" --screenshot-at "150:$work/held-loadout.png" \
    --screenshot "$work/held-menu.png" 2>&1)"
expect_status $? 0 "tavix-player with a held grant request"
stop_backend
echo "$output" >"$work/held.log"
grep -n "Exception" "$work/held.log" && fail "the held run raised"
[ "$(grant_lines)" = "all hold None session,rank" ] || { grant_lines; fail "not one held, unanswered grant request"; }
grep -qF "$(text_of GrantFailedLog)" "$work/held.log" || fail "the held request's failure was not logged"
[ "$(stored "$held_home" "$(text_of GrantCountKey)")" = 0 ] || fail "the held request stored a count"
cmp -s "$work/held-loadout.png" "$work/held-menu.png" && fail "the back button did not leave the loadout"

# 9. The menus' own road to the online results: menu -> profile -> help closed -> find match -> loadout -> intro
# closed -> fight, signed in, against a stand-in of its own on the prepared database. The fighter stands still: each
# step's clock (the fight's real-time clock, 1/30 s a frame on virtual time) runs out, and the third step's bombs
# end the fight; the relay loads the reward results, which report the fetched entry. The stand-in's tables hold
# the one entry settled and its one result, reported by this account, their points moved by the seed's rule; the
# results' screenshot shows the points mark the account's points before and after give (the sign-in's record and
# the report's answer, both the account's points), and the stored premium is the answer's balance.
fresh_stand online
online_home="$stand_home"
play_limit=600 play "$online_home" "$date_text" 3600 --touch-script "$work/match.touches" \
    --screenshot "$work/online.png"
cp "$work/player.log" "$work/online.log"
stop_backend
grep -q "^GameFlowManager: the fight ends: " "$work/online.log" || fail "the online fight did not end"
for table in entries results accounts; do
    "$TAVIX_BACKEND" dump "$work/online/backend.sqlite" "$table" >"$work/online-$table.json" ||
        fail "tavix-backend dump $table ended with status $?"
done
E2E_DIR="$(dirname "$0")" python3 - "$source_dir" "$work" "$player_name" "$BACKEND_LOG" \
    "$(text_of kPathFetchUserEntry)" "$(text_of kPathReportEntry)" <<'PY' || fail "the online results"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
source, work, name, log, fetch, report = sys.argv[1:7]
table = lambda t: json.load(open(os.path.join(work, "online-%s.json" % t)))
rule = json.load(open(os.path.join(work, "seed.json")))["report"]
# One entry fetched and one report of it, in that order.
asked = [p for p in (json.loads(l)["path"] for l in open(log)) if p.endswith("/" + fetch) or p.endswith("/" + report)]
assert len(asked) == 2 and asked[0].endswith("/" + fetch) and asked[1].endswith("/" + report), asked
account = next(a for a in table("accounts") if a["name"] == name)
entries, results = table("entries"), table("results")
assert len(entries) == 1 and entries[0]["account"] == account["id"] and entries[0]["settled"] == 1, entries
assert len(results) == 1 and results[0]["entry"] == entries[0]["id"], results
result = results[0]
# The first step ended by its clock: its text is no win; the rule moves the points and the balance by a loss's.
texts = json.loads(result["results"])
assert len(texts) == 3 and texts[0] != rule["win_result"] and result["won"] == 0, result
before = result["points_before"]
after = max(0, before + rule["loss_points"])
assert result["points_after"] == after == account["points"], (result, account)
assert result["balance_change"] == rule["loss_balance"], result
# The points mark: up when the answer's points exceed the stored account's, kept otherwise; the other hidden.
sys.path.insert(0, os.path.join(source, "content"))
import online_results_scene as ors
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/online_results.json")))["images"]}
shown, hidden = ("results_points_up", "results_points_kept") if after > before else \
                ("results_points_kept", "results_points_up")
x, y = ors.POINTS_MARK
# Inside the mark's lower left, clear of its glyph; one design unit two pixels, from the lower left.
inside = (int(2 * (x - art[shown]["width"] / 2 + 4)), int(2 * (y - art[shown]["height"] / 2 + 4)))
shot = Shot(os.path.join(work, "online.png"), 960, 640)
shot.expect("the shown points mark", *inside, hex8(art[shown]["background"]))
got = shot.at(*inside)
assert any(abs(a - b) > 2 for a, b in zip(got, hex8(art[hidden]["background"]))), f"the hidden mark shows: {got}"
PY
balance="$(python3 -c 'import json, sys; print(next(a["balance"] for a in json.load(open(sys.argv[1])) if a["name"] == sys.argv[2]))' \
    "$work/online-accounts.json" "$player_name")"
[ "$(stored "$online_home" "$(text_of kPrefPremiumCurrency)")" = "$balance" ] ||
    fail "the stored premium is not the answer's balance $balance"

echo PASS
