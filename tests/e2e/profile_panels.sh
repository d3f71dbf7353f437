#!/usr/bin/env bash
# The menu's profile panel and its two ranking panels in tavix-player on the game's build/Data against
# tavix-backend. The seed holds two other players (their ranking lines: a change of +4 and three item kinds, a change
# of -3, no flag and one kind) and the caller's tiers; the signed-in account has a timed entry that ends after the
# run's date. A tap on the profile button shows the panel over the menu with the help popup on page 6, the stored
# name and the account's and profile's numbers, and the expiry indicator's active object. The popup closed, ranking A
# asks for the standings: the three rows at o + s/2 - s i under the list area, the ladder's top tier row and the
# marker where the ladder rule puts them. A drag up inside the list moves the rows as the vertical rule gives (the
# scroller's lines in the log). Back, ranking B and the challenge of the rival with change -3: the request log holds
# the balance change and then the entry by that rival's name, and the stand-in of the next scene logs the stored
# match's opponent. A second showing opens no popup, and its match button syncs the balance, fetches a match and
# stores it before the next scene. Bad input: the standings answered with status 500; a ranking of 10,000 players
# with numbers outside 32 bits and without item kinds, a ladder document that is no JSON and a drag on the edge.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
tool="$4"
stage="$5"
source_dir="$6"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC

date_text=2030-01-01T00:00:00Z
date_seconds=1893456000
frame_seconds=0.05
settings="$source_dir/content/settings/development.json"
scene="$source_dir/content/scenes/Menu.json"
names="$source_dir/game/names/MenuNames.h"
service_names="$source_dir/game/names/ServiceNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names" "$service_names"; }
player_name=RankHero
expiry_entry="$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import profile_panels; print(profile_panels.EXPIRY_ENTRY)' "$source_dir/content")"

# The seed: two other players with their ranking lines, at most two rivals, the caller's tiers.
python3 - "$source_dir/content/settings/backend_seed.json" "$work/seed.json" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["roster"] = seed["roster"][:2]
seed["roster"][0]["ranking"] = {"change": 4, "value_c": 7, "item_kinds": ["kind_a", "kind_b", "kind_e"]}
seed["roster"][1]["ranking"] = {"change": -3, "value_c": 2, "item_kinds": ["kind_f"]}
seed["rivals"] = 2
seed["tiers"] = {"standings": 2, "rivals": 3}
json.dump(seed, open(sys.argv[2], "w"))
PY

call() { backend_call "$@"; }
data_member() { backend_data_member "$@"; }

# The account made at the stand-in with a timed entry that ends a day after the run's date.
prepare_account() {
    local folder="$1" answer text1 text3
    start_backend "$folder" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
    text1="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_1"])' "$settings")"
    text3="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_3"])' "$settings")"
    answer="$(call account/sign_in session= "sign_in_1=$text1" "sign_in_2=$player_name" "sign_in_3=$text3" \
        sign_in_4=player)" || fail "no account"
    session="$(data_member "$answer" session)"
    call profile/save "session=$session" \
        "timed_items=[{\"name\":\"$expiry_entry\",\"expiry\":$((date_seconds + 86400))}]" >/dev/null ||
        fail "no timed entry"
    stop_backend
}

# home_of HOME SESSION: the stored account and name, the tutorial done, the profile's hint not yet shown.
home_of() {
    python3 - "$source_dir/content/config/default_prefs.json" "$2" "$player_name" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "coins": 1234, "gems": 56, "tutorial_done": "True",
              "player_name": sys.argv[3]})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    write_preference_file "$1" "$(cat "$work/prefs.json")"
    backend_home_settings "$1" "$settings"
}

# The next scene's stand-in, under the next scene's name, whose probe logs the stored match's opponent: in that
# scene's place when the game builds one, else one more after the game's scenes (the first level is mainData's).
python3 - "$stage" "$source_dir" "$bundle" "$(text_of ScoreResultsNextScene)" <<'PY' || fail "no stand-in level"
import json, os, sys
stage, source, bundle, next_scene = sys.argv[1:5]
main = json.load(open(os.path.join(stage, "mainData.json")))
settings = next(o for o in main["objects"] if o["class"] == "BuildSettings")
levels = settings["fields"]["levels"]
path = f"Assets/Scenes/{next_scene}.scene"
if path not in levels:
    levels.append(path)
