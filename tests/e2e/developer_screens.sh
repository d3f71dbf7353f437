#!/usr/bin/env bash
# The four developer screens in tavix-player, each from a bundle whose mainData starts at its scene (the game's
# staged managers and the scene's objects, built with tavix-data beside the game's Data, whose levels stay):
# - the debug panel on a content scale of 2: its buttons' frames at the doubled rectangles, a tap at set-level 4
#   puts the rank 4 and the raw level 4 in the preference file, "777" typed into the field after a tap puts 777
#   there, twelve digits typed keep the field's nine characters, and the menu button loads the menu;
# - the matchmaking test against tavix-backend, whose seed's roster holds an account of the screen's fixed
#   session: a tap at its button sends 30 entry requests in order (the first with the number 9, the rest 0), the
#   frame after the last reply shows the 29 labels' text in their rows and the log the 29 levels of the roster's
#   players the numbers pick, and the frame after that none; a held sixth request ends the chain at its time-out
#   (real time: a request holds the virtual clock) with the count 6 and no list; garbage on the third reply and a
#   reply slower than the limit end it too, as a server error on the fifth does, without a crash; a scene without
#   the transport reference logs that none is installed and sends nothing;
# - the combination test: the default skin's button frames at the 20 rows' 100 rectangles;
# - the balance table: the frames of its 78 cells; both tables drawn to the same bytes by a second run.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
tool="$4"
source_dir="$5"
stage="$6"
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)"
bundles=()
# KEEP_WORK=1 keeps the run's folder (logs, screenshots, the stand-in's logs) for a look after a failure.
trap '[ -n "${KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work" "${bundles[@]}"' EXIT
export TZ=UTC

e2e_dir="$(cd "$(dirname "$0")" && pwd)"
menu_names="$source_dir/game/names/MenuNames.h"
service_names="$source_dir/game/names/ServiceNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$menu_names" "$service_names" | head -1; }
date_text=2030-01-01T00:00:00Z

# dev_bundle SCENE [EDIT]: a bundle of the game's Data whose mainData is the staged managers with SCENE's objects,
# EDIT (Python, with the scene's objects by id in `objects`) applied to them; prints its folder.
dev_bundle() {
    local scene="$1" edit="${2:-}" bundle description
    bundle="$(make_bundle "$player" "$data")" || fail "no bundle"
    bundles+=("$bundle")
    description="$stage/.developer-$$-$scene.json"
    python3 - "$stage/mainData.json" "$scene" "$description" "$edit" "$source_dir/content/globalManagers.json" <<'PY' ||
import json, os, sys
main = json.load(open(sys.argv[1]))
managers = {o["id"] for o in json.load(open(sys.argv[5]))["objects"] if "id" in o}
levels = [o for o in main["objects"] if o["class"] == "BuildSettings"][0]["fields"]["levels"]
index = [level.rsplit("/", 1)[-1] for level in levels].index(sys.argv[2] + ".scene") - 1
level = json.load(open(os.path.join(os.path.dirname(sys.argv[1]), f"level{index}.json")))
objects = {o["id"]: o for o in level["objects"]}
exec(sys.argv[4])
# The managers' objects stay (the scripts they name among them); the boot scene's give way to the developer scene's.
main["objects"] = [o for o in main["objects"] if "id" not in o or o["id"] in managers] + level["objects"]
json.dump(main, open(sys.argv[3], "w"), indent=1)
PY
        fail "no description for $scene"
    build_level "$tool" "$description" "$bundle/Data/mainData" >&2 ||
        { rm -f "$description"; fail "tavix-data could not build $scene"; }
    rm -f "$description"
    echo "$bundle"
}

# play BUNDLE NAME FRAMES ARGS...: the bundle on 480 x 320 points at 2 pixels a point, its log in $work/NAME.log.
play() {
    local bundle="$1" name="$2" frames="$3"
    shift 3
    mkdir -p "$work/$name/home"
    output="$(cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --frames "$frames" "$@" 2>&1)"
    status=$?
    echo "$output" >"$work/$name.log"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "AddressSanitizer\|Segmentation fault" "$work/$name.log" && fail "$name: the player crashed"
    return 0
}

