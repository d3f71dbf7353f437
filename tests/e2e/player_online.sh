#!/usr/bin/env bash
# The online manager in tavix-player against tavix-backend: tests/fixtures/online holds a probe scene (the test
# script component E2E.OnlineProbe), the two overlay scenes the content updater opens (AppUpdate, ContentDownload)
# and, in the resources this script puts together, the game's busy overlay prefab and its confirm dialog as the
# message popup (content/resources, their art, font face and font shader from the build's stage) and the two
# preference documents. The probe signs in, loads
# and saves the profile, fetches an entry and reports its result, changes the balance, reads the statistics and
# runs a content update, each call from the frame after the one before answered, no earlier than its frame.
# The test checks the stand-in's request log (each path with its field names in the call table's order, secrets as
# marks), the probe's lines, the overlay's first icon on the screen while a save is slowed and gone after, the
# downloaded document's bytes and the stored preference file. A second scenario ends after the entry fetch and
# starts again: the next entry request shows in the stand-in's log as the abandoned report, then the fetch. In a
# third the balance step is the item catalogue's premium purchase of an ordinary item (a small items document in the
# resources): the stand-in's balance change, the balances stored once it confirms and the grant applied. A failed
# profile load leaves the popup on the screen under the game's toolkit camera: the dialog's panel, its title and
# message ink where the prefab puts them and its OK button alone, the registry's two texts in the log. Another
# runs with a faults file (status 500 on the sign-in, quiet, and on the profile load, whose popup shows the
# registry's two texts; garbage on the statistics; a balance change cut short) on frames of 1 s, and a held profile
# load on real time ends after the transport's limit.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
export TAVIX_BACKEND="$4"
seed="$5"
resources="$6"
content="$7"
stage="$8"
names="$9"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export E2E_DIR="$(cd "$(dirname "$0")" && pwd)"

# The resources: the game's overlay and dialog prefabs, the two documents; the container in mainData. The paths
# their descriptions name are the stage's, so its art, font face and font shader come beside them.
mkdir -p "$work/art" "$work/fonts" "$work/shaders"
cp "$stage"/art/busy_{wait,save}.png "$stage"/art/dialog_{panel,ok,confirm,cancel}.png "$work/art/" ||
    fail "no overlay or dialog art in $stage/art"
cp "$stage/fonts/DejaVuSans.ttf" "$work/fonts/" && cp "$stage/shaders/Sprites2D-Font.shader" "$work/shaders/" ||
    fail "no dialog font in $stage"
