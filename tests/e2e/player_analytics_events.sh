#!/usr/bin/env bash
# The game's analytics events in tavix-player against tavix-backend, which stores the publisher's analytics uploads.
# The game's built Data plays the fixture scene of tests/fixtures/analytics_events in place of the boot scene: the
# probe E2E.AnalyticsProbe signs in and loads the profile through the online manager, which starts the analytics
# component; ten frames on it tracks a fight from fight data holding the signed-in account with three segments,
# finishes it, starts a second fight from the profile alone and buys the damage upgrade through the catalogue. The
# player goes to the background at 6 s on the host clock and quits at its last frame; a second run on the same home starts again.
# The stored preference file (the common properties' text, the session's number and length) and the stand-in's
# analytics events (the game's, in order, with their property keys and values) are computed from the documents,
# the seed, --date and the probe's segments.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
export TAVIX_BACKEND="$6"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
fixture="$source_dir/tests/fixtures/analytics_events"
work="$(mktemp -d)"
bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle" "$work"' EXIT
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"

# The fixture scene in place of the boot scene: the staged mainData's managers and resource map, the boot scene's
# objects left out.
python3 - "$stage" "$source_dir" "$fixture" "$bundle" <<'PY' || fail "no fixture level"
import json, os, sys
stage, source, fixture, bundle = sys.argv[1:5]
sys.path.insert(0, os.path.join(source, "tests/e2e"))
from fixture_scene import resolver, staged_main
main, resources_file, resources, _ = staged_main(stage, source)
resolve = resolver({"resource:": (resources_file, resources)})
main["objects"] += resolve(json.load(open(os.path.join(fixture, "probe.json")))["objects"], resources_file)
for o in main["objects"]:
    if o["class"] == "BuildSettings":
        o["fields"]["levels"] = ["Assets/Scenes/AnalyticsFixture.scene"]
json.dump(main, open(os.path.join(bundle, "mainData.json"), "w"))
PY
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the fixture's mainData"
rm -f "$bundle/mainData.json"

export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME" "$work/backend"
date="2030-01-01T00:00:00Z"
frames=500  # 8.3 s of the host clock, the background at 6 s
printf '# when event\n6 background\n7 foreground\n' >"$work/events.txt"
start_backend "$work/backend" --seed "$source_dir/tools/backend/tests/data/seed.json" --clock "$date"
# The publisher's settings (the development document's, the analytics project and key among them) in the home's
# preferences, the SDK's domain the stand-in's host and port.
prefs="$(app_home "$HOME")/Library/Preferences/tavix-player.plist"
mkdir -p "$(dirname "$prefs")"
python3 - "$source_dir/content/settings/development.json" "$prefs" "${BACKEND_URL#http://}" <<'PY' || fail "no settings"
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = {k: v for k, v in settings.items() if k.startswith("services.publisher.")}
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
play() {
    local name="$1"
    run_bundle "$bundle" 240 --virtual-time --frame-clock 0.05 --date "$date" --backend "$BACKEND_URL" \
        --app-events "$work/events.txt" --frames "$frames" >"$work/$name.txt"
    expect_status "$status" 0 "tavix-player ($name)"
    expect_clean_log
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    cp "$prefs" "$work/$name.plist" ||
        fail "$name: no preference file"
}
play first
play second
stop_backend
"$TAVIX_BACKEND" dump "$work/backend/backend.sqlite" analytics_events >"$work/events.json" ||
    fail "tavix-backend dump analytics_events ended with status $?"
"$TAVIX_BACKEND" dump "$work/backend/backend.sqlite" accounts >"$work/accounts.json" ||
    fail "tavix-backend dump accounts ended with status $?"