# prefs_of NAME: the preference file of run NAME as JSON: the engine's entries and the progress document.
prefs_of() {
    python3 - "$(app_home "$work/$1/home")/Library/Preferences/tavix-player.plist" "$e2e_dir" <<'PY'
import json, os, plistlib, sys
sys.path.insert(0, sys.argv[2])
import prefs_lib
prefs = plistlib.load(open(sys.argv[1], "rb"))
# The progress document is the store's compact text: bare leaves, switches as the runtime's texts.
progress = prefs_lib.stored(prefs.get("prefs.Config", "{}"))
print(json.dumps({"engine": {k: v for k, v in prefs.items() if isinstance(v, int)}, "progress": progress}))
PY
}

# The progress document of the defaults with the common currency at 0, so the field starts at "0".
currency_key="$(text_of kPrefCommonCurrency)"
prefs_json="$(python3 - "$source_dir/content/config/default_prefs.json" "$currency_key" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs[sys.argv[2]] = 0
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
)"

# ---- The debug panel ----
# Points are pixels over 2; the panel's GUI units are points here, since its content scale is the screen's 2.
debug="$(dev_bundle DebugPanel)"
mkdir -p "$work/debug/home"
write_preference_file "$work/debug/home" "$prefs_json"
# Set-level 4 at (43 x 4, 30, 43, 27): its middle (193.5, 43.5); the field at (0, 200, 100, 20): (50, 210).
printf '%s\n' "f20 began 0 193 43" "f21 ended 0 193 43" "f30 began 0 50 210" "f31 ended 0 50 210" \
    "f34 type 777" "f36 return" >"$work/debug-touches.txt"
play "$debug" debug 60 --virtual-time --frame-clock 0.05 --date "$date_text" --touch-script "$work/debug-touches.txt" \
    --screenshot-at "12:$work/debug.png"
prefs_of debug >"$work/debug.prefs.json"
python3 - "$work/debug.prefs.json" "$(text_of kPrefRank)" "$(text_of DebugRawLevelKey)" "$currency_key" <<'PY' ||
import json, sys
prefs = json.load(open(sys.argv[1]))
rank, raw, currency = sys.argv[2:5]
assert prefs["progress"].get(rank) == 4, f"rank {prefs['progress'].get(rank)}, expected 4"
assert prefs["engine"].get(raw) == 4, f"raw level {prefs['engine'].get(raw)}, expected 4"
assert prefs["progress"].get(currency) == 777, f"currency {prefs['progress'].get(currency)}, expected 777"
PY
    fail "the debug panel's writes are not in the preference file: $(cat "$work/debug.prefs.json")"
# Every control's frame at twice its rectangle (the currency field's too), before any tap.
python3 - "$work/debug.png" 2 debug "$source_dir" <<'PY' || fail "the debug panel's controls are not at their rectangles"
import os, sys
sys.path.insert(0, os.path.join(sys.argv[4], "tests", "e2e"))
from developer_pixels import check_frames
rects = [(220, 300, 120, 30), (350, 300, 120, 30), (0, 0, 100, 30), (120, 0, 100, 30)]
rects += [(43 * n, 30, 43, 27) for n in range(11)] + [(0, 60, 100, 30)]
rects += [(43 * n, 90, 43, 27) for n in range(11)] + [(0, 120, 100, 30)]
rects += [(43 * n, 150, 43, 27) for n in range(11)] + [(10, 300, 110, 30)]
check_frames(sys.argv[1], float(sys.argv[2]), rects, sys.argv[4], os.path.join(sys.argv[4], "content", "scenes", "DebugPanel.json"))
PY
# The field keeps nine characters: "0" and the first eight of twelve typed digits.
typed=123456789012
printf '%s\n' "f30 began 0 50 210" "f31 ended 0 50 210" "f34 type $typed" "f36 return" >"$work/limit-touches.txt"
mkdir -p "$work/limit/home"
write_preference_file "$work/limit/home" "$prefs_json"
play "$debug" limit 50 --virtual-time --frame-clock 0.05 --date "$date_text" --touch-script "$work/limit-touches.txt"
prefs_of limit >"$work/limit.prefs.json"
python3 - "$work/limit.prefs.json" "$currency_key" "$typed" <<'PY' || fail "the currency field kept more than nine characters"
import json, sys
stored = json.load(open(sys.argv[1]))["progress"].get(sys.argv[2])
expected = int(("0" + sys.argv[3])[:9])
assert stored == expected, f"{stored}, expected {expected}"
PY