variant() {
    python3 - "$fixture" "$content" "$work" "$1" "$2" <<'PY' || fail "the descriptions were not written"
import json, sys
fixture, content, work, out, edit = sys.argv[1:6]
main = json.load(open(fixture + "/mainData.json"))
probe = next(o for o in main["objects"] if o.get("id") == "probe")["fields"]
def toolkit_camera():
    """The scene's camera as the game's screens have it: the toolkit camera, a unit a pixel of 960 x 640, the
    world's origin at the lower-left corner."""
    by_id = {o.get("id"): o for o in main["objects"]}
    by_id["camC"]["fields"]["orthographic size"] = 320
    by_id["cam"]["fields"]["m_Component"].append({"component": "@camS"})
    main["objects"].append({"id": "camScript", "class": "MonoScript", "fields": {
        "m_Name": "sp2dCamera", "m_ClassName": "sp2dCamera", "m_Namespace": "Game",
        "m_AssemblyName": "Assembly-CSharp.dll"}})
    main["objects"].append({"id": "camS", "class": "MonoBehaviour", "fields": {
        "m_GameObject": "@cam", "m_Enabled": True, "m_Script": "@camScript",
        "resolutionRules": [{"ruleName": "any screen", "matchWidth": -1, "matchHeight": -1, "fixedScale": 1,
                             "fixedOffset": {"x": 0, "y": 0}, "scaleMode": 3, "placement": 1}],
        "nativeWidth": 960, "nativeHeight": 640, "rulesEnabled": True, "zoomFactor": 1.0, "orthoHalfHeight": 1.0,
        "viewportClipping": False, "viewportRegion": {"x": 0, "y": 0, "z": 100, "w": 100},
        "screenPixels": {"x": 0, "y": 0}, "visibleSize": {"x": 0, "y": 0}, "screenOffset": {"x": 0, "y": 0},
        "previewResolution": {"x": 960, "y": 640}, "screenExtents": {"x": 0, "y": 0, "width": 0, "height": 0},
        "unitRect": {"x": 0, "y": 0, "width": 1, "height": 1}, "forcePreviewResolution": False}})
extra_prefs, items = {}, None
exec(edit)
objects, container = [], []
def add(path, prefab):
    container.append({"first": path.lower(), "second": {"file": 2, "pathID": len(objects) + 1}})
    for o in prefab:
        o = dict(o)
        o["pathID"] = len(objects) + 1
        objects.append(o)
add("Services/BusyOverlay", json.load(open(content + "/resources/Services/BusyOverlay.json"))["objects"])
add("Widgets/ConfirmDialog", json.load(open(content + "/resources/Widgets/ConfirmDialog.json"))["objects"])
prefs = {"upgrade_damage": 2, "gems": 0, "app_version": 1.2, "content_version": 3.0}
prefs.update(extra_prefs)
# A signed-in account starts analytics, whose common properties ask the catalogue: it gets a document always.
add("Config/items", [{"class": "TextAsset", "fields": {"m_Name": "items", "m_Script": json.dumps(items or {})}}])
add("Config/default_prefs", [{"class": "TextAsset", "fields": {"m_Name": "default_prefs", "m_Script": json.dumps(prefs)}}])
add("Config/ranks", [{"class": "TextAsset", "fields": {"m_Name": "ranks", "m_Script": "[]"}}])
next(o for o in main["objects"] if o.get("class") == "ResourceManager")["fields"]["m_Container"] = container
json.dump(main, open(out, "w"), indent=1)
json.dump({"externals": [{"path": "Library/tavix default resources"}], "objects": objects},
          open(work + "/resources.assets.json", "w"), indent=1)
PY
}

# make_bundle_of EDIT: a bundle of the fixture with the probe's fields edited.
make_bundle_of() {
    rm -rf "$bundle"
    variant "$work/mainData.json" "$1"
    bundle="$(level_bundle "$player" "$tool" "$work/mainData.json" "$resources")" || fail "no bundle"
    for level in level0 level1; do
        build_level "$tool" "$fixture/$level.json" "$bundle/Data/$level" >&2 || fail "tavix-data could not build $level"
    done
    build_level "$tool" "$work/resources.assets.json" "$bundle/Data/resources.assets" >&2 ||
        fail "tavix-data could not build the resources"
}

# fresh_home: a new home (preferences and persistent data) for the next run.
fresh_home() {
    export HOME="$work/home-$1"
    unset XDG_DATA_HOME
    mkdir -p "$HOME"
}