json.dump(main, open(os.path.join(bundle, "mainData.json"), "w"))
open(os.path.join(bundle, "level_number"), "w").write(str(levels.index(path) - 1))
PY
# The probe player's classes (the game's and the stand-in's) in the bundle's metadata, as the player checks them.
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "no script metadata"
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build mainData"
"$tool" build "$source_dir/tests/fixtures/profile_panels/next_scene.json" \
    "$bundle/Data/level$(cat "$bundle/level_number")" >/dev/null || fail "tavix-data could not build the stand-in level"

play() {
    local home="$1" frames="$2"
    shift 2
    output="$(cd "$bundle" && HOME="$home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames "$frames" --backend "$BACKEND_URL" "$@" 2>&1)"
    status=$?
    echo "$output" >"$work/player.log"
    [ "$status" = 0 ] || head -n 5 "$work/player.log"
    expect_status "$status" 0 "tavix-player"
}

requests_of() {
    python3 - "$1" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    print(entry["method"], entry["path"], entry["fault"] or "-", entry["status"], json.dumps(entry.get("fields")))
PY
}

mkdir -p "$work/prepare" "$work/run"
session=""
prepare_account "$work/prepare"
cp "$work/prepare/backend.sqlite" "$work/run/backend.sqlite"
start_backend "$work/run" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
home_of "$work/run/home" "$session"

# Touch points (key-window points) of the scene's objects and of the help popup's close button.
points="$(python3 - "$scene" "$source_dir/content/resources/Widgets/InfoPopup.json" <<'PY'
import json, sys
objs = {o["id"]: o for o in json.load(open(sys.argv[1]))["objects"]}
def world(key):
    x = y = 0
    transform = objs[key + "T"]
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objs[father[1:]] if father else None
    return x, y
def point(x, y):
    return "%d %d" % (x / 2, (640 - y) / 2)
popup = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"]}
root = popup["infoPopupT"]["fields"]["m_LocalPosition"]
close = popup["infoCloseT"]["fields"]["m_LocalPosition"]
print("profile=" + repr(point(*world("button10"))))
print("help_close=" + repr(point(root["x"] + close["x"], root["y"] + close["y"])))
for key in ("ppRankingAButton", "ppRankingBButton", "ppRankingPanelABack", "ppMatchButton"):
    print(key + "=" + repr(point(*world(key))))
PY
)" || fail "no touch points"
eval "$points"
echo "$points"

# 1-4: the profile, the help popup closed, ranking A, a drag inside the list, back, ranking B, the challenge of the
# rival with change -3 (the second row).
read -r list_x list_y <<<"$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import profile_panels as p; print(p.LIST_AT[0], p.LIST_AT[1])' "$source_dir/content")"
drag_x=$((list_x + 40))
drag_top=$((320 - list_y + 30))
challenge="$(python3 - "$source_dir/content/resources/Widgets/Ranking/RivalRow.json" "$list_x" <<'PY'
import json, sys
objs = {o["id"]: o for o in json.load(open(sys.argv[1]))["objects"]}
p = objs["ppRivalChallengeButtonT"]["fields"]["m_LocalPosition"]
# The second rival row: o + s/2 - s with s/o 116/95.
x, y = int(sys.argv[2]) + p["x"], 95 + 58 - 116 + p["y"]
print("%d %d" % (x / 2, (640 - y) / 2))
PY
)"
{
    printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$profile" "$profile"
    printf 'f112 began 0 %s\nf114 ended 0 %s\n' "$help_close" "$help_close"
    printf 'f130 began 0 %s\nf132 ended 0 %s\n' "$ppRankingAButton" "$ppRankingAButton"
    printf 'f160 began 0 %d %d\n' "$drag_x" "$drag_top"
    for step in 1 2 3; do printf 'f%d moved 0 %d %d\n' $((160 + step)) "$drag_x" $((drag_top - 10 * step)); done
    printf 'f164 ended 0 %d %d\n' "$drag_x" $((drag_top - 30))
    printf 'f180 began 0 %s\nf182 ended 0 %s\n' "$ppRankingPanelABack" "$ppRankingPanelABack"
    printf 'f190 began 0 %s\nf192 ended 0 %s\n' "$ppRankingBButton" "$ppRankingBButton"
    printf 'f220 began 0 %s\nf222 ended 0 %s\n' "$challenge" "$challenge"
} >"$work/play.touches"
run_once() {
    play "$1" 260 --touch-script "$work/play.touches" --screenshot-at "110:$work/profile$2.png" \
        --screenshot-at "150:$work/standings$2.png" --screenshot-at "170:$work/dragged$2.png" \
        --screenshot-at "210:$work/rivals$2.png" --screenshot "$work/next$2.png"
}
run_once "$work/run/home" ""
stop_backend
cp "$work/player.log" "$work/first.log"
requests_of "$BACKEND_LOG" >"$work/requests.txt"

