#!/usr/bin/env bash
# The lobby in tavix-player on the game's build/Data against tavix-backend: a stored account signed in at the
# stand-in whose profile holds three roster entries with named values and timed items reaches the menu, whose rank
# button loads the lobby. The lobby fetches the profile (the request log) and builds its panels; the first screenshot
# shows the three entries (entry 0 in its selected look) with their slot icons, the stat rows of entry 0, the
# experience bar's right end and tab A's on look where the scene, the prefabs and the screen's rules put them
# (tests/e2e/lobby_model.py). Taps: tab B (the looks switch), roster entry 2 (the selected look moves, the stat rows
# show entry 2's prices), a raise on the first stat row (the points texts and bars follow the budget), back (the
# save with the changed profile in the request log, event 8 in the analytics uploads with the records computed from
# the profile and the items document, then the menu). Then bad input (below).
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
tool="$5"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC

date_text=2030-01-01T00:00:00Z
frame_seconds=0.05
settings="$source_dir/content/settings/development.json"
export LOBBY_SOURCE="$source_dir" E2E_DIR="$(dirname "$0")"
model() { python3 "$E2E_DIR/lobby_model.py" "$@"; }

# The account made at the stand-in, its profile then written in the stand-in's store (LOBBY_PROFILE).
# prepare FOLDER: the stand-in's database with the account and the run's profile.
prepare() {
    prepared="$1"
    mkdir -p "$1"
    start_backend "$1" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
        --clock "$date_text"
    session="$(backend_sign_in "$settings" LobbyHero)" || fail "no account"
    stop_backend
    model store_profile "$1/backend.sqlite" || fail "no profile in the stand-in's store"
}

# home_of HOME: the store's document with the account and the tutorial done; the publisher's settings.
home_of() {
    python3 - "$source_dir/content/config/default_prefs.json" "$session" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "tutorial_done": "True", "gems": 56, "coins": 500, "rank": 2})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    write_preference_file "$1" "$(cat "$work/prefs.json")"
    backend_home_settings "$1" "$settings"
}

# touches FILE FRAME:PLACE...: a tap (began, ended two frames later) at each place's touch point.
touches() {
    local file="$1" tap frame at
    shift
    : >"$file"
    for tap in "$@"; do
        frame="${tap%%:*}"
        at="$(model point "${tap#*:}")" || fail "no point ${tap#*:}"
        printf 'f%s began 0 %s\nf%s ended 0 %s\n' "$frame" "$at" "$((frame + 2))" "$at" >>"$file"
    done
}

# play NAME FRAMES TOUCHES SHOT...: a run from a fresh home against a stand-in started from the prepared store, its
# files under NAME; each SHOT is FRAME:FILE.
play() {
    local name="$1" frames="$2" touch_file="$3" args=() shot
    shift 3
    mkdir -p "$work/$name"
    cp "$prepared/backend.sqlite" "$work/$name/backend.sqlite"
    start_backend "$work/$name" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
        --clock "$date_text" ${LOBBY_FAULTS:+--faults "$LOBBY_FAULTS"}
    home_of "$work/$name/home"
    for shot in "$@"; do
        args+=(--screenshot-at "${shot%%:*}:$work/$name/${shot#*:}.png")
    done
    # The app goes to the background after the run's last tap, so the SDK uploads its analytics events.
    # (late on the host clock, which web calls hold).
    printf '# when event\n%s background\n%s.3 foreground\n' "$background" "$background" >"$work/$name/events.txt"
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames "$frames" --backend "$BACKEND_URL" \
        --touch-script "$touch_file" --app-events "$work/$name/events.txt" "${args[@]}" >"$work/$name/log" 2>&1)
    expect_status $? 0 "tavix-player ($name)"
    stop_backend
    cp "$BACKEND_LOG" "$work/$name/requests.log"
    "$TAVIX_BACKEND" dump "$work/$name/backend.sqlite" analytics_events >"$work/$name/events.json" ||
        fail "tavix-backend dump analytics_events ended with status $?"
    "$TAVIX_BACKEND" dump "$work/$name/backend.sqlite" profiles >"$work/$name/profiles.json" ||
        fail "tavix-backend dump profiles ended with status $?"
}

export LOBBY_PROFILE=three
prepare "$work/prepare"
touches "$work/play.touches" 100:rank_button 160:tab_b 180:entry_2 200:raise 220:back
background=9
play run 320 "$work/play.touches" 150:lobby 175:tab_b 195:entry_2 215:raised 255:menu
[ -z "${LOBBY_KEEP:-}" ] || cp -R "$work/." "$LOBBY_KEEP/"
! grep -n -E "Exception|SendMessage: object" "$work/run/log" || fail "the run logged an exception or a lost message"
LOBBY_SESSION="$session" model check "$work/run" || { tail -n 40 "$work/run/log"; fail "the lobby's run is not the computed one"; }
echo "the lobby's run matches"