# check SCENARIO LOG: the probe's lines of the run and the stand-in's log against what the scenario must show.
check() {
    printf '%s\n' "$output" >"$work/$1.out"
    python3 - "$1" "$names" "$work/$1.out" "$2" "$seed" "$HOME" "$work" "$content" <<'PY' || fail "scenario $1"
import json, os, plistlib, re, sys
sys.path.insert(0, os.path.join(os.environ["E2E_DIR"]))
from png_rows import load, check_pixels
from dialog_pixels import Dialog, Shot
scenario, names_header, out, log, seed_path, home, work, content = sys.argv[1:9]
names = {n: json.loads('"' + t + '"') for n, t in
         re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', open(names_header).read())}
lines = [l[len("Online: "):] for l in open(out).read().splitlines() if l.startswith("Online: ")]
requests = [json.loads(l) for l in open(log) if l.strip()]
calls = [r for r in requests if r["path"].startswith("/api/")]
seed = json.load(open(seed_path))
errors = []
# The files under the home, hidden folders too (the persistent data and the preferences are below .local).
def found(suffix):
    return [os.path.join(d, f) for d, _, files in os.walk(home) for f in files
            if os.path.join(d, f).endswith(suffix)]
def want(line):
    if line not in lines:
        errors.append("no probe line %r" % line)
def prefix(start):
    found = [l for l in lines if l.startswith(start)]
    if not found:
        errors.append("no probe line starting %r" % start)
    return found[0] if found else ""
session = names["kFieldSession"]
secrets = {session, names["kFieldSignIn1"], names["kFieldSignIn2"], names["kFieldSignIn3"], names["kFieldSignIn4"]}
# Each call's path with its field names in the call table's order.
table = {
    "kPathSignIn": ["kFieldSession", "kFieldSignIn1", "kFieldSignIn2", "kFieldSignIn3", "kFieldSignIn4"],
    "kPathLoadProfile": ["kFieldSession"],
    "kPathSaveProfile": ["kFieldSession", "kFieldProfileValue2", "kStatLevel3", "kStatLevel4", "kFieldTimedItems",
                         "kFieldProfileEntries"],
    "kPathFetchUserEntry": ["kFieldSession", "kFieldEntryNumber"],
    "kPathReportEntry": ["kFieldSession", "kFieldEntryId", "kFieldResults", "kFieldReportNumber"],
    "kPathChangeBalance": ["kFieldSession", "kFieldAmount"],
    "kPathFetchD": ["kFieldSession"],
    "kPathFetchC": ["kFieldSession"],
}
def sent(path_name):
    return [r for r in calls if r["path"] == "/api/" + names[path_name]]
def check_fields(path_name):
    for r in sent(path_name):
        if r["fields"] != [names[f] for f in table[path_name]]:
            errors.append("%s fields %r" % (path_name, r["fields"]))
        for field, value in r["values"].items():
            if field in secrets and not re.fullmatch(r"<[^>]*>", str(value)):
                errors.append("%s: the secret %s is logged as %r" % (path_name, field, value))
done = "done" in lines
if not done:
    errors.append("the probe did not end")
if scenario == "flow":
    order = ["kPathSignIn", "kPathLoadProfile", "kPathSaveProfile", "kPathFetchUserEntry", "kPathReportEntry",
             "kPathChangeBalance", "kPathFetchD", "kPathFetchC"]
    got = [r["path"] for r in calls]
    if got != ["/api/" + names[p] for p in order]:
        errors.append("the calls in order: %r" % got)
    for p in order:
        check_fields(p)
    # The sign-in's session is sent by every later call (the stand-in shows it as a mark of its length).
    marks = {json.dumps(r["values"].get(session)) for r in calls[1:]}
    if len(marks) != 1 or marks == {json.dumps("<empty>")}:
        errors.append("the session of the calls after the sign-in: %r" % marks)
    for step in ["sign-in", "profile-load", "profile-save", "entry", "report", "balance", "stats"]:
        want("reply %s status 1 overlay hidden popup hidden" % step)
    want("send sign-in frame 40 overlay shown icon second")
    want("send profile-save frame 120 overlay shown icon first")
    want("send balance frame 240 overlay shown icon second")  # shown after sending
    want("send stats frame 280 overlay shown icon second")
    if not prefix("account Probe Player balance %d session " % seed["starting_balance"]).endswith(" units"):
        errors.append("the sign-in's account line")
    entry = prefix("entry ")
    if not entry.endswith(" cached the reply"):
        errors.append("the fetched entry was not cached before the callback: %r" % entry)
    if not re.fullmatch(r"balance -?\d+", prefix("balance ")):
        errors.append("the balance line")
    stats = json.loads(prefix("stats ")[len("stats "):] or "{}")
    if sorted(stats) != sorted(["stat%d" % i for i in range(1, 10)] + ["flag"]):
        errors.append("the statistics' members %r" % sorted(stats))
    want("content check registered true")
    want("network available true")
    document = found("/Documents" + names["kConfigFilePrefix"] + names["kContentFileName"] +
                     names["kConfigFileSuffix"])
    if len(document) != 1:
        errors.append("the downloaded document: %r" % document)
    else:
        text = open(document[0], "rb").read()
        if json.loads(text) != seed["content"]:
            errors.append("the downloaded document's text %r" % text[:200])
        want("content finished version 3.5 document %d bytes" % len(text.decode("utf-8")))
    # The stored preferences: the progress tree holds the new content version, written with a point, and no
    # entry is cached once its result was reported.
    plist = [f for f in found(".plist") if "/Library/Preferences/" in f]
    prefs = plistlib.load(open(plist[0], "rb")) if plist else {}
    tree = json.loads(prefs.get(names["kPrefsStoreKeyPrefix"] + names["kConfigFolder"], "{}"))
    if str(tree.get(names["kPrefContentVersion"])) != "3.5":
        errors.append("the stored content version %r" % tree.get(names["kPrefContentVersion"]))
    if names["kEntryCachePrefKey"] in prefs:
        errors.append("an entry is still cached after its report")
    # The save, slowed at the stand-in, is on screen with the overlay's first icon over the scene; the end is not.
    _, _, rows = load(work + "/save.png")
    check_pixels(rows, [((70, 50), (0x2a, 0x6f, 0xdb)), ((90, 70), (0x2a, 0x6f, 0xdb)), ((10, 10), (51, 51, 51))])
    _, _, rows = load(work + "/last.png")
    check_pixels(rows, [((70, 50), (51, 51, 51)), ((10, 10), (51, 51, 51))])
elif scenario == "premium":
    # The catalogue's premium purchase: the balance change asks the stand-in for the signed-in balance less the
    # item's price; the stored balance is the one the reply confirms, then the grant is applied and counted.
    items = json.load(open(work + "/premium_items.json"))
    item = items["boost_gem_crate"]
    price, grant = item["price"], item["grant_amount"]
    balance = seed["starting_balance"] - price
    want("premium try boost_gem_crate true")
    changes = sent("kPathChangeBalance")
    check_fields("kPathChangeBalance")
    if [r["values"].get(names["kFieldAmount"]) for r in changes] != [str(balance)]:
        errors.append("the balance changes sent: %r" % [r["values"] for r in changes])
    bought = prefix("premium bought frame ")
    coins = 7 + grant
    if not bought.endswith(" %s %d %s %d spent %d granted %d" % (names["kPrefPremiumCurrency"], balance,
                                                                   names["kPrefCommonCurrency"], coins, price, grant)):
        errors.append("the purchase's line %r" % bought)
    # Applied in a frame after the one that sent the change, once the reply came.
    if bought and int(bought.split()[3]) <= 6 * 40:
        errors.append("the purchase applied before its reply: %r" % bought)
    plist = [f for f in found(".plist") if "/Library/Preferences/" in f]
    prefs = plistlib.load(open(plist[0], "rb")) if plist else {}
    tree = json.loads(prefs.get(names["kPrefsStoreKeyPrefix"] + names["kConfigFolder"], "{}"))
    if (tree.get(names["kPrefPremiumCurrency"]), tree.get(names["kPrefCommonCurrency"])) != (balance, coins):
        errors.append("the stored balances %r %r" % (tree.get(names["kPrefPremiumCurrency"]),
                                                     tree.get(names["kPrefCommonCurrency"])))
elif scenario == "cached":
    if [r["path"] for r in calls][-1:] != ["/api/" + names["kPathFetchUserEntry"]]:
        errors.append("the first run's last call: %r" % [r["path"] for r in calls][-1:])
    plist = [f for f in found(".plist") if "/Library/Preferences/" in f]
    prefs = plistlib.load(open(plist[0], "rb")) if plist else {}
    cached = prefs.get(names["kEntryCachePrefKey"], "")
    if json.loads(cached or "{}").get("data", {}).get("id") is None:
        errors.append("the entry cache in the preference file: %r" % cached[:200])
elif scenario == "resumed":
    tail = calls[-3:]
    report, fetch = sent("kPathReportEntry"), sent("kPathFetchUserEntry")
    if [r["path"] for r in tail] != ["/api/" + names[p] for p in ("kPathSignIn", "kPathReportEntry",
                                                                   "kPathFetchUserEntry")]:
        errors.append("the second run's calls: %r" % [r["path"] for r in tail])
    check_fields("kPathReportEntry")
    results = json.dumps([names["kAbandonResultFirst"], names["kAbandonResultOther"], names["kAbandonResultOther"]],
                         separators=(",", ":"))
    if report and (report[-1]["values"].get(names["kFieldResults"]) != results or
                   report[-1]["values"].get(names["kFieldReportNumber"]) != "0"):
        errors.append("the abandoned report's values %r" % report[-1]["values"])
    want("reply entry status 1 overlay hidden popup hidden")
elif scenario == "popup":
    want("reply profile-load status 0 overlay hidden popup shown")
    want("popup %s | %s" % (names["kConnectionErrorTitle"], names["kPopupDefaultText"]))
    # The dialog under the toolkit camera: its panel where the prefab puts it, the title and the message from their
    # points, the message's OK button and neither of the question's two; the overlay gone.
    dialog, shot, clear = Dialog(content), Shot(work + "/popup.png", 960, 640), (51, 51, 51)
    try:
        dialog.expect_panel(shot, dialog.fill, dialog.edge, clear)
        for key in ("Title", "Message"):
            dialog.expect_text(shot, key)
        x0, y0, x1, y1, colour = dialog.button("Ok")
        for x, y in ((x0 + 2, y0 + 2), (x1 - 3, y1 - 3)):
            shot.expect("the OK button", x, y, colour)
        # The two overlap the OK button's box; their outer ends show the panel.
        x0, y0, _, y1, _ = dialog.button("Confirm")
        shot.expect("the panel where Confirm would be", x0 + 2, (y0 + y1) // 2, dialog.fill)
        _, y0, x1, y1, _ = dialog.button("Cancel")
        shot.expect("the panel where Cancel would be", x1 - 3, (y0 + y1) // 2, dialog.fill)
        shot.expect("the background", 10, 10, clear)
        # The registry's message is longer than a line: it wraps inside the panel, no ink beside it.
        outside = sum(shot.ink(x0, x1, y0, y1) for x0, x1, y0, y1 in (
            (0, 960, 0, dialog.py0), (0, 960, dialog.py1, 640), (0, dialog.px0, 0, 640), (dialog.px1, 960, 0, 640)))
        if outside:
            errors.append("%d pixels of text ink outside the popup's panel" % outside)
    except AssertionError as e:
        errors.append(str(e))
elif scenario == "held":
    # Given up after the transport's 10 s: code 2 without data, so status 0 and no popup.
    want("reply profile-load status 0 overlay hidden popup hidden")
    held = sent("kPathLoadProfile")
    if len(held) != 1 or held[0]["status"] is not None:
        errors.append("the held load as the stand-in logged it: %r" % held)
elif scenario == "faults":
    want("reply sign-in status 0 overlay hidden popup hidden")
    want("reply profile-load status 0 overlay hidden popup shown")
    want("popup %s | %s" % (names["kConnectionErrorTitle"], names["kPopupDefaultText"]))
    want("reply stats status 0 overlay hidden popup hidden")
    # A body cut short arrives as a reply the client cannot read: status 0, no popup.
    want("reply balance status 0 overlay hidden popup hidden")
if errors:
    print("\n".join(errors))
    print("--- probe lines\n" + "\n".join(lines))
    sys.exit(1)
PY
}
# The flow, the save slowed at the stand-in (on virtual time its answer still comes in the next frame). The probe
# counts its first update as frame 1, the player counts from 0: the save's frame 120 is the player's 119.
fresh_home flow
mkdir -p "$work/backend-flow"
printf '/api/%s all slow 400\n' "$(sed -n 's/.*TEXT(kPathSaveProfile, "\([^"]*\)".*/\1/p' "$names")" >"$work/slow.txt"
start_backend "$work/backend-flow" --seed "$seed" --clock "2027-03-01T12:00:00Z" --faults "$work/slow.txt"
make_bundle_of ''
run_bundle "$bundle" 240 --screen 160x120@1 --virtual-time --frame-clock 0.05 --frames 900 --backend "$BACKEND_URL" \
    --screenshot-at "119:$work/save.png" --screenshot "$work/last.png"
expect_status "$status" 0 "tavix-player, the flow"
expect_clean_log
check flow "$BACKEND_LOG"
stop_backend

# The same flow again on a fresh stand-in and home: the probe's lines repeat to the byte.
grep '^Online: ' "$work/flow.out" >"$work/flow.lines"
fresh_home again
mkdir -p "$work/backend-again"
start_backend "$work/backend-again" --seed "$seed" --clock "2027-03-01T12:00:00Z" --faults "$work/slow.txt"
run_bundle "$bundle" 240 --screen 160x120@1 --virtual-time --frame-clock 0.05 --frames 900 --backend "$BACKEND_URL" \
    >/dev/null
expect_status "$status" 0 "tavix-player, the flow again"
[ "$(grep '^Online: ' <<<"$output")" = "$(cat "$work/flow.lines")" ] || fail "the second flow logged other lines"
stop_backend

# A premium purchase of an ordinary item through the catalogue, its balance change against the stand-in.
fresh_home premium
mkdir -p "$work/backend-premium"
cat >"$work/premium_items.json" <<'JSON'
{"boost_gem_crate": {"currency": "gems", "levelled": false, "price": 30, "effects": "grant_coins",
                     "grant_amount": 45, "kind": "reward", "required_rank": 0}}
JSON
start_backend "$work/backend-premium" --seed "$seed" --clock "2027-03-01T12:00:00Z"
make_bundle_of 'probe["m_Steps"] = 6; probe["m_PremiumItem"] = "boost_gem_crate"; extra_prefs = {"coins": 7}
items = json.load(open(work + "/premium_items.json"))'
run_bundle "$bundle" 240 --screen 160x120@1 --virtual-time --frame-clock 0.05 --frames 600 --backend "$BACKEND_URL"
expect_status "$status" 0 "tavix-player, the premium purchase"
expect_clean_log
check premium "$BACKEND_LOG"
stop_backend

# Back from the background (SIGUSR1 twice, on real time) the services run a content check: its version call
# reaches the stand-in.
fresh_home pause
mkdir -p "$work/backend-pause"
start_backend "$work/backend-pause" --seed "$seed" --clock "2027-03-01T12:00:00Z"
make_bundle_of 'probe["m_Steps"] = 0'
log="$work/pause.log"
(cd "$bundle" && exec ./tavix-player --screen 160x120@1 --headless --backend "$BACKEND_URL" >"$log" 2>&1) &
pid=$!
wait_for_line "$log" "Online: done" "$pid" "tavix-player"
grep -q "/api/$(sed -n 's/.*TEXT(kPathFetchC, "\([^"]*\)".*/\1/p' "$names")" "$BACKEND_LOG" &&
    fail "a version call before the background"
kill -USR1 "$pid"
wait_for_line "$log" "-> applicationDidEnterBackground()" "$pid" "tavix-player"
kill -USR1 "$pid"
wait_for_line "$log" "-> applicationDidBecomeActive()" "$pid" "tavix-player"
version_path="/api/$(sed -n 's/.*TEXT(kPathFetchC, "\([^"]*\)".*/\1/p' "$names")"
for _ in $(seq 1 300); do
    grep -q "\"path\":\"$version_path\"" "$BACKEND_LOG" && break
    sleep 0.1
done
kill -TERM "$pid"
wait_exit "$pid" 60 "$log"
grep -q "\"path\":\"$version_path\"" "$BACKEND_LOG" || { cat "$log"; fail "no version call after the foreground"; }
output="$(cat "$log")"
expect_clean_log
stop_backend

 is reported as abandoned by the next request.
fresh_home cached
mkdir -p "$work/backend-cached"
start_backend "$work/backend-cached" --seed "$seed" --clock "2027-03-01T12:00:00Z"
make_bundle_of 'probe["m_Steps"] = 4'
run_bundle "$bundle" 240 --screen 160x120@1 --virtual-time --frame-clock 0.05 --frames 600 --backend "$BACKEND_URL"
expect_status "$status" 0 "tavix-player, the run that leaves the entry"
expect_clean_log
check cached "$BACKEND_LOG"
# A new account on the same device: the name of the first is taken at the stand-in.
make_bundle_of 'probe["m_ResumeEntry"] = True; probe["m_PlayerName"] = "Probe Second"'
run_bundle "$bundle" 240 --screen 160x120@1 --virtual-time --frame-clock 0.05 --frames 600 --backend "$BACKEND_URL"
expect_status "$status" 0 "tavix-player, the run that reports it"
expect_clean_log
check resumed "$BACKEND_LOG"
stop_backend

# A failed profile load leaves the connection popup on the screen (the probe keeps it up).
fresh_home popup
mkdir -p "$work/backend-popup"
printf '/api/%s all status 500\n' "$(sed -n 's/.*TEXT(kPathLoadProfile, "\([^"]*\)".*/\1/p' "$names")" >"$work/load.txt"
start_backend "$work/backend-popup" --seed "$seed" --clock "2027-03-01T12:00:00Z" --faults "$work/load.txt"
make_bundle_of 'probe["m_Steps"] = 2; probe["m_KeepPopup"] = True; toolkit_camera()'
run_bundle "$bundle" 240 --screen 960x640@1 --virtual-time --frame-clock 0.05 --frames 200 --backend "$BACKEND_URL" \
    --screenshot "$work/popup.png"
expect_status "$status" 0 "tavix-player, the failed load"
expect_clean_log
check popup "$BACKEND_LOG"
stop_backend

# A held connection on real time (a request holds the virtual clock, so it would never run out there): the
# transport gives up after its 10 s, in a run of 900 frames at the display's 60 a second.
fresh_home held
mkdir -p "$work/backend-held"
printf '/api/%s all hold\n' "$(sed -n 's/.*TEXT(kPathLoadProfile, "\([^"]*\)".*/\1/p' "$names")" >"$work/hold.txt"
start_backend "$work/backend-held" --seed "$seed" --clock "2027-03-01T12:00:00Z" --faults "$work/hold.txt"
make_bundle_of 'probe["m_Steps"] = 2'
run_bundle "$bundle" 240 --screen 160x120@1 --frames 900 --backend "$BACKEND_URL" >/dev/null
expect_status "$status" 0 "tavix-player, the held load"
expect_clean_log
check held "$BACKEND_LOG"
stop_backend

# The faults: a quiet and a loud HTTP error, a body that is no JSON and one cut short, on frames of 1 s. (A held
# connection holds the virtual clock until it ends, so the transport's time limit is shown by services_tests.)
fresh_home faults
mkdir -p "$work/backend-faults"
path_of() { sed -n "s/.*TEXT($1, \"\\([^\"]*\\)\".*/\\1/p" "$names"; }
cat >"$work/faults.txt" <<FAULTS
/api/$(path_of kPathSignIn) all status 500
/api/$(path_of kPathLoadProfile) all status 500
/api/$(path_of kPathFetchD) all garbage
/api/$(path_of kPathChangeBalance) all cut
FAULTS
start_backend "$work/backend-faults" --seed "$seed" --clock "2027-03-01T12:00:00Z" --faults "$work/faults.txt"
make_bundle_of 'probe["m_StepFrames"] = 3'
run_bundle "$bundle" 240 --screen 160x120@1 --virtual-time --frame-clock 1 --frames 200 --backend "$BACKEND_URL"
expect_status "$status" 0 "tavix-player, the faults"
expect_clean_log
check faults "$BACKEND_LOG"
stop_backend
grep -q "Probe Player" "$work/backend-flow/backend.log" && fail "the stand-in's log holds the sign-in text"
echo "PASS"
