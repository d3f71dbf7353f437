#!/usr/bin/env bash
# Faults in the loop, in tavix-player on the game's build/Data against tavix-backend: a home that made its automatic
# account in an online run (then given the tutorial as done) signs in again and plays menu -> loadout -> fight, and
#   stop: the stand-in is stopped by its process id while the fight runs;
#   500:  the stand-in answers the result record's request (stats/fetch, made by the menu after the results) with
#         status 500.
# Either way the fight ends (by its clock or the continue offer's decline), the score results show with no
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
# settings_here FILE: the development settings with the publisher's domain the stand-in's at $BACKEND_URL (as the
# harness's backend_home_settings puts it), so the SDK's calls are answered on the virtual clock too; the
# development domain names no host, and the SDK's retries of it run on its own timers.
settings_here() {
    python3 - "$settings" "$1" "${BACKEND_URL#http://}" <<'PY' || fail "no settings"
import json, sys
settings = json.load(open(sys.argv[1]))
settings["services.publisher.text_a"] = sys.argv[3]
json.dump(settings, open(sys.argv[2], "w"))
PY
}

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
print(json.dumps({"play": [int(px / 2), int((640 - py) / 2)], "fight": [int(fx), int(320 - fy)],
                  "menu": [int(mx), int(320 - my)], "decline": [int(dx), int(320 - dy)],
                  "popup": art["retry_panel"]["background"]}))
PY
tap() { python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))[sys.argv[2]])' "$work/places.json" "$1"; }

# 1. The online run that makes the account (the development settings, the stand-in's remote flag on).
mkdir -p "$work/made/home" "$work/db"
start_backend "$work/db" --seed "$seed" --settings "$settings" --clock "$date_text"
settings_here "$work/made.settings.json"
output="$(cd "$bundle" && HOME="$work/made/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
    --virtual-time --frame-clock 0.05 --date "$date_text" --random-seed 292 --frames 300 --backend "$BACKEND_URL" \
    --settings "$work/made.settings.json" 2>&1)"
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
play_at="$(tap play)" fight_at="$(tap fight)" decline_at="$(tap decline)" menu_at="$(tap menu)"
touches="f120 began 0 $play_at\nf122 ended 0 $play_at\nf170 began 0 $fight_at\nf171 ended 0 $fight_at\n"
touches+="f2050 began 0 $decline_at\nf2051 ended 0 $decline_at\nf2150 began 0 $menu_at\nf2151 ended 0 $menu_at\n"

# run NAME [FAULTS]: the made home and database copied, the stand-in with the fault rule; without one the stand-in
# is stopped by its process id once the fight has started.
run() {
    local name="$1" faults="${2:-}" pid
    mkdir -p "$work/$name/db"
    cp -r "$work/made/home" "$work/$name/home"
    cp "$work/made.sqlite" "$work/$name/db/backend.sqlite"
    printf '%b' "$touches" >"$work/$name/touches"
    printf '%s\n' "${faults:-# none}" >"$work/$name/faults.txt"
    start_backend "$work/$name/db" --seed "$seed" --settings "$settings" --clock "$date_text" \
        --faults "$work/$name/faults.txt"
    settings_here "$work/$name/settings.json"
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock 0.05 --date "$date_text" --random-seed 292 --frames 2350 --backend "$BACKEND_URL" \
        --settings "$work/$name/settings.json" --touch-script "$work/$name/touches" --screenshot-at "2140:$work/$name/results.png" \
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
    [ "$(grep -cxF "$(text_of MenuStartedLog)" "$log")" = 2 ] || fail "$name: the menu was not reached again"
    [ "$(grep -cxF "$(text_of ResultRecordFailedLog)" "$log")" = 1 ] || fail "$name: the record request did not fail once"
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
echo "PASS"