# Bad input: a profile of fifty entries, its player level past the level table and the tiers, negative experience, a
# value name of 64 KB and names outside the sprite table. The lobby comes up with the entries down the column, the
# back button saves the fifty entries as they were and reports them; nothing raises.
export LOBBY_PROFILE=fifty
prepare "$work/prepare-fifty"
touches "$work/bad.touches" 100:rank_button 220:back
play bad 320 "$work/bad.touches" 150:lobby
! grep -n -E "Exception|SendMessage: object" "$work/bad/log" || fail "the bad input's run logged an exception"
model check_bad "$work/bad" || { tail -n 40 "$work/bad/log"; fail "the bad input's run is not the computed one"; }
echo "the bad input's run matches"

# A profile load the stand-in answers with garbage: the failure logged, the menu loaded again, nothing raised.
export LOBBY_PROFILE=three LOBBY_FAULTS="$work/garbage.faults"
prepare "$work/prepare-garbage"
echo "/api/profile/load first 1 garbage" >"$LOBBY_FAULTS"
touches "$work/garbage.touches" 100:rank_button
play garbage 200 "$work/garbage.touches" 190:menu
! grep -n -E "Exception|SendMessage: object" "$work/garbage/log" || fail "the garbage run logged an exception"
python3 - "$source_dir/game/names/MenuNames.h" "$work/garbage/log" <<'PY' || fail "the failed load's road"
import re, sys
failed = re.search(r'TEXT\(LobbyProfileFailedLog, "([^"]*)"', open(sys.argv[1]).read()).group(1)
log = open(sys.argv[2]).read()
assert failed in log, "the failed profile load is not logged"
# The menu's screen starts again after it (its start-up lines name it).
assert "TavixGame.MenuScreen" in log[log.index(failed):], "no menu after the failed load"
PY
echo "the garbage profile's run matches"

# A save the stand-in refuses (status 500 on every save) after a raise on entry 0: the failure logged, the lobby kept
# (the two-button dialog over it, no menu), the stand-in's profile as it was stored, and event 8 uploaded from the
# profile held, the raised one.
export LOBBY_PROFILE=three LOBBY_FAULTS="$work/refused.faults"
prepare "$work/prepare-refused"
echo "/api/profile/save all status 500" >"$LOBBY_FAULTS"
touches "$work/refused.touches" 100:rank_button 150:raise 170:back
play refused 320 "$work/refused.touches" 200:dialog
! grep -n -E "Exception|SendMessage: object" "$work/refused/log" || fail "the refused save's run logged an exception"
LOBBY_SESSION="$session" model check_refused "$work/refused" || { tail -n 40 "$work/refused/log"; fail "the refused save's run"; }
echo "the refused save's run matches"

# The shop, the selection panel and the fight: the shop's first two items end 90 s and 3607 s after the clock. The
# second selected shows the cannot-buy look until its time left reaches the threshold, then the buy look; bought, its
# period runs a day on. A tap on entry 0's second slot icon opens the panel over the cards of that slot; taking the
# first row's middle card puts slot value 1 of kind 1 into the slot and closes it; the fight button saves the
# profile, fetches a match and starts the fight.
export LOBBY_PROFILE=shop LOBBY_FAULTS=
prepare "$work/prepare-shop"
touches "$work/shop.touches" 100:rank_button 160:shop_2 250:buy 300:slot_icon 330:choose 360:fight
background=20
# Every frame from 190 to 249 besides (tick_F): the timers' texts between their once-a-second ticks.
play shop 450 "$work/shop.touches" 150:shop_first 185:shop_second 245:shop_ending 290:shop_bought 315:panel \
    345:taken $(for f in $(seq 190 249); do printf '%d:tick_%d ' "$f" "$f"; done)
# The shop buttons' font as the build baked it (its glyph table and sheet), from the game's resources file.
"$tool" dump "$bundle/Data/resources.assets" >"$work/shop/resources.json" ||
    fail "tavix-data could not dump the resources"
[ -z "${LOBBY_KEEP:-}" ] || cp -R "$work/shop" "$LOBBY_KEEP/"
! grep -n -E "Exception|SendMessage: object" "$work/shop/log" || fail "the shop's run logged an exception"
LOBBY_DATA="$bundle/Data" model check_shop "$work/shop" || { tail -n 40 "$work/shop/log"; fail "the shop's run is not the computed one"; }
echo "the shop's run matches"

# The cards' other looks (tests/e2e/lobby_model.py, profiles "looks" and "locked"): the panel opened on entry 0's
# second slot shows the first row's middle card used up and the second's too dear, and at tier 2 both locked.
for profile in looks locked; do
    export LOBBY_PROFILE=$profile LOBBY_FAULTS=
    prepare "$work/prepare-$profile"
    touches "$work/$profile.touches" 100:rank_button 160:slot_icon
    background=9
    play "$profile" 200 "$work/$profile.touches" 190:panel
    [ -z "${LOBBY_KEEP:-}" ] || cp -R "$work/$profile" "$LOBBY_KEEP/"
    ! grep -n -E "Exception|SendMessage: object" "$work/$profile/log" || fail "the $profile run logged an exception"
    LOBBY_DATA="$bundle/Data" model check_looks "$work/$profile" "$work/shop/resources.json" || fail "the panel's cards of the $profile run are not the computed ones"
    echo "the $profile run's cards match"
done