E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir" "$work/play.touches" "$work/requests.txt" \
    "$work/first.log" <<'PY' || fail "the profile and ranking panels"
import json, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
work, source, touches, requests, log = sys.argv[1:6]
sys.path.insert(0, os.path.join(source, "content"))
import profile_panels as pp
from dialog_pixels import Shot, hex8
colour = {name: hex8(c) for name, _, _, c, _, _ in pp.PICTURES}
log = open(log).read()
menu_names = open(os.path.join(source, "game/names/MenuNames.h")).read()
def text(name):
    return re.search(r'TEXT\(%s, "([^"]*)"' % name, menu_names).group(1)

# 1. The profile over the menu: its box, the help popup's page 6, the five texts' ink, the expiry's active object.
shot = Shot(os.path.join(work, "profile.png"), 960, 640)
px, py, _ = pp.PROFILE_AT
bx, by = px + pp.PROFILE_BOX_AT[0], py + pp.PROFILE_BOX_AT[1]
shot.expect("the profile's box", bx - 100, by - 200, colour["pp_profile_box"])
popup = {o["id"]: o for o in json.load(open(os.path.join(source, "content/resources/Widgets/InfoPopup.json")))["objects"]}
root = popup["infoPopupT"]["fields"]["m_LocalPosition"]
page = popup["infoPage6T"]["fields"]["m_LocalPosition"]
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/info_popup.json")))["images"]}
shot.expect("the help popup's page 6", int(root["x"] + page["x"] - art["info_page6"]["width"] / 2 + 20),
            int(root["y"] + page["y"] - art["info_page6"]["height"] / 2 + 10), hex8(art["info_page6"]["background"]))
for name, x, y in pp.PROFILE_TEXTS:
    assert shot.ink(px + x - 60, px + x + 60, py + y - 12, py + y + 12) > 10, f"no text {name}"
ex, ey = px + pp.EXPIRY_AT[0], py + pp.EXPIRY_AT[1]
shot.expect("the expiry's active object", ex - 55, ey - 15, colour["pp_expiry_active"])

# 2. The standings: three rows at o + s/2 - s i under the list area, the top tier row and the marker.
lx, ly, _ = pp.LIST_AT
s, o = 80, 125
rows = [o + s / 2 - s * i for i in range(3)]
shot = Shot(os.path.join(work, "standings.png"), 960, 640)
for i, y in enumerate(rows):
    shot.expect(f"standings row {i}", lx - 180, int(y) + 30, colour["pp_standing_box"])
# The ladder's five tiers from the last down: the first at 35 m - 175, the own one's marker 180 above the scroll
# object (the own tier, id 2, at index 1).
ladder = json.load(open(os.path.join(source, "content/config/ladders.json")))["standings"]["tiers"]
own = [t["tier_id"] for t in ladder].index(2)
sx, sy, _ = pp.LADDER_SCROLL_AT
top = 35 * len(ladder) - 175
assert top >= 0, top
shot.expect("the top tier row's look", sx - 22 - 80, top + 8, colour["pp_tier_look_a"])
marker_y = sy + (180 if own <= 3 else 0)
shot.expect("the own tier's marker", sx - 60 - 15, marker_y - 10, colour["pp_marker"])

# 3. The drag: each moved step inside the area (strict bounds, in points) moves it by the vertical rule; the rows
# follow their area. The rows are no stacked items, so the content's height is 0.
view_w, view_h = pp.LIST_VIEW
y0, view_top, view_bottom, content = ly, ly, ly - view_h, 0
lines = []
previous = None
for line in open(touches):
    frame, phase, _, tx, ty = line.split()
    tx, ty = int(tx), int(ty)
    if phase == "moved" and 160 < int(frame[1:]) < 165:
        qx, qy = tx, 320 - ty
        if lx < qx < lx + view_w and y0 - view_h < qy < y0:
            lines.append("DragScroller: top %g, content bottom %g, view top %g, view bottom %g"
                         % (y0, y0 - content, view_top, view_bottom))
            y = y0 + (qy - previous) if y0 - content <= view_bottom and y0 >= view_top else y0
            y0 = min(max(y, view_top), view_bottom + content)
    previous = 320 - ty
