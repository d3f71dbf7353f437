#!/usr/bin/env bash
# The upgrade screen in tavix-player on the game's build/Data against tavix-backend: a stored account signed in at
# the stand-in, rank 3 with 120 points, premium 56, the gear items at levels 1, 0 and 5 and the upgrade items at
# levels of the run's choosing reaches the menu, whose upgrade link loads the screen. A tap on the capacity card's
# buy button buys its next level in the soft currency (stored at once, the card left as it was). The first
# screenshot shows the experience bar's right end at the width the rank table gives and each upgrade card's 20 pips
# (filled below the level, open below the rank's cap, none beyond) where the cards' anchors and the pip rule put
# them. Tab B shows the gear cards on their anchors, gear A's detail pips and the marker at -81; a tap on gear B
# moves the marker to 0 and shows B's title and pips; a tap on buy sends the balance less the level's price to the
# stand-in, stores B's next level, draws it in the detail pips and plays the purchase sound (heard in the capture);
# gear C, at the top level, shows no buy button; the back button loads the menu again. A second run from the same home gives the same screenshots and
# capture. Then bad input (below).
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
export UPGRADE_SOURCE="$source_dir" E2E_DIR="$(dirname "$0")"
# The run's stored values: rank, points, premium, the gear items' levels (A, B, C) and the upgrade items' (capacity,
# upgrade A, upgrade B).
export UPGRADE_HOME='{"rank": 3, "menu_xp": 120, "gems": 56, "coins": 500, "gear_first": 1, "gear_second": 0,
  "gear_third": 5, "capacity": 2, "upgrade_damage": 5, "upgrade_armour": 1}'

# The account made at the stand-in, whose balance is set to the home's premium so that the sign-in's merge keeps it.
mkdir -p "$work/prepare"
start_backend "$work/prepare" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
session="$(backend_sign_in "$settings" UpgradeHero)" || fail "no account"
stop_backend
python3 - "$work/prepare/backend.sqlite" <<'PY' || fail "no balance"
import json, os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
gems = json.loads(os.environ["UPGRADE_HOME"])["gems"]
assert db.execute("UPDATE accounts SET balance = ? WHERE roster = 0", (gems,)).rowcount == 1
db.commit()
PY

# home_of HOME: the store's document with the account, the run's values and the tutorial done; the publisher's
# settings for the stand-in.
home_of() {
    python3 - "$source_dir/content/config/default_prefs.json" "$session" >"$work/prefs.json" <<'PY'
import json, os, sys
prefs = json.load(open(sys.argv[1]))
prefs.update(json.loads(os.environ["UPGRADE_HOME"]))
prefs.update({"account_id": sys.argv[2], "tutorial_done": "True"})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    write_preference_file "$1" "$(cat "$work/prefs.json")"
    backend_home_settings "$1" "$settings"
}

# The taps, at the touch points of the places the descriptions give (tests/e2e/upgrade_model.py).
model() { python3 "$E2E_DIR/upgrade_model.py" "$@"; }
upgrade_link="$(model point menu_link)"
tab_b="$(model point tab_b)"
gear_b="$(model point gear_b)"
gear_c="$(model point gear_c)"
buy="$(model point buy)"
card_buy="$(model point card_buy)"
back="$(model point back)"
taps=("100:$upgrade_link" "115:$card_buy" "140:$tab_b" "160:$gear_b" "180:$buy" "210:$gear_c" "230:$back")
: >"$work/play.touches"
for tap in "${taps[@]}"; do
    frame="${tap%%:*}"
    at="${tap#*:}"
    printf 'f%s began 0 %s\nf%s ended 0 %s\n' "$frame" "$at" "$((frame + 2))" "$at" >>"$work/play.touches"
done
shots=(135:cards 155:gear_a 175:gear_b 205:bought 225:gear_c 250:menu)

# The reference road: the buy tap beside the button, on the panel's empty left side, so nothing is bought.
read -r buy_x buy_y <<<"$buy"
sed "s/^f\(18[02]\) \(began\|ended\) 0 $buy_x $buy_y\$/f\1 \2 0 $((buy_x - 300)) $buy_y/" "$work/play.touches" \
    >"$work/nobuy.touches"
! cmp -s "$work/play.touches" "$work/nobuy.touches" || fail "the reference road still taps the buy button"

# play NAME [TOUCHES]: a run from a fresh home against a stand-in started from the prepared account, its files under NAME.
play() {
    local name="$1" touches="${2:-$work/play.touches}" args=()
    mkdir -p "$work/$name"
    cp "$work/prepare/backend.sqlite" "$work/$name/backend.sqlite"
    start_backend "$work/$name" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
        --clock "$date_text"
    home_of "$work/$name/home"
    if [ -n "${UPGRADE_ITEMS:-}" ]; then
        write_downloaded_document "$(fight_data_folder "$work/$name/home")/" items "$UPGRADE_ITEMS"
        write_downloaded_document "$(fight_data_folder "$work/$name/home")/" ranks "$UPGRADE_RANKS"
    fi
    for shot in "${shots[@]}"; do
        args+=(--screenshot-at "${shot%%:*}:$work/$name/${shot#*:}.png")
    done
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames 260 --backend "$BACKEND_URL" \
        --touch-script "$touches" --audio-capture "$work/$name/run.wav" "${args[@]}" >"$work/$name/log" 2>&1)
    expect_status $? 0 "tavix-player ($name)"
    stop_backend
    cp "$BACKEND_LOG" "$work/$name/requests.log"
    if [ -z "${play_allowing_errors:-}" ]; then
        ! grep -n -E "Exception|SendMessage: object" "$work/$name/log" || fail "the $name run logged an exception or a lost message"
    fi
    cp "$(app_home "$work/$name/home")/Library/Preferences/tavix-player.plist" "$work/$name/prefs.plist"
}
play run
play again
for shot in "${shots[@]}"; do
    cmp -s "$work/run/${shot#*:}.png" "$work/again/${shot#*:}.png" || fail "the second run's ${shot#*:} screenshot differs"