python3 - "$source_dir" "$work" "$date" <<'PY' || fail "the analytics events are not the ones the inputs give"
import calendar, hashlib, json, os, plistlib, re, sys, time
source, work, date = sys.argv[1:4]
names = {}
folder = os.path.join(source, "game/names")
text = "".join(open(os.path.join(folder, f)).read() for f in sorted(os.listdir(folder)) if f.endswith(".h"))
names.update({n: json.loads('"' + t + '"') for n, t in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', text)})
same = re.findall(r'SAME\((\w+),\s*(\w+)', text)
for _ in range(3):
    names.update({n: names[o] for n, o in same if o in names})
N = lambda *keys: [names[k] for k in keys]
content = os.path.join(source, "content")
items = json.load(open(os.path.join(content, "config/items.json")))
defaults = json.load(open(os.path.join(content, "config/default_prefs.json")))
stats = json.load(open(os.path.join(content, "config", names["StatsConfigName"] + ".json")))
errors = []
def check(what, got, expected):
    if got != expected:
        errors.append("%s: %r, expected %r" % (what, got, expected))

runs = {n: open(os.path.join(work, n + ".txt")).read() for n in ("first", "second")}
probe = {n: [l[len("Analytics: "):] for l in t.splitlines() if l.startswith("Analytics: ")] for n, t in runs.items()}
plists = {n: plistlib.load(open(os.path.join(work, n + ".plist"), "rb")) for n in runs}
game_names = {names[k] for k in names if k.startswith("AnalyticsEventType")}
E = lambda k: names["AnalyticsEventType" + k]

# The order the SDK took the game's events in, each run; the stand-in stores an upload's events by collection.
expected = {"first": [E("Session"), E("FightStart")] + [E("ProfileStats")] * 3 +
                     [E("FightEnd"), E("FightStart"), E("ResourceChange"), E("ItemUpgrade")],
            "second": [E("Session"), E("Session")]}
for run, lines in runs.items():
    taken = re.findall(r"^PELK DEBUG <[^>]*> adding event to collection (\S+)$", lines, re.M)
    check("the %s run's events as the SDK took them" % run, [c for c in taken if c in game_names], expected[run])
def grouped(seq):
    return sorted(seq, key=seq.index)
rows = json.load(open(os.path.join(work, "events.json")))
ours = [(r["collection"], json.loads(r["event"])) for r in rows if r["collection"] in game_names]
check("the stored events", [c for c, _ in ours], grouped(expected["first"]) + grouped(expected["second"]))
if errors:
    print("\n".join(errors))
    sys.exit(1)
stored = {}
for collection, event in ours:
    stored.setdefault(collection, []).append(event)

# Every event carries the 40 common properties in their first-run order, then its own, then the SDK's.
first_run = N("CommonPropStoredText", "CommonPropPremiumBalance", "CommonPropPremiumTotalA", "CommonPropPremiumTotalB",
              "CommonPropCommonBalance", "CommonPropCommonTotalA", "CommonPropCommonTotalB", "CommonPropCounter1",
              "CommonPropCounter2", "CommonPropCounter3", "CommonPropCounter4", "CommonPropCounter5",
              "CommonPropCounter6", "CommonPropPlaceholder", "CommonPropSpareA", "CommonPropLastDate", "CommonPropRank",
              "CommonPropProfileLevel1", "CommonPropSpareB", "CommonPropSpareC", "CommonPropUserNumber",
              "CommonPropProfileValue5", "CommonPropSpareD", "CommonPropSpareE", "CommonPropSessionGate",
              "CommonPropStoredFlag", "CommonPropStoredTextB", "CommonPropStoredTextC", "CommonPropStoredNumberA",
              "CommonPropStoredNumberB", "CommonPropStoredNumberC", "CommonPropRankValue", "CommonPropStoredNumberD",
              "CommonPropStoredNumberE", "CommonPropStoredNumberF", "CommonPropProfileValue7", "CommonPropItemValue",
              "CommonPropProfileLevel4", "CommonPropProfileLevel3", "CommonPropProfileLevel2")
counters = N(*("CommonPropCounter%d" % i for i in range(1, 7)))
def own(what, event, keys):
    listed = list(event)
    check(what + ": the common keys", listed[:40], first_run)
    for counter in counters:
        check(what + ": " + counter, event.get(counter), 0)
    mine = listed[40:40 + len(keys)]
    check(what + ": its own keys", mine, keys)
    return [event.get(k) for k in keys]

# The probe's profile: the six numbers, the entry count and the entries with their named values.
line = next(l for l in probe["first"] if l.startswith("profile "))
numbers = [int(x) for x in line.split()[1:8]]
level1, level2, level3, level4, value5, value7, count = numbers
entries = [[int(x) for x in e.split()[:3]] + [[(v.split(":")[0], int(v.split(":")[1])) for v in e.split()[3:]]]
           for e in line.split(" entry ")[1:]]
check("the profile's entry count", count, len(entries))

# The account the stand-in made in the first run (the first outside its roster; the second run signs up under
# another name): its points are the common user number (the account record's first number), its session follows
# from its number on a fixed clock, and analytics carries the session's SHA-1 only.
fight_start, lobby_start = stored[E("FightStart")]
made = sorted((a for a in json.load(open(os.path.join(work, "accounts.json"))) if not a["roster"]), key=lambda a: a["id"])
if len(made) != 2 or made[1]["name"] != made[0]["name"] + " again":
    sys.exit("not the two accounts of the two runs at the stand-in: %r" % made)
check("the common user number", fight_start[names["CommonPropUserNumber"]], made[0]["points"])
account = made[0]["id"]
session = hashlib.sha256(("tavix-backend session %d" % account).encode()).digest()[:16].hex()
user = hashlib.sha1(session.encode()).hexdigest()
if session in open(os.path.join(work, "events.json")).read():
    errors.append("the account's session left in an event")
start = calendar.timegm(time.strptime(date, "%Y-%m-%dT%H:%M:%SZ"))
epoch_ticks = 621355968000000000
def ticks_of(text, prefix):
    if not text.startswith(prefix):
        errors.append("%r does not start with %r" % (text, prefix))
        return 0
    ticks = int(text[len(prefix):])
    host = float(re.search(r"host clock ([0-9.]+) s", runs["first"]).group(1))
    if not epoch_ticks + start * 10**7 <= ticks <= epoch_ticks + int((start + host) * 10**7):
        errors.append("%r is not within the run's clock" % text)
    return ticks

header = N("TrackerIdKey", "TrackerModeKey", "TrackerUserKey", "TrackerNumberAKey", "TrackerNumberBKey",
           "TrackerFlagAKey", "TrackerFlagBKey")
got = own("the first fight's start", fight_start, header)
fight_id = got[0]
fight_ticks = ticks_of(fight_id, user + "_" + user + "_")
check("the first fight's header", got[1:], [names["FightStartText1"], user, level1, value5, False, True])
check("the first fight's end", own("the first fight's end", stored[E("FightEnd")][0], header), got)
got = own("the second fight's start", lobby_start, header)
check("the second fight's id", ticks_of(got[0], user + "_" + names["FightStartText4"] + "_"), fight_ticks)
check("the second fight's header", got[1:], [names["FightStartText5"], names["NoneText"], level1, value5, False, False])
for what, event in (("the first fight's start", fight_start), ("the first fight's end", stored[E("FightEnd")][0])):
    for key, value in (("CommonPropProfileLevel1", level1), ("CommonPropProfileLevel2", level2),
                       ("CommonPropProfileLevel3", level3), ("CommonPropProfileLevel4", level4),
                       ("CommonPropProfileValue5", value5), ("CommonPropProfileValue7", value7),
                       ("CommonPropItemValue", items[names["kItemEnergy"]]["levels"][level1]["value"])):
        check("%s: %s" % (what, key), event[names[key]], value)

# One statistics event per segment: the profile's entries, three kinds each, then one per named value.
def entry(kind, text, position, config):
    return dict(zip(N("EntryKindKey", "EntryTextKey", "EntryIndexKey", "EntryConfigIdKey"), (kind, text, position, config)))
listed = []
for position, (a, b, c, values) in enumerate(entries):
    for kind, section, number in (("StatKindText1", "StatsSectionKey1", b), ("StatKindText2", "StatsSectionKey2", c),
                                  ("StatKindText3", "StatsSectionKey3", a)):
        config = stats[names[section]][names["StatsSubsectionKey"]][number][names["StatsConfigIdKey"]]
        listed.append(entry(names[kind], str(number), position, config))
    for name, value in values:
        level = stats[names["StatsNamedSectionKey"]][names["StatsNamedSubsectionKey"]][level1]
        config = level[name][names["StatsNamedPrefix"] + str(value)][names["StatsConfigIdKey"]]
        listed.append(entry(names["StatKindText4"], name + names["StatsNamedJoin"] + str(value), position, config))
for n, event in enumerate(stored[E("ProfileStats")]):
    got = own("statistics %d" % n, event, N("StatsFightIdKey", "StatsIndexKey", "StatsListKey", "StatsReportIdKey"))
    check("statistics %d" % n, got[:3], [fight_id, None, listed])
    check("statistics %d's report id" % n, ticks_of(got[3], user + "_"), fight_ticks)

# The purchase: the damage upgrade's first level from the default store, paid in the common currency.
upgrade = names["kItemUpgradeA"]
level = int(defaults[upgrade])
price = items[upgrade]["levels"][level]["level_price"]
coins = int(defaults[names["kPrefCommonCurrency"]]) - price
check("the probe's purchase", [l for l in probe["first"] if l.startswith("bought ")][0].split()[:3],
      ["bought", upgrade, "true"])
resource = stored[E("ResourceChange")][0]
got = own("the resource event", resource, N("ResourceIdKey", "ResourceListKey"))
check("the resource event's id", ticks_of(got[0], user + "_"), fight_ticks)
check("the resource event's entries", got[1], [dict(zip(N("ResourceEntryNameKey", "ResourceEntrySecondKey",
                                                           "ResourceEntryAmountKey"), (upgrade, None, level + 1)))])
got = own("the upgrade event", stored[E("ItemUpgrade")][0],
          N("UpgradeItemKey", "UpgradeLinkedIdKey", "UpgradeCommonPriceKey", "UpgradeFlagKey", "UpgradeDetailKey"))
check("the upgrade event", got, [names["kAnalyticsItemPrefix"] + upgrade, resource[names["ResourceIdKey"]], price, True,
                                 names["kAnalyticsPurchaseContext"]])
for what, event in (("the resource event", resource), ("the upgrade event", stored[E("ItemUpgrade")][0])):
    check(what + ": the common balance", event[names["CommonPropCommonBalance"]], coins)
    check(what + ": the spent total", event[names["CommonPropCommonTotalA"]], price)
    check(what + ": the premium balance", event[names["CommonPropPremiumBalance"]], int(defaults[names["kPrefPremiumCurrency"]]))

# The sessions: the first run's one numbered by the millisecond part of the local time; the second run reports the
# stored one, then its own.
def saved(run):
    return plists[run][names["SessionNumberKey"]], plists[run][names["SessionLengthKey"]]
number, length = saved("first")
first_session, previous, second_session = stored[E("Session")]
session_keys = N("SessionPreviousKey", "SessionNumberKey", "SessionFlagKey")
got = own("the first session", first_session, session_keys)
check("the first session", [got[0], got[2]], [False, False])
check("the first session's number", got[1], number)
if not (float(number).is_integer() and 0 <= number <= 999):
    errors.append("the session number %r is no millisecond part" % number)
if length <= 6:
    errors.append("the session's length %r is not past the background at 6 s" % length)
got = own("the previous session", previous, N("SessionPreviousKey", "SessionNumberKey", "SessionLengthKey",
                                              "SessionFlagKey"))
check("the previous session", [got[0], got[1], round(got[2], 3), got[3]], [True, number, round(length, 3), False])
got = own("the second session", second_session, session_keys)
check("the second session", [got[0], got[1], got[2]], [False, saved("second")[0], False])

# The stored common properties: the 40 keys in their first-run order, the counters and the purchase's totals.
common = json.loads(plists["first"][names["CommonPropsPrefKey"]])
check("the stored common keys", list(common), first_run)
for counter in counters:
    check("the stored " + counter, common[counter], 0)
check("the stored spent total", common[names["CommonPropCommonTotalA"]], price)
check("the stored common balance", common[names["CommonPropCommonBalance"]], coins)
check("the stored profile level", common[names["CommonPropProfileLevel1"]], level1)
check("the second run's stored common keys", list(json.loads(plists["second"][names["CommonPropsPrefKey"]])), first_run)
if errors:
    print("\n".join(errors))
    print("--- probe lines\n" + "\n".join("%s: %s" % (n, l) for n in probe for l in probe[n]))
    sys.exit(1)
PY
echo "PASS"
