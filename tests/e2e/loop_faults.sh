#!/usr/bin/env bash
# Faults in the loop, in tavix-player on the game's build/Data against tavix-backend: a home that made its automatic
# account in an online run (then given the tutorial as done) signs in again and plays menu -> loadout -> fight, and
#   stop: the stand-in is stopped by its process id while the fight runs;
#   500:  the stand-in answers the result record's request (stats/fetch, made by the menu after the results) with
#         status 500;
#   garbage: before the loadout the menu's rank button opens the lobby, whose profile load the stand-in answers with
#         a body that is no JSON: the lobby logs that the profile did not load and goes back to the menu, with no
#         connection popup (the request itself succeeded) and nothing raised; the loop goes on from that menu.
# Each way the fight ends (by its clock or the continue offer's decline), the score results show with no
# connection popup (their only request is a quiet one), the results' menu button reaches the menu, and the menu's result record request fails with its fixed line (with
# the 500, the stand-in's log holds that one request with its fault). Taps at the places the scene descriptions
# give; the popup's panel colour from the connection error scene's art.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'stop_backend; rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
date_text=2030-01-01T00:00:00Z
settings="$source_dir/content/settings/development.json"
seed="$source_dir/content/settings/backend_seed.json"
names="$source_dir/game/names/MenuNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names"; }
prefs_path() { echo "$(app_home "$1")/Library/Preferences/tavix-player.plist"; }

E2E_SOURCE="$source_dir" E2E_DIR="$(dirname "$0")" python3 - >"$work/places.json" <<'PY' || fail "no places"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from loop_places import art as read_art, objects as read_objects, world
source = os.environ["E2E_SOURCE"]
def objects(path):
    return read_objects(source, path)
art = read_art(source, "account")
px, py = world(objects("scenes/Menu.json"), "PlayButton")
fx, fy = world(objects("scenes/Loadout.json"), "FightButton")
mx, my = world(objects("scenes/FinishFight.json"), "MenuButton")
dx, dy = world(objects("resources/FightPanels/ContinueOffer.json"), "DeclineButton")
rx, ry = world(objects("scenes/Menu.json"), "RankButton")
camera = [o for o in objects("scenes/Menu.json").values() if o["class"] == "Camera"][0]["fields"]["m_BackGroundColor"]
print(json.dumps({"play": [int(px / 2), int((640 - py) / 2)], "rank": [int(rx / 2), int((640 - ry) / 2)],
                  "menu_clear": [round(camera[c] * 255) for c in "rgb"], "fight": [int(fx), int(320 - fy)],
                  "menu": [int(mx), int(320 - my)], "decline": [int(dx), int(320 - dy)],
                  "popup": art["retry_panel"]["background"]}))
PY
tap() { python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))[sys.argv[2]])' "$work/places.json" "$1"; }

# 1. The online run that makes the account (the development settings as they stand, whose publisher domain --backend
# points at the stand-in; the stand-in's remote flag on).
mkdir -p "$work/made/home" "$work/db"
start_backend "$work/db" --seed "$seed" --settings "$settings" --clock "$date_text"
output="$(cd "$bundle" && HOME="$work/made/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
    --virtual-time --frame-clock 0.05 --date "$date_text" --random-seed 292 --frames 300 --backend "$BACKEND_URL" \
    --settings "$settings" 2>&1)"
expect_status $? 0 "tavix-player (the account's run)"
stop_backend
grep -qxF "$(text_of AccountCreatedLog)" <<<"$output" || fail "no account was made"
cp "$work/db/backend.sqlite" "$work/made.sqlite"
# The tutorial done, in the progress document's own dialect (flags as True and False).
python3 - "$(prefs_path "$work/made/home")" <<'PY' || fail "no tutorial flag"
import plistlib, re, sys
prefs = plistlib.load(open(sys.argv[1], "rb"))
progress = prefs["prefs.Config"]
assert re.search(r'"tutorial_done":', progress), progress[:300]
prefs["prefs.Config"] = re.sub(r'"tutorial_done":[^,}]*', '"tutorial_done":True', progress)
plistlib.dump(prefs, open(sys.argv[1], "wb"))
PY

# The sign-in comes before the menu; the menu is up by frame 120. The fight's clock of 60 s runs on the real-time
# clock (1/30 s a frame on virtual time), so the fight started near frame 172 ends near 1972, by its clock or, when
# the boss has beaten the still fighter first, by the continue offer (it pauses the fight) and its decline at 2050;
# the results are up by 2140, the menu a few frames after their menu button. (A decline tap over the results meets
# none of their buttons.)
# With the lobby first (its tap at 120, the menu again by 240, its screenshot at 260) every later frame is 150 on.
play_at="$(tap play)" fight_at="$(tap fight)" decline_at="$(tap decline)" menu_at="$(tap menu)" rank_at="$(tap rank)"
loop_touches() {
    local s="$1"
    printf 'f%s began 0 %s\nf%s ended 0 %s\n' $((120 + s)) "$play_at" $((122 + s)) "$play_at" \
        $((170 + s)) "$fight_at" $((171 + s)) "$fight_at" $((2050 + s)) "$decline_at" $((2051 + s)) "$decline_at" \
        $((2150 + s)) "$menu_at" $((2151 + s)) "$menu_at"
}

