#!/usr/bin/env bash
# The game's start-up roads in tavix-player on the game's build/Data against tavix-backend, each ending in the menu
# scene: a fresh home with the remote flag on whose first two random names are taken (the names are the runtime
# generator's draws from the local clock's ticks, computed here; the created account's session event uploaded to the
# stand-in); the flag off and two names typed on the name
# entry screen, the first taken; a stored account that signs in and merges the premium balance; the same home with
# nothing listening (the menu without a request); a creation answered with status 500, whose overlay's retry sends
# the next name; the GUI variant of the name entry built in its place. The roads one to five run twice and give the
# same log lines, request log and progress document. Then bad input: a cut and a closed answer to the sign-in take the failure path.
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
seed="$source_dir/content/settings/backend_seed.json"
names="$source_dir/game/names/MenuNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names"; }

# The seed with the publisher's automatic-account flag set as asked.
seed_with_flag() {
    python3 - "$seed" "$1" "$2" <<'PY'
import json, sys
seed = json.load(open(sys.argv[1]))
for resource in seed["publisher"]["resources"]:
    if resource["id"] == "auto_account":
        resource["attributes"][0]["value"] = sys.argv[3] == "on"
json.dump(seed, open(sys.argv[2], "w"))
PY
}

# play ROAD HOME FRAMES [ARGS...]: one run on virtual time with the fixed date and frame clock; the log kept as
# ROAD.log without the lines that name a process's own addresses or times.
play() {
    local road="$1" home="$2" frames="$3"
    shift 3
    mkdir -p "$home"
    output="$(cd "$bundle" && HOME="$home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames "$frames" "$@" 2>&1)"
    status=$?
    echo "$output" >"$work/$road.full.log"
    expect_status "$status" 0 "tavix-player on the road $road"
    grep -E "^(AccountStartup|ConnectionRetryScreen|PelladromeBootstrap: the SDK is ready)" <<<"$output" >"$work/$road.log"
}

# The game's progress document of a home as the store keeps it (its own JSON dialect: texts without quotes,
# booleans as True and False), printed as it is.
prefs_of() {
    python3 - "$(app_home "$1")/Library/Preferences/tavix-player.plist" <<'PY'
import plistlib, sys
print(plistlib.load(open(sys.argv[1], "rb"))["prefs.Config"])
PY
}

# pref_value FILE KEY: a member's value in a progress document printed by prefs_of, its text as written.
pref_value() {
    python3 - "$1" "$2" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
found = re.search(r'"' + re.escape(sys.argv[2]) + r'":("[^"]*"|[^,}]*)', text)
print(found.group(1).strip('"') if found else "<none>")
PY
}

# settings_in HOME URL: the development document's settings in the home's preferences, as the device keeps the
# game's settings: the sign-in texts the stand-in checks and the publisher's ids, the SDK's domain the stand-in's.
settings_in() {
    local prefs
    prefs="$(app_home "$1")/Library/Preferences/tavix-player.plist"
    mkdir -p "$(dirname "$prefs")"
    python3 - "$settings" "$prefs" "${2#http://}" <<'PY' || fail "no settings"
import json, os, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = plistlib.load(open(sys.argv[2], "rb")) if os.path.exists(sys.argv[2]) else {}
prefs.update({k: v for k, v in settings.items() if k.startswith(("services.publisher.", "backend."))})
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
}

# The requests of a stand-in's log as "PATH field,field,... fault", the probe's included.
requests_of() {
    python3 - "$1" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    print(entry["method"], entry["path"], ",".join(entry["fields"]), entry["fault"] or "-", entry["status"])
PY
}