got = [l for l in log.splitlines() if l.startswith("DragScroller: ")]
assert got == lines, (got, lines)
shift = y0 - ly
shot = Shot(os.path.join(work, "dragged.png"), 960, 640)
for i, y in enumerate(rows):
    if 0 <= int(y + shift) + 30 < 640:
        shot.expect(f"dragged standings row {i}", lx - 180, int(y + shift) + 30, colour["pp_standing_box"])

# 4. The rivals: rows at 153 and 37, the challenge only on the second (change -3), the icons at the anchor + 20 +
# 45 i by kind, none for the second row's missing kinds.
shot = Shot(os.path.join(work, "rivals.png"), 960, 640)
s, o = 116, 95
rivals = [o + s / 2 - s * i for i in range(2)]
rows = {r["id"]: r for r in json.load(open(os.path.join(source, "content/resources/Widgets/Ranking/RivalRow.json")))["objects"]}
def at(key):
    p = rows[key + "T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]
cx, cy = at("ppRivalChallengeButton")
ax, ay = at("ppRivalIconAnchor")
for i, y in enumerate(rivals):
    shot.expect(f"rival row {i}", lx - 200, int(y) + 40, colour["pp_rival_box"])
shot.expect("the second rival's challenge", lx + cx - 50, int(rivals[1] + cy) - 15, colour["pp_challenge"])
shot.expect("no challenge on the first rival", lx + cx - 50, int(rivals[0] + cy) - 15, colour["pp_rival_box"])
for row, kinds in ((0, [1, 2, 5]), (1, [6, None, None])):
    for i, icon in enumerate(kinds):
        x, y = lx + ax + 20 + 45 * i - 12, int(rivals[row] + ay)
        shot.expect(f"rival {row}'s icon {i}", x, y, colour["pp_icon_%d" % icon] if icon else colour["pp_rival_box"])

# The requests: the standings, the rivals, then the balance's sync and the entry by the rival's name.
paths = [l.split()[1] for l in open(requests) if l.split()[1].startswith("/api/")]
tail = paths[paths.index("/api/ranking/standings"):]
assert tail == ["/api/ranking/standings", "/api/ranking/rivals", "/api/balance/change", "/api/entry/fetch_by_text"], tail
assert '"text_e"' in [l for l in open(requests) if "/api/entry/fetch_by_text" in l][0]
# The next scene's stand-in: the stored match against that rival, the mode and intro flags set.
assert "MatchStandIn: opponent Tobiah mode true intro skip true" in log, [l for l in log.splitlines() if "MatchStandIn" in l]
assert "Exception" not in log, [l for l in log.splitlines() if "Exception" in l][:5]
print("checked")
PY

# The profile again on the first run's home: the hint is stored, so no help popup opens. Then the match button:
# the balance's sync, a match fetched at the account's level, stored, and the next scene's stand-in.
cp -R "$work/run/home" "$work/again-home"
mkdir -p "$work/again"
cp "$work/prepare/backend.sqlite" "$work/again/backend.sqlite"
start_backend "$work/again" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
printf 'f100 began 0 %s\nf102 ended 0 %s\nf115 began 0 %s\nf117 ended 0 %s\n' "$profile" "$profile" \
    "$ppMatchButton" "$ppMatchButton" >"$work/again.touches"
play "$work/again-home" 140 --touch-script "$work/again.touches" --screenshot-at "112:$work/again.png"
stop_backend
cp "$work/player.log" "$work/match.log"
requests_of "$BACKEND_LOG" | awk '{print $2}' | grep '^/api/' >"$work/match-requests.txt"
tail -n 2 "$work/match-requests.txt" | tr '\n' ' ' | grep -q '^/api/balance/change /api/entry/fetch $' ||
    fail "the match button's requests: $(tail -n 3 "$work/match-requests.txt" | tr '\n' ' ')"
grep -E -q "MatchStandIn: opponent (Maren|Tobiah) mode true intro skip none" "$work/match.log" ||
    fail "the match was not stored before the next scene: $(grep MatchStandIn "$work/match.log")"

# Bad input: the standings answered with status 500 bring the error popup, switch the panel off and show the
# profile again.
mkdir -p "$work/failed"
cp "$work/prepare/backend.sqlite" "$work/failed/backend.sqlite"
printf '/api/ranking/standings all status 500\n' >"$work/failed/faults.txt"
start_backend "$work/failed" --seed "$work/seed.json" --settings "$settings" --clock "$date_text" \
    --faults "$work/failed/faults.txt"
home_of "$work/failed/home" "$session"
head -n 6 "$work/play.touches" >"$work/failed.touches"
play "$work/failed/home" 150 --touch-script "$work/failed.touches" --screenshot "$work/failed.png"
stop_backend
cp "$work/player.log" "$work/failed.log"

E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir" "$(app_home "$work/run/home")" <<'PY' ||
import json, os, plistlib, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
work, source, home = sys.argv[1:4]
sys.path.insert(0, os.path.join(source, "content"))
import profile_panels as pp
from dialog_pixels import Shot, hex8
colour = {name: hex8(c) for name, _, _, c, _, _ in pp.PICTURES}
menu_names = open(os.path.join(source, "game/names/MenuNames.h")).read()
def text(name):
    return re.search(r'TEXT\(%s, "([^"]*)"' % name, menu_names).group(1)
# The first showing stored the hint.
prefs = plistlib.load(open(os.path.join(home, "Library/Preferences/tavix-player.plist"), "rb"))
# The store's text is the lenient form; the member is read by its key.
stored = re.search(r'"%s"\s*:\s*"?(\w+)' % text("ProfileHintShownKey"), prefs["prefs.Config"])
assert stored and stored.group(1).lower() == "true", prefs["prefs.Config"]
popup = {o["id"]: o for o in json.load(open(os.path.join(source, "content/resources/Widgets/InfoPopup.json")))["objects"]}
root = popup["infoPopupT"]["fields"]["m_LocalPosition"]
page = popup["infoPage6T"]["fields"]["m_LocalPosition"]
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/info_popup.json")))["images"]}
page_point = (int(root["x"] + page["x"] - art["info_page6"]["width"] / 2 + 20),
              int(root["y"] + page["y"] - art["info_page6"]["height"] / 2 + 10))
px, py, _ = pp.PROFILE_AT
bx, by = px + pp.PROFILE_BOX_AT[0], py + pp.PROFILE_BOX_AT[1]
shot = Shot(os.path.join(work, "again.png"), 960, 640)
shot.expect("the profile's box again", bx - 100, by - 200, colour["pp_profile_box"])
assert shot.at(*page_point) != hex8(art["info_page6"]["background"]), "a second showing opened the help popup"

# The failed standings: the error popup's panel, the profile shown again, the ranking panel off, the line logged.
shot = Shot(os.path.join(work, "failed.png"), 960, 640)
widgets = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/widgets.json")))["images"]}
shot.expect("the error popup's panel", 480 - 150, 320 - 80, hex8(widgets["dialog_panel"]["background"]))
shot.expect("the profile shown again", bx - 100, by - 200, colour["pp_profile_box"])
assert shot.at(930 - 20, 320) != colour["pp_ranking_a_box"], "the ranking panel is still on"
log = open(os.path.join(work, "failed.log")).read()
assert text("StandingsLoadFailedLog") in log, "no failure line"
print("checked the second showing and the failed standings")
PY
    fail "the second showing or the failed standings"

# Bad input: a ranking of 10,000 players whose first has points and a change outside 32 bits and no item kinds, the
# second one kind and a change of -1; a ladder document in the persistent data folder that is no JSON; a drag step
# on the list's left edge. (The touch script refuses coordinates that are no numbers; the scroller's unit tests feed
# them.)
bulk=10000
python3 - "$work/seed.json" "$work/bulk-seed.json" "$bulk" <<'PY' || fail "no bulk seed"
import copy, json, sys
seed = json.load(open(sys.argv[1]))
template = seed["roster"][0]
roster = []
for i in range(int(sys.argv[3]) - 2):
    entry = copy.deepcopy(template)
    entry["account"]["text_a"] = "Bulk%05d" % i
    entry["points"] = 100000 - i
    entry.pop("ranking", None)
    roster.append(entry)
wide = copy.deepcopy(template)
wide["account"]["text_a"] = "Wide"
wide["points"] = 5000000000
wide["ranking"] = {"change": -5000000000, "value_c": 4294967297}
one = copy.deepcopy(template)
one["account"]["text_a"] = "One"
one["points"] = 200000
one["ranking"] = {"change": -1, "item_kinds": ["kind_b"]}
seed["roster"] = [wide, one] + roster
seed["rivals"] = len(seed["roster"])
json.dump(seed, open(sys.argv[2], "w"))
PY
mkdir -p "$work/bulk"
start_backend "$work/bulk" --seed "$work/bulk-seed.json" --settings "$settings" --clock "$date_text"
text1="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_1"])' "$settings")"
text3="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_3"])' "$settings")"
bulk_session="$(data_member "$(call account/sign_in session= "sign_in_1=$text1" "sign_in_2=$player_name" \
    "sign_in_3=$text3" sign_in_4=player)" session)" || fail "no bulk account"