# run NAME [FAULTS [LOBBY]]: the made home and database copied, the stand-in with the fault rule; without one the
# stand-in is stopped by its process id once the fight has started. LOBBY 1: the lobby's visit first.
run() {
    local name="$1" faults="${2:-}" lobby="${3:-0}" pid s=0 menus=2 record_failed=1
    mkdir -p "$work/$name/db"
    cp -r "$work/made/home" "$work/$name/home"
    cp "$work/made.sqlite" "$work/$name/db/backend.sqlite"
    if [ "$lobby" = 1 ]; then
        s=150 menus=3 record_failed=0
        printf 'f120 began 0 %s\nf122 ended 0 %s\n' "$rank_at" "$rank_at" >"$work/$name/touches"
    else
        : >"$work/$name/touches"
    fi
    loop_touches "$s" >>"$work/$name/touches"
    printf '%s\n' "${faults:-# none}" >"$work/$name/faults.txt"
    start_backend "$work/$name/db" --seed "$seed" --settings "$settings" --clock "$date_text" \
        --faults "$work/$name/faults.txt"
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock 0.05 --date "$date_text" --random-seed 292 --frames $((2350 + s)) \
        --backend "$BACKEND_URL" --settings "$settings" --touch-script "$work/$name/touches" \
        --screenshot-at "260:$work/$name/first_menu.png" --screenshot-at "$((2140 + s)):$work/$name/results.png" \
        --screenshot "$work/$name/menu.png" >"$work/$name/log" 2>&1) &
    pid=$!
    if [ -z "$faults" ]; then
        local tenths=0
        until grep -q "^GameFlowManager: the fight state is now " "$work/$name/log" 2>/dev/null; do
            [ "$tenths" -lt 1200 ] || fail "$name: the fight did not start"
            sleep 0.1
            tenths=$((tenths + 1))
        done
        stop_backend
    fi
    wait "$pid"
    expect_status $? 0 "tavix-player ($name)"
    stop_backend
    local log="$work/$name/log"
    grep -q "^GameFlowManager: the fight state is now " "$log" || fail "$name: no fight was played"
    grep -q "^TavixGame.ScoreResultsScreen:Start ()" "$log" || fail "$name: the score results did not start"
    [ "$(grep -cxF "$(text_of MenuStartedLog)" "$log")" = "$menus" ] || fail "$name: the menu was not reached again"
    [ "$(grep -cxF "$(text_of ResultRecordFailedLog)" "$log")" = "$record_failed" ] ||
        fail "$name: the record request did not fail $record_failed times"
    grep -q "ConnectionRetryScreen" <(sed -n '/^GameFlowManager: the fight state is now /,/^MenuScreen: the menu is ready\.$/p' "$log") &&
        fail "$name: a connection popup came up over the results"
    E2E_DIR="$(dirname "$0")" python3 - "$work/places.json" "$work/$name/results.png" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
popup = hex8(json.load(open(sys.argv[1]))["popup"])
shot = Shot(sys.argv[2], 960, 640)
seen = sum(1 for y in range(0, 640, 2) for x in range(0, 960, 2) if shot.at(x, y) == popup)
assert seen == 0, f"the popup's panel colour {popup} in {seen} places of the results"
PY
        fail "$name: the results' screenshot shows the popup"
}

run stop
grep -q '"path":"/api/stats/fetch"' "$work/stop/db/backend.log" && fail "stop: the stand-in answered the record"
run 500 "/api/stats/fetch all status 500"
python3 - "$work/500/db/backend.log" <<'PY' || fail "500: the stand-in's record requests"
import json, sys
entries = [json.loads(line) for line in open(sys.argv[1])]
record = [(e["fault"], e["status"]) for e in entries if e["path"] == "/api/stats/fetch"]
assert record == [("all status 500", 500)], record
PY
run garbage "/api/profile/load first 1 garbage" 1
log="$work/garbage/log"
[ "$(grep -cxF "$(text_of LobbyProfileFailedLog)" "$log")" = 1 ] || fail "garbage: the failed load is not logged once"
grep -n -E "Exception|SendMessage: object" "$log" && fail "garbage: the run logged an exception or a lost message"
grep -q "ConnectionRetryScreen" "$log" && fail "garbage: a connection popup came up"
# The lobby's failure, then the menu, then the loadout: the loop goes on from the menu the lobby went back to.
python3 - "$log" "$(text_of LobbyProfileFailedLog)" "$(text_of MenuStartedLog)" <<'PY' || fail "garbage: the road"
import sys
lines = open(sys.argv[1]).read().splitlines()
failed = lines.index(sys.argv[2])
menus = [i for i, line in enumerate(lines) if line == sys.argv[3]]
loadout = [i for i, line in enumerate(lines) if line.startswith("TavixGame.LoadoutScreen:Start ()")]
assert len(menus) == 3 and menus[0] < failed < menus[1], (failed, menus)
assert loadout and menus[1] < loadout[0] < menus[2], (loadout, menus)
PY
python3 - "$work/garbage/db/backend.log" <<'PY' || fail "garbage: the stand-in's profile loads"
import json, sys
entries = [json.loads(line) for line in open(sys.argv[1])]
loads = [(e["fault"], e["status"]) for e in entries if e["path"] == "/api/profile/load"]
assert loads == [("first 1 garbage", 200)], loads
PY
# The menu the lobby went back to: its camera's clear colour, none of the popup's panel colour.
E2E_DIR="$(dirname "$0")" python3 - "$work/places.json" "$work/garbage/first_menu.png" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
places = json.load(open(sys.argv[1]))
shot = Shot(sys.argv[2], 960, 640)
pixels = [shot.at(x, y) for y in range(0, 640, 2) for x in range(0, 960, 2)]
own = sum(1 for p in pixels if list(p) == places["menu_clear"])
assert own >= len(pixels) // 10, f"the menu's clear colour {places['menu_clear']} in {own} of {len(pixels)}"
popup = hex8(places["popup"])
seen = sum(1 for p in pixels if p == popup)
assert seen == 0, f"the popup's panel colour {popup} in {seen} places of the menu"
PY
    fail "garbage: the menu after the lobby is not the menu alone"
echo "PASS"