# The name field of each creation in a stand-in's log, in order. The stand-in never logs a sign-in field's text, only
# its length, as "<secret, N bytes>".
sign_in_names_of() {
    python3 - "$1" "$(sed -n 's/.*TEXT(kPathSignIn, "\([^"]*\)".*/\1/p' "$source_dir/game/names/ServiceNames.h")" \
        "$(sed -n 's/.*TEXT(kFieldSignIn2, "\([^"]*\)".*/\1/p' "$source_dir/game/names/ServiceNames.h")" <<'PY'
import json, sys
log, path, field = sys.argv[1:4]
for line in open(log):
    entry = json.loads(line)
    if entry["path"] == "/api/" + path:
        print(entry["values"].get(field, "<none>"))
PY
}
secret_of() { printf '<secret, %d bytes>\n' "$(printf '%s' "$1" | wc -c)"; }

# The random names the account screen draws: the runtime's subtractive generator seeded with the low 32 bits of
# the local clock's ticks (100 ns since 0001-01-01) when the account scene's controller is made, before the first
# frame has moved the virtual clock: the ticks of the date (the runs' time zone is UTC).
draws() {
    python3 - "$1" "$(text_of AccountCodePrefix)" "$(text_of AccountCodeAlphabet)" "$date_text" <<'PY'
import datetime, sys
count, prefix, alphabet, date = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
MAX = 2**31 - 1
def wrap(v):
    v &= 0xFFFFFFFF
    return v - 2**32 if v >= 2**31 else v
start = datetime.datetime.strptime(date, "%Y-%m-%dT%H:%M:%SZ")
epoch = (start - datetime.datetime(1, 1, 1)).days * 86400 + start.hour * 3600 + start.minute * 60 + start.second
ticks = epoch * 10**7
seed = wrap(ticks)
seeds = [0] * 56
mj = 161803398 - (MAX if seed == -2**31 else abs(seed))
seeds[55] = mj
mk = 1
for i in range(1, 55):
    ii = (21 * i) % 55
    seeds[ii] = mk
    mk = wrap(mj - mk)
    if mk < 0:
        mk += MAX
    mj = seeds[ii]
for _ in range(4):
    for i in range(1, 56):
        seeds[i] = wrap(seeds[i] - seeds[1 + (i + 30) % 55])
        if seeds[i] < 0:
            seeds[i] += MAX
state = [0, 31]
def sample():
    state[0] = 1 if state[0] + 1 >= 56 else state[0] + 1
    state[1] = 1 if state[1] + 1 >= 56 else state[1] + 1
    r = wrap(seeds[state[0]] - seeds[state[1]])
    if r < 0:
        r += MAX
    seeds[state[0]] = r
    if r == MAX:
        r -= 1
    return r * (1.0 / MAX)
for _ in range(count):
    name = prefix
    while len(name) < 9:
        name += alphabet[int(sample() * len(alphabet))]
    print(name)
PY
}

# A road twice on fresh homes and fresh stand-ins: the log lines, the request log and the preference file repeat.
# Each run leaves $work/ROAD-N.{log,requests,prefs}.
road_twice() {
    local road="$1" faults="$2" flag="$3" frames="$4"
    shift 4
    local n
    for n in 1 2; do
        rm -rf "$work/$road-$n"
        mkdir -p "$work/$road-$n"
        seed_with_flag "$work/$road-$n/seed.json" "$flag"
        printf '%s\n' "$faults" >"$work/$road-$n/faults.txt"
        start_backend "$work/$road-$n" --seed "$work/$road-$n/seed.json" --settings "$settings" \
            --clock "$date_text" --faults "$work/$road-$n/faults.txt"
        settings_in "$work/$road-$n/home" "$BACKEND_URL"
        play "$road-$n" "$work/$road-$n/home" "$frames" --backend "$BACKEND_URL" "$@"
        stop_backend
        requests_of "$BACKEND_LOG" >"$work/$road-$n.requests"
        prefs_of "$work/$road-$n/home" >"$work/$road-$n.prefs"
    done
    for kind in log requests prefs; do
        cmp -s "$work/$road-1.$kind" "$work/$road-2.$kind" || fail "the road $road's two runs differ in their $kind"
    done
}

# The menu scene's camera colour fills a screenshot's corner: the shell's description holds it.
expect_menu_shot() {
    E2E_DIR="$(dirname "$0")" python3 - "$1" "$source_dir/content/scenes/Menu.json" <<'PY' || fail "$1 does not show the menu scene"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
shot_path, scene_path = sys.argv[1:3]
scene = {o["id"]: o for o in json.load(open(scene_path))["objects"]}
camera, position = scene["cameraC"]["fields"], scene["cameraT"]["fields"]["m_LocalPosition"]
shot = Screenshot(shot_path, camera, position)
check = Expectations()
check.expect("the menu camera's colour at the top left", shot.at_pixel(2, 2), to8(rgb(camera["m_BackGroundColor"])), 2)
sys.exit(check.report())
PY
}

# 1. A fresh home, the remote flag on, the first two names taken: three sign-ins with the drawn names, the third
#    account kept, the menu.
#    A move to the background at the run's end makes the SDK upload its analytics events to the stand-in; no frame
#    runs in the background, so the run ends by the host clock there.
taken="$(text_of NameTakenError)"
printf '%s\n' "f80 background" >"$work/taken-events.txt"
road_twice taken "/api/account/sign_in first 2 error $taken" on 90 --app-events "$work/taken-events.txt" \
    --quit-at 30 --screenshot "$work/taken.png"
mapfile -t drawn < <(draws 3)
expected_log="$work/taken.expected"
{
    echo "PelladromeBootstrap: the SDK is ready."
    echo "$(text_of AutoAccountFlagLogPrefix)True"
    for i in 0 1 2; do
        echo "$(text_of AttemptsLogPrefix)$((5 - i))"
        echo "$(text_of RandomNameLogPrefix)${drawn[$i]}"
        if [ "$i" -lt 2 ]; then echo "$(text_of NameTakenLog)"; fi
    done
    echo "$(text_of AccountCreatedLog)"
} >"$expected_log"
diff "$expected_log" "$work/taken-1.log" || fail "the taken-names road's log is not the drawn names' in order"
sign_ins="$(grep -c "^POST /api/account/sign_in session,sign_in_1,sign_in_2,sign_in_3,sign_in_4 " "$work/taken-1.requests")"
[ "$sign_ins" -eq 3 ] || fail "$sign_ins sign-ins, not 3: $(cat "$work/taken-1.requests")"
for i in 0 1 2; do secret_of "${drawn[$i]}"; done | diff - <(sign_in_names_of "$work/taken-1/backend.log") ||
    fail "the sign-ins' name fields are not the drawn names' lengths"
starting_balance="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["starting_balance"])' "$seed")"
[ "$(pref_value "$work/taken-1.prefs" player_name)" = "${drawn[2]}" ] || fail "the kept name is not ${drawn[2]}"
[ "$(pref_value "$work/taken-1.prefs" gems)" = "$starting_balance" ] || fail "the kept balance is not $starting_balance"
account_id="$(pref_value "$work/taken-1.prefs" account_id)"
[[ "$account_id" =~ ^[0-9a-f]{16,}$ ]] || fail "the kept account id is no session text: $account_id"
# The created account's session event (event 11) reached the publisher's side: its premium balance is the account's,
# which the creation stored right before it, and the user number the account's first number, its points at the
# stand-in (none yet: it was just made).
"$TAVIX_BACKEND" dump "$work/taken-1/backend.sqlite" analytics_events >"$work/taken-events.json" ||
    fail "tavix-backend dump analytics_events ended with status $?"
"$TAVIX_BACKEND" dump "$work/taken-1/backend.sqlite" accounts >"$work/taken-accounts.json" ||
    fail "tavix-backend dump accounts ended with status $?"
python3 - "$work/taken-events.json" "$work/taken-accounts.json" "$starting_balance" "${drawn[2]}" \
    "$source_dir/game/names/ServiceNames.h" <<'PY' ||
import json, re, sys
rows, accounts = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
balance, name, names = int(sys.argv[3]), sys.argv[4], open(sys.argv[5]).read()
text = lambda constant: re.search(r'TEXT\(' + constant + r',\s*"([^"]*)"', names).group(1)
made = [a for a in accounts if a["name"] == name]
if len(made) != 1:
    sys.exit("the stand-in does not hold one account named %s: %r" % (name, accounts))
sessions = [json.loads(r["event"]) for r in rows if r["collection"] == text("AnalyticsEventTypeSession")]
kept = [e for e in sessions if e.get(text("CommonPropPremiumBalance")) == balance]
if len(kept) != 1 or kept[0].get(text("CommonPropUserNumber")) != made[0]["points"]:
    sys.exit("not one uploaded session event of account %d with its balance %d and points %d: %r"
             % (made[0]["id"], balance, made[0]["points"], sessions))
PY
    fail "the created account's session event is not at the stand-in"
expect_menu_shot "$work/taken.png"

# 2. A fresh home, the remote flag off: the name entry scene. "ab" shows the hint and no submit button; "abc" the
#    button; the stand-in answers the first name as taken (the popup over the screen), OK closes it, "abcd" is sent
#    and the menu follows. Points are world units halved, y from the top (the cameras show 960 x 640 units).
cat >"$work/name-touches.txt" <<'TOUCHES'
f45 type ab
f50 type c
f56 began 0 240 210
f58 ended 0 240 210
f80 began 0 240 187
f82 ended 0 240 187
f86 type d
f90 began 0 240 210
f92 ended 0 240 210
TOUCHES
road_twice typed "/api/account/sign_in first 1 error $taken" off 130 --touch-script "$work/name-touches.txt" \
    --screenshot-at "48:$work/typed-short.png" --screenshot-at "54:$work/typed-long.png" \
    --screenshot-at "76:$work/typed-taken.png" --screenshot "$work/typed.png"
grep -qx "$(text_of AutoAccountFlagLogPrefix)False" "$work/typed-1.log" || fail "the flag was not off"
[ "$(grep -c "^POST /api/account/sign_in session," "$work/typed-1.requests")" -eq 2 ] || fail "not two sign-ins: $(cat "$work/typed-1.requests")"
[ "$(pref_value "$work/typed-1.prefs" player_name)" = "abcd" ] || fail "the typed name is not kept"
printf '%s\n' "$(secret_of abc)" "$(secret_of abcd)" | diff - <(sign_in_names_of "$work/typed-1/backend.log") ||
    fail "the sign-ins' name fields are not the typed names' lengths"
E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir/content/art/account.json" "$source_dir/content/art/widgets.json" \
    "$source_dir/content/scenes/NameEntry.json" <<'PY' || fail "the name entry screens are not as described"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
work = sys.argv[1]
art = {i["name"]: i for path in sys.argv[2:4] for i in json.load(open(path))["images"]}
scene = {o["id"]: o for o in json.load(open(sys.argv[4]))["objects"]}
camera, position = scene["cameraC"]["fields"], scene["cameraT"]["fields"]["m_LocalPosition"]
hex8 = lambda c: tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
clear = to8(rgb(camera["m_BackGroundColor"]))
def at(name, shot, dx, dy):
    p = scene[name + "T"]["fields"]["m_LocalPosition"]
    return shot.at_world(p["x"] + dx, p["y"] + dy)
check = Expectations()
short = Screenshot(os.path.join(work, "typed-short.png"), camera, position)
# Left inside each box, beside its label.
check.expect("two letters: the hint", at("hint", short, -150, 0), hex8(art["name_hint"]["background"]), 3)
check.expect("two letters: no submit button", at("submit", short, -80, 0), clear, 2)
long = Screenshot(os.path.join(work, "typed-long.png"), camera, position)
check.expect("three letters: no hint", at("hint", long, -150, 0), clear, 2)
check.expect("three letters: the submit button", at("submit", long, -80, 0), hex8(art["name_submit"]["background"]), 3)
taken = Screenshot(os.path.join(work, "typed-taken.png"), camera, position)
# The popup's panel, centred on the screen, right of its texts and above its buttons.
check.expect("the taken name's popup", taken.at_world(480 + 130, 320 - 20), hex8(art["dialog_panel"]["background"]), 3)
sys.exit(check.report())
PY
expect_menu_shot "$work/typed.png"

# 3. The home of road 1 with a local premium of 30 against the stand-in's 500 (the seed's starting balance): the
#    sign-in with the stored id, the balance change with the larger, and the stand-in's answer kept.
#    Each run starts from a copy of the road's home and of the stand-in's database.
write_preference_file "$work/taken-1/home" "$(python3 -c 'import json, re, sys
print(json.dumps({"prefs.Config": re.sub(r"\"gems\":[0-9]+", "\"gems\":30", open(sys.argv[1]).read().strip())}))' "$work/taken-1.prefs")"
cp -R "$work/taken-1/home" "$work/stored-home"
expected_balance="$starting_balance"
for n in 1 2; do
    mkdir -p "$work/stored-$n"
    : >"$work/stored-$n/faults.txt"
    cp "$work/taken-1/backend.sqlite" "$work/stored-$n/backend.sqlite"
    rm -rf "$work/stored-$n/home"
    cp -R "$work/stored-home" "$work/stored-$n/home"
    start_backend "$work/stored-$n" --seed "$work/taken-1/seed.json" --settings "$settings" --clock "$date_text" \
        --faults "$work/stored-$n/faults.txt"
    settings_in "$work/stored-$n/home" "$BACKEND_URL"
    play "stored-$n" "$work/stored-$n/home" 80 --backend "$BACKEND_URL" --screenshot "$work/stored-$n.png"
    stop_backend
    requests_of "$BACKEND_LOG" | grep "/api/" >"$work/stored-$n.requests"
    prefs_of "$work/stored-$n/home" >"$work/stored-$n.prefs"
    grep "balance/change" "$BACKEND_LOG" | grep -q "\"$expected_balance\"" ||
        fail "the balance change did not send $expected_balance"
done
for kind in log requests prefs; do
    cmp -s "$work/stored-1.$kind" "$work/stored-2.$kind" || fail "the stored road's two runs differ in their $kind"
done
printf '%s\n' "POST /api/account/sign_in_with_id session,sign_in_4 - 200" "POST /api/balance/change session,amount - 200" \
    | diff - <(grep -E "sign_in_with_id|balance/change" "$work/stored-1.requests") ||
    fail "the stored account did not sign in and change the balance"
[ "$(pref_value "$work/stored-1.prefs" gems)" = "$expected_balance" ] || fail "the merged balance is not kept"
expect_menu_shot "$work/stored-1.png"

# 4. The same home with nothing listening: the probe fails, and the menu is on screen a few frames after the intro
#    (its clip's frames, the frame that sees it stopped, the decision's and the load's), with no request; twice,
#    each from a copy of the home.
port="$(free_udp_port)"
intro_frames="$(python3 -c 'import json, sys, math
scene = {o["id"]: o for o in json.load(open(sys.argv[1]))["objects"]}
keys = scene["introClip"]["fields"]["m_ScaleCurves"][0]["curve"]["m_Curve"]
print(math.ceil(keys[-1]["time"] / float(sys.argv[2])))' "$source_dir/content/scenes/Account.json" "$frame_seconds")"
for n in 1 2; do
    rm -rf "$work/offline-$n"
    mkdir -p "$work/offline-$n"
    cp -R "$work/stored-home" "$work/offline-$n/home"
    play "offline-$n" "$work/offline-$n/home" $((intro_frames + 6)) --backend "http://127.0.0.1:$port" \
        --screenshot "$work/offline-$n.png"
    grep -q "^AccountStartup" "$work/offline-$n.log" && fail "the offline road logged an account step"
    prefs_of "$work/offline-$n/home" >"$work/offline-$n.prefs"
done
cmp -s "$work/offline-1.prefs" "$work/offline-2.prefs" || fail "the offline road's two runs differ in their progress"
expect_menu_shot "$work/offline-1.png"

# 5. A creation answered with status 500: the overlay over the account scene; a tap on retry sends the next name
#    and the overlay is gone.
retry_frame=60
# The retry button's centre in key-window points: world units are pixels, two to a point, y from the top.
printf '%s\n' "f$retry_frame began 0 240 190" "f$((retry_frame + 2)) ended 0 240 190" >"$work/retry-touches.txt"
road_twice failed "/api/account/sign_in first 1 status 500" on 120 --touch-script "$work/retry-touches.txt" \
    --screenshot-at "$((retry_frame - 2)):$work/overlay.png" --screenshot "$work/failed.png"
mapfile -t drawn < <(draws 2)
grep -qx "$(text_of AccountFailedLog)" "$work/failed-1.log" || fail "no failed creation in the log"
grep -qx "$(text_of AccountSceneLog)" "$work/failed-1.log" || fail "no retry in the log"
grep -qx "$(text_of RandomNameLogPrefix)${drawn[1]}" "$work/failed-1.log" || fail "the retry did not send the next name"
E2E_DIR="$(dirname "$0")" python3 - "$work/overlay.png" "$source_dir/content/art/account.json" <<'PY' || fail "the overlay is not on screen"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot
shot = Screenshot(sys.argv[1], {"orthographic size": 320}, {"x": 480, "y": 320, "z": -100})
art = {i["name"]: i for i in json.load(open(sys.argv[2]))["images"]}
hex8 = lambda c: tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
check = Expectations()
# The panel's background hue between its outline and its label, and the retry button's hue at its centre.
check.expect("the overlay's panel", shot.at_world(480 - 200, 320 - 100), hex8(art["retry_panel"]["background"]), 3)
check.expect("the retry button", shot.at_world(480 - 80, 320 - 60), hex8(art["retry_button"]["background"]), 3)
sys.exit(check.report())
PY
expect_menu_shot "$work/failed.png"

# 6. The GUI variant of the name entry (tests/fixtures/name_entry_gui), built in place of the name entry scene: its
#    field is drawn at (50, 80) of size 200 x 20 in a 480 x 320 layout stretched to the 960 x 640 pixels, so at
#    (100, 160)-(500, 200); a tap focuses it, fourteen characters are typed and the name kept has the field's
#    twelve.
gui_bundle="$work/gui-bundle"
cp -R "$bundle" "$gui_bundle"
mkdir -p "$work/gui-stage"
cp "$source_dir/tests/fixtures/name_entry_gui/NameEntry.json" "$work/gui-stage/"
cp -R "$(dirname "$data")/content/stage/art" "$work/gui-stage/art"
name_entry_level="$(python3 -c 'import json, sys
main = json.load(open(sys.argv[1]))
levels = [o for o in main["objects"] if o["class"] == "BuildSettings"][0]["fields"]["levels"]
print("level%d" % ([l.rsplit("/", 1)[-1] for l in levels].index("NameEntry.scene") - 1))' "$(dirname "$data")/content/stage/mainData.json")"
build_level "$tool" "$work/gui-stage/NameEntry.json" "$gui_bundle/Data/$name_entry_level" ||
    fail "tavix-data could not build the GUI name entry"
# On the device the GUI's field types on the on-screen keyboard its tap opens.
printf '%s\n' "f40 began 0 150 90" "f41 ended 0 150 90" "f44 type ab" "f50 type cdefghijklmn" "f52 return" \
    "f64 began 0 240 210" "f66 ended 0 240 210" >"$work/gui-touches.txt"
mkdir -p "$work/gui"
seed_with_flag "$work/gui/seed.json" off
: >"$work/gui/faults.txt"
start_backend "$work/gui" --seed "$work/gui/seed.json" --settings "$settings" --clock "$date_text" \
    --faults "$work/gui/faults.txt"
settings_in "$work/gui/home" "$BACKEND_URL"
saved_bundle="$bundle"
bundle="$gui_bundle"
play gui "$work/gui/home" 110 --backend "$BACKEND_URL" --touch-script "$work/gui-touches.txt" \
    --screenshot-at "46:$work/gui-short.png" --screenshot "$work/gui.png"
bundle="$saved_bundle"
stop_backend
prefs_of "$work/gui/home" >"$work/gui.prefs"
[ "$(pref_value "$work/gui.prefs" player_name)" = "abcdefghijkl" ] ||
    fail "the GUI field did not keep twelve characters: $(pref_value "$work/gui.prefs" player_name); the log:
$(grep -E "^AccountStartup|Exception|rror|refused" "$work/gui.full.log" | head -20)
$(requests_of "$BACKEND_LOG")"
E2E_DIR="$(dirname "$0")" python3 - "$work/gui-short.png" "$source_dir/tests/fixtures/name_entry_gui/NameEntry.json" \
    "$source_dir/content/art/account.json" <<'PY' || fail "the GUI name entry is not as described"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
scene = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"]}
art = {i["name"]: i for i in json.load(open(sys.argv[3]))["images"]}
camera, position = scene["cameraC"]["fields"], scene["cameraT"]["fields"]["m_LocalPosition"]
shot = Screenshot(sys.argv[1], camera, position)
clear = to8(rgb(camera["m_BackGroundColor"]))
hex8 = lambda c: tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
check = Expectations()
# The field's rectangle in pixels: the layout's (50, 80, 200, 20) times 960 / 480 and 640 / 320.
left, top, right, bottom = 50 * 2, 80 * 2, (50 + 200) * 2, (80 + 20) * 2
outside = [(left - 6, (top + bottom) / 2), (right + 6, (top + bottom) / 2), ((left + right) / 2, top - 6), ((left + right) / 2, bottom + 6)]
for x, y in outside:
    check.expect(f"the camera's colour beside the field at {x}, {y}", shot.at_pixel(x, y), clear, 2)
# Inside, the skin's field: anything but the camera's colour.
inside = shot.at_pixel(left + 4, (top + bottom) / 2)
if max(abs(a - b) for a, b in zip(inside, clear)) <= 8:
    sys.exit(f"no field drawn at {left + 4}, {(top + bottom) / 2}: {inside}")
hint = scene["hintT"]["fields"]["m_LocalPosition"]
check.expect("two letters: the hint", shot.at_world(hint["x"] - 150, hint["y"]), hex8(art["name_hint"]["background"]), 3)
sys.exit(check.report())
PY
expect_menu_shot "$work/gui.png"

# Bad input: a sign-in answered with half a reply or a closed connection is a failure like any other: the overlay
# over the account scene, logged, and the player goes on to its last frame.
for fault in cut close; do
    mkdir -p "$work/$fault"
    seed_with_flag "$work/$fault/seed.json" on
    printf '%s\n' "/api/account/sign_in first 1 $fault" >"$work/$fault/faults.txt"
    start_backend "$work/$fault" --seed "$work/$fault/seed.json" --settings "$settings" --clock "$date_text" \
        --faults "$work/$fault/faults.txt"
    settings_in "$work/$fault/home" "$BACKEND_URL"
    play "$fault" "$work/$fault/home" 60 --backend "$BACKEND_URL"
    stop_backend
    grep -qx "$(text_of AccountFailedLog)" "$work/$fault.log" || fail "the $fault fault is not the failure path"
    grep -q "^tavix-player: 60 frames ran" "$work/$fault.full.log" || fail "the $fault run did not reach its last frame"
done

echo "PASS"