# The menu button at (10, 300, 110, 30): its middle (65, 315).
printf '%s\n' "f20 began 0 65 315" "f21 ended 0 65 315" >"$work/menu-touches.txt"
mkdir -p "$work/menu/home"
write_preference_file "$work/menu/home" "$prefs_json"
play "$debug" menu 40 --virtual-time --frame-clock 0.05 --date "$date_text" --touch-script "$work/menu-touches.txt" \
    --screenshot "$work/menu.png"
python3 - "$work/menu.png" "$source_dir" <<'PY' || fail "the menu button did not load the menu"
import json, os, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
from png_rows import load
w, h, rows = load(sys.argv[1])
camera = next(o for o in json.load(open(os.path.join(sys.argv[2], "content", "scenes", "Menu.json")))["objects"]
              if o["class"] == "Camera")["fields"]["m_BackGroundColor"]
expected = tuple(round(camera[c] * 255) for c in "rgb")
# The lower left corner, which nothing of the menu covers.
got = tuple(rows[h - 3][12:15])
assert all(abs(a - b) <= 3 for a, b in zip(got, expected)), f"{got}, expected the menu camera's {expected}"
PY

# ---- The matchmaking test ----
# The seed's roster with one more account, whose session is the screen's fixed one: four players, so the entry
# number 9 picks the second and 0 the first.
test_session="$(text_of TestPlayerIdText)"
python3 - "$source_dir/content/settings/backend_seed.json" "$work/seed.json" "$test_session" <<'PY' || fail "no seed"
import copy, json, sys
seed = json.load(open(sys.argv[1]))
tester = copy.deepcopy(seed["roster"][0])
tester["account"]["text_a"] = "DevTester"
tester["account"]["session"] = sys.argv[3]
tester["account"]["profile"]["level1"] = 77
seed["roster"] = seed["roster"][:3] + [tester]
assert len(seed["roster"]) == 4
json.dump(seed, open(sys.argv[2], "w"))
PY
settings="$source_dir/content/settings/development.json"
match="$(dev_bundle MatchTest)"
entry_path="/api/$(text_of kPathFetchUserEntry)"
session_field="$(text_of kFieldSession)"
number_field="$(text_of kFieldEntryNumber)"
# The button at (10, 10, 100, 30) pixels: (30, 12.5) points. The list is drawn in the pass after the 30th reply:
# the screenshot of each frame from the tap on shows what that frame drew.
printf '%s\n' "f10 began 0 30 12" "f11 ended 0 30 12" >"$work/match-touches.txt"
match_run() {
    local name="$1" faults="$2" frames="$3"
    shift 3
    mkdir -p "$work/$name"
    printf '%s\n' "$faults" >"$work/$name/faults.txt"
    start_backend "$work/$name" --seed "$work/seed.json" --settings "$settings" --clock "$date_text" \
        --faults "$work/$name/faults.txt"
    play "$match" "$name" "$frames" --backend "$BACKEND_URL" --touch-script "$work/match-touches.txt" "$@"
    stop_backend
}
shots=()
for frame in $(seq 12 60); do
    shots+=(--screenshot-at "$frame:$work/match-$frame.png")