home_of "$work/bulk/home" "$bulk_session"
printf 'not a ladder {' >"$(fight_data_folder "$work/bulk/home")/Config_$(text_of LadderConfigName).txt"
{
    head -n 6 "$work/play.touches"
    # On the area's left edge: the strict bounds leave it out.
    printf 'f160 began 0 %d %d\nf161 moved 0 %d %d\nf162 ended 0 %d %d\n' "$list_x" "$drag_top" "$list_x" \
        $((drag_top - 10)) "$list_x" $((drag_top - 10))
    printf 'f180 began 0 %s\nf182 ended 0 %s\n' "$ppRankingPanelABack" "$ppRankingPanelABack"
    printf 'f190 began 0 %s\nf192 ended 0 %s\n' "$ppRankingBButton" "$ppRankingBButton"
} >"$work/bulk.touches"
play "$work/bulk/home" 215 --touch-script "$work/bulk.touches" --screenshot-at "170:$work/bulk-standings.png" \
    --screenshot-at "212:$work/bulk-rivals.png"
stop_backend
cp "$work/player.log" "$work/bulk.log"

E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir" <<'PY' || fail "the bulk ranking and the broken ladder"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
work, source = sys.argv[1:3]
sys.path.insert(0, os.path.join(source, "content"))
import profile_panels as pp
from dialog_pixels import Shot, hex8
colour = {name: hex8(c) for name, _, _, c, _, _ in pp.PICTURES}
lx, ly, _ = pp.LIST_AT
sx, sy, _ = pp.LADDER_SCROLL_AT
log = open(os.path.join(work, "bulk.log")).read()
# The standings' first three of 10,000 rows where the rule puts them; no tier row from the broken document, and
# the marker at the scroll object's y; the drag step on the area's edge moved nothing and logged nothing.
shot = Shot(os.path.join(work, "bulk-standings.png"), 960, 640)
for i in range(3):
    shot.expect(f"bulk standings row {i}", lx - 180, int(125 + 40 - 80 * i) + 30, colour["pp_standing_box"])