done
cmp -s "$work/run/run.wav" "$work/again/run.wav" || fail "the second run's capture differs"

play nobuy "$work/nobuy.touches"

model check "$work/run" "$work/nobuy" "$frame_seconds" || { tail -n 60 "$work/run/log"; fail "the upgrade screen's run is not the computed one"; }
echo "the upgrade screen's run matches"

# Bad input, downloaded over the game's documents: an items document whose capacity has no level table (its price
# read from a placeholder, 0, and no level its rank allows), a rank table shorter than the stored rank (the needed
# points read as 0), stored levels of 25 and -1 on the upgrade cards and on gear A and C. The screen comes up, the
# cards' pips follow the rule, the detail panel shows the top and the bottom, and tab B and a tap on gear C run clean.
export UPGRADE_HOME='{"rank": 3, "menu_xp": 120, "gems": 56, "coins": 500, "gear_first": -1, "gear_second": 0,
  "gear_third": 25, "capacity": 2, "upgrade_damage": 25, "upgrade_armour": -1}'
python3 - "$source_dir/content/config/items.json" "$source_dir/content/config/ranks.json" "$work" <<'PY' ||
import json, sys
items = json.load(open(sys.argv[1]))
del items["capacity"]["levels"]
json.dump(items, open(sys.argv[3] + "/bad_items.json", "w"))
json.dump(json.load(open(sys.argv[2]))[:3], open(sys.argv[3] + "/bad_ranks.json", "w"))
PY
    fail "no bad documents"
export UPGRADE_ITEMS="$work/bad_items.json" UPGRADE_RANKS="$work/bad_ranks.json"
: >"$work/bad.touches"
for tap in "100:$upgrade_link" "140:$tab_b" "160:$gear_c"; do
    printf 'f%s began 0 %s\nf%s ended 0 %s\n' "${tap%%:*}" "${tap#*:}" "$((${tap%%:*} + 2))" "${tap#*:}" >>"$work/bad.touches"
done
shots=(135:cards 155:gear_a 175:gear_c)
play bad "$work/bad.touches"
model check_bad "$work/bad" || { tail -n 60 "$work/bad/log"; fail "the bad input's run is not the computed one"; }
echo "the bad input's run matches"

# A gear card prefab short of a child: the game's Data built again with the card's check mark renamed in the staged
# resources. The card's setup raises the null reference at the step that hides that child, logged with the gear
# card's setup under the screen's start; the start stops there, after the upgrade cards, whose pips are drawn, and
# the player runs on to its end.
source "$(dirname "$0")/content_pipeline.sh"
rename_check_mark() {
    python3 - "$1/resources.assets.json" "$(model name CheckMarkName)" <<'PY'
import json, sys
path, name = sys.argv[1:3]
document = json.load(open(path))
found = [o for o in document["objects"] if o.get("id") == "gcCheck"]
assert len(found) == 1 and found[0]["fields"]["m_Name"] == name, "no gear card check mark in the stage"
found[0]["fields"]["m_Name"] = name + "Gone"
json.dump(document, open(path, "w"))
PY
}
mkdir -p "$work/short"
cp -R "$data" "$work/short/Data"
content_build "$(dirname "$data")" "$source_dir" "$source_dir/content" "$work/short" rename_check_mark \
    >"$work/short/build.log" 2>&1 || { tail -n 20 "$work/short/build.log"; fail "the short gear card's build failed"; }
rm -rf "$bundle"
bundle="$(make_bundle "$player" "$work/short/Data")"
unset UPGRADE_ITEMS UPGRADE_RANKS
export UPGRADE_HOME='{"rank": 3, "menu_xp": 120, "gems": 56, "coins": 500, "gear_first": 1, "gear_second": 0,
  "gear_third": 5, "capacity": 2, "upgrade_damage": 5, "upgrade_armour": 1}'
shots=(135:cards)
play_allowing_errors=1 play short "$work/bad.touches"
python3 - "$work/short/log" <<'PY' || { tail -n 40 "$work/short/log"; fail "the short gear card's error"; }
import re, sys
log = open(sys.argv[1]).read()
raised = re.findall(r"NullReferenceException[^\n]*\n((?:  at [^\n]*\n)+)", log)
assert len(raised) == 1, f"{len(raised)} null references logged"
frames = raised[0]
assert "TavixGame.GearCard.Setup" in frames and "TavixGame.UpgradeScreen.AddGearCard" in frames and \
    "TavixGame.UpgradeScreen.Start" in frames, frames
PY
model check_cards "$work/short" || fail "the upgrade cards before the short gear card"
echo "the short gear card's run matches"