done
match_run match "" 62 --virtual-time --frame-clock 0.05 --date "$date_text" "${shots[@]}"
python3 - "$work/match/backend.log" "$entry_path" "$session_field" "$number_field" "$test_session" <<'PY' ||
import json, sys
log, path, session, number, test = sys.argv[1:6]
entries = [json.loads(line) for line in open(log)]
calls = [e for e in entries if e["path"] == path]
assert len(calls) == 30, f"{len(calls)} entry requests, expected 30: {[e['path'] for e in entries]}"
for i, call in enumerate(calls):
    assert call["fields"] == [session, number], (i, call["fields"])
    assert call["values"][number] == ("9" if i == 0 else "0"), (i, call["values"])
    assert call["values"][session].startswith("<secret"), (i, "the session is logged as a secret")
    assert call["status"] == 200 and call["fault"] is None, (i, call)
PY
    fail "the stand-in's log does not hold the 30 requests in order"
# The levels the labels show: the roster's second player for the first reply, its first for the other 28.
levels="$(python3 - "$work/seed.json" <<'PY'
import json, sys
roster = json.load(open(sys.argv[1]))["roster"]
print(" ".join(str(roster[(9 if i == 0 else 0) % len(roster)]["account"]["profile"]["level1"]) for i in range(29)))
PY
)"
python3 - "$work/match.log" $levels <<'PY' || fail "the log does not hold the 29 levels once, in order"
import sys
lines = [line.strip() for line in open(sys.argv[1])]
levels = sys.argv[2:]
# The screen logs each level as a line of its own, then the engine's call lines; a line that is only digits is one.
logged = [line for line in lines if line.isdigit()]
assert logged == levels, f"logged {logged}, expected {levels}"
PY
python3 - "$work" "$source_dir" $levels <<'PY' || fail "the list is not drawn once in the frame after the last reply"
import glob, os, re, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
from developer_pixels import label_rows_with_ink
work = sys.argv[1]
frames = sorted(int(re.search(r"match-(\d+)\.png", p).group(1)) for p in glob.glob(os.path.join(work, "match-*.png")))
listed = []
for frame in frames:
    rows = label_rows_with_ink(os.path.join(work, f"match-{frame}.png"), [(10, 70 + 10 * i, 100, 30) for i in range(29)])
    if any(rows):
        listed.append((frame, rows))
assert len(listed) == 1, f"the list shows in frames {[f for f, _ in listed]}, expected one"
frame, rows = listed[0]
assert all(rows), f"frame {frame}: labels without text: {[i for i, r in enumerate(rows) if not r]}"
PY

# A held sixth request, on real time: the transport's 10 s limit ends the chain with the count 6 and no list.
match_run held "$entry_path after 5 hold" 1200 --screenshot "$work/held.png"
python3 - "$work/held/backend.log" "$entry_path" <<'PY' || fail "the held chain did not stop at the sixth request"
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1])]
calls = [c for c in calls if c["path"] == sys.argv[2]]
assert len(calls) == 6, f"{len(calls)} entry requests, expected 6"
assert calls[5]["fault"] is not None and calls[5]["status"] is None, calls[5]
PY
python3 - "$work/held.png" "$source_dir" <<'PY' || fail "the held chain shows a list"
import os, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
from developer_pixels import label_rows_with_ink
assert not any(label_rows_with_ink(sys.argv[1], [(10, 70 + 10 * i, 100, 30) for i in range(29)]))
PY

# A server error on the fifth reply: five requests, the chain ended, no list in any frame after it.
match_run error500 "$entry_path after 4 status 500" 40 --virtual-time --frame-clock 0.05 --date "$date_text" \
    --screenshot "$work/error500.png"
[ "$(grep -c "\"path\":\"$entry_path\"" "$work/error500/backend.log")" -eq 5 ] ||
    fail "a server error on the fifth reply did not end the chain"
python3 - "$work/error500.png" "$source_dir" <<'PY' || fail "the chain ended by an error shows a list"
import os, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
from developer_pixels import label_rows_with_ink
assert not any(label_rows_with_ink(sys.argv[1], [(10, 70 + 10 * i, 100, 30) for i in range(29)]))
PY