shot.expect("the marker without a ladder", sx - 60 - 15, sy - 10, colour["pp_marker"])
assert shot.at(sx - 22 - 80, 8) != colour["pp_tier_look_a"], "a tier row from a document that is no JSON"
assert "DragScroller: " not in log, "the edge step moved the list"
# The rivals: the first's change outside 32 bits reads 0 (no challenge, the prefix), and without kinds no icon; the
# second (change -1, one kind) has the challenge and one icon.
shot = Shot(os.path.join(work, "bulk-rivals.png"), 960, 640)
rows = {r["id"]: r for r in json.load(open(os.path.join(source, "content/resources/Widgets/Ranking/RivalRow.json")))["objects"]}
def at(key):
    p = rows[key + "T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]
cx, cy = at("ppRivalChallengeButton")
ax, ay = at("ppRivalIconAnchor")
rivals = [95 + 58 - 116 * i for i in range(2)]
shot.expect("no challenge for a change outside 32 bits", lx + cx - 50, rivals[0] + cy - 15, colour["pp_rival_box"])
shot.expect("the challenge of a change of -1", lx + cx - 50, rivals[1] + cy - 15, colour["pp_challenge"])
for row, kinds in ((0, [None, None, None]), (1, [2, None, None])):
    for i, icon in enumerate(kinds):
        x, y = lx + ax + 20 + 45 * i - 12, rivals[row] + ay
        shot.expect(f"bulk rival {row}'s icon {i}", x, y, colour["pp_icon_%d" % icon] if icon else colour["pp_rival_box"])
assert "Exception" not in log and "AddressSanitizer" not in log, [l for l in log.splitlines() if "Exception" in l][:5]
print("checked the bulk ranking and the broken ladder")
PY