# Bad input: garbage on the third reply (the client's parse error logged, no callback, the chain ends) and a reply
# slower than the limit, on real time.
match_run garbage "$entry_path after 2 garbage" 60 --virtual-time --frame-clock 0.05 --date "$date_text"
[ "$(grep -c "\"path\":\"$entry_path\"" "$work/garbage/backend.log")" -eq 3 ] ||
    fail "garbage on the third reply did not end the chain: $(grep -c "$entry_path" "$work/garbage/backend.log") requests"
grep -q "^BackendApi: .*$(text_of kPathFetchUserEntry)" "$work/garbage.log" ||
    fail "the client's parse error was not logged with its path"
match_run slow "$entry_path after 1 slow 12000" 1200
[ "$(grep -c "\"path\":\"$entry_path\"" "$work/slow/backend.log")" -eq 2 ] ||
    fail "a reply beyond the limit did not end the chain"

# A scene whose transport reference is empty, with none installed: the error is logged and a press sends nothing.
unwired="$(dev_bundle MatchTest 'del objects["screen"]["fields"]["transport"]')"
saved_match="$match"
match="$unwired"
match_run unwired "" 30 --virtual-time --frame-clock 0.05 --date "$date_text"
match="$saved_match"
grep -q "$(text_of MatchTestNoTransportLog)" "$work/unwired.log" || fail "the missing transport was not logged"
grep -q "\"path\":\"$entry_path\"" "$work/unwired/backend.log" && fail "a screen without a transport sent a request"

# ---- The combination test and the balance table: their frames ----
combo="$(dev_bundle ComboTest)"
play "$combo" combo 6 --virtual-time --frame-clock 0.05 --date "$date_text" --screenshot "$work/combo.png"
python3 - "$work/combo.png" "$source_dir" <<'PY' || fail "the combination rows' buttons are not at their rectangles"
import os, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
from developer_pixels import check_frames
rects = []
for i in range(20):
    y = 30 * i + 10
    rects += [(130 * j + 1, y, 130, 30) for j in range(3)] + [(391, y, 300, 30), (691, y, 100, 30)]
check_frames(sys.argv[1], 1.0, rects, sys.argv[2], os.path.join(sys.argv[2], "content", "scenes", "ComboTest.json"))
PY
balance="$(dev_bundle BalanceTable)"
play "$balance" balance 6 --virtual-time --frame-clock 0.05 --date "$date_text" --screenshot "$work/balance.png"
python3 - "$work/balance.png" "$source_dir" <<'PY' || fail "the balance table's cells are not at their rectangles"
import os, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
from developer_pixels import check_frames
columns = [5 + 45 * c for c in range(8)]
rects = [(x, 0, 45, 30) for x in columns] + [(x, 30 * i + 30, 45, 30) for i in range(10) for x in columns[:7]]
assert len(rects) == 78
check_frames(sys.argv[1], 1.0, rects, sys.argv[2], os.path.join(sys.argv[2], "content", "scenes", "BalanceTable.json"))
PY
# On virtual time a second run draws the same bytes.
play "$combo" combo-again 6 --virtual-time --frame-clock 0.05 --date "$date_text" --screenshot "$work/combo-again.png"
cmp -s "$work/combo.png" "$work/combo-again.png" || fail "two runs of the combination test drew different frames"
play "$balance" balance-again 6 --virtual-time --frame-clock 0.05 --date "$date_text" \
    --screenshot "$work/balance-again.png"
cmp -s "$work/balance.png" "$work/balance-again.png" || fail "two runs of the balance table drew different frames"
for name in debug limit menu match held error500 garbage slow unwired combo balance; do
    grep -n "NullReferenceException\|transport is already installed" "$work/$name.log" | head -3 | grep -q . &&
        fail "$name: $(grep -n "NullReferenceException\|transport is already installed" "$work/$name.log" | head -3)"
done
echo "PASS"
