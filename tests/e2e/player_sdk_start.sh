#!/usr/bin/env bash
# The publisher SDK's start-up from the game's services in tavix-player on virtual time, twice on one home, against
# the stand-in playing the publisher's services. tests/fixtures/sdk_start_probe holds a probe scene (the achievement
# reporter with the probe E2E.SdkStartProbe, the reminder scheduler, the sign-in behaviour, and an object UiCamera
# whose E2E.SdkBadgeProbe takes the badge message) and the game-services file (the launch achievement and one more).
# The probe starts the services, whose SDK object wakes the bootstrap; the configuration class takes its members from
# the settings, which the home's preferences hold (the development settings document's values, the first text the
# stand-in's host and port), so the SDK starts with them. Script messages send the user, login and notification-count
# events to the SDK object before and after the SDK's own ready event, and an unknown, an empty and a long name.
# The test checks the launch preference from the first run on, the first-launch then the returning line, the
# analytics start in the second run only, each event's line and its one forward, the badge lines, the sign-in
# behaviour's and the reporter's lines, the reminder in the home's notification store (and in the second run the
# badge-clearing entry first), the game-services store (the launch achievement complete, the other at 40 and then
# 50), the stand-in's session checks under the settings' game id with the first run's marketing resources fetch, and
# that no line holds the API key.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
export TZ="Etc/GMT-3"  # three hours east of UTC: the start day is the same, the fire hour is not
mkdir -p "$HOME"
identifier="com.tavix.sdkstart"
app_home="$XDG_DATA_HOME/tavix/$identifier"
prefs="$app_home/Library/Preferences/$identifier.plist"
date="2030-01-01T00:00:00Z"
frames=600  # 30 s of the host clock at a twentieth of a second a frame
names_dir="$(dirname "$0")/../../game/names"

bundle="$(level_bundle "$player" "$tool" "$fixture/mainData.json")" || fail "no bundle"
mkdir -p "$bundle/PelladromeSDK.bundle"
printf '<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>%s</string></dict></plist>\n' \
    "$identifier" >"$bundle/Info.plist"
cp "$settings" "$bundle/PelladromeSDK.bundle/settings.json" || fail "no SDK settings document"

# The registry's texts, by constant (TEXT and the SDK's own through SAME).
python3 - "$names_dir" "$work/names.json" <<'PY' || fail "the registry could not be read"
import json, re, sys, pathlib
texts = {}
for header in pathlib.Path(sys.argv[1]).glob("*.h"):
    source = re.sub(r"\\\n", " ", header.read_text())
    for name, text in re.findall(r'TEXT\((\w+),\s*"((?:[^"\\]|\\.)*)"', source):
        texts.setdefault(name, bytes(text, "utf-8").decode("unicode_escape"))
# A SAME row names another constant; its text is that one's, followed to a TEXT row.
sames = dict(re.findall(r"SAME\((\w+),\s*(\w+)", "".join(
    re.sub(r"\\\n", " ", h.read_text()) for h in pathlib.Path(sys.argv[1]).glob("*.h"))))
for name, other in sames.items():
    seen = set()
    while other in sames and other not in seen:
        seen.add(other)
        other = sames[other]
    texts[name] = texts.get(other, other)
json.dump(texts, open(sys.argv[2], "w"))
PY
text() {
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]], end="")' "$work/names.json" "$1" ||
        fail "no registry text $1"
}
game_id="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["services.publisher.game_id"])' "$settings")"
api_key="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["services.publisher.api_key"])' "$settings")"
[ -n "$game_id" ] && [ -n "$api_key" ] || fail "the settings document has no game id or key"

python3 - "$seed_source" "$work/seed.json" "$game_id" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["publisher"]["game_id"] = int(sys.argv[3])
json.dump(seed, open(sys.argv[2], "w"))
PY

# The events by name to the SDK object: three before the SDK's ready event, the same three after it, and names
# outside the bootstrap's table.
sdk_object="$(text kSdkObjectName)"
method="$(text kSdkEventMethodName)"
user_event="$(text kSdkEventUserChanged)"
login_event="$(text kSdkEventLoginComplete)"
count_event="$(text kSdkEventNotificationCount)"
long_event="$(printf 'L%.0s' $(seq 60000))"
{
    printf '# when\tobject\tmethod\tkind\tvalue\n'
    for when in f2 f300; do
        for event in "$user_event" "$login_event" "$count_event"; do
            printf '%s\t%s\t%s\ttext\t%s\n' "$when" "$sdk_object" "$method" "$event"
        done
    done
    printf 'f310\t%s\t%s\ttext\tPELK_API_EVENT_NOT_IN_THE_TABLE\n' "$sdk_object" "$method"
    printf 'f320\t%s\t%s\n' "$sdk_object" "$method"
    printf 'f330\t%s\t%s\ttext\t%s\n' "$sdk_object" "$method" "$long_event"
} >"$work/events.txt"

# seed_settings HOSTPORT: the settings into the home's preferences, the first text the stand-in's host and port.
seed_settings() {
    mkdir -p "$(dirname "$prefs")"
    python3 - "$settings" "$prefs" "$1" <<'PY' || fail "the settings were not put in the preferences"
import json, os, plistlib, sys
settings = json.load(open(sys.argv[1]))
path = sys.argv[2]
prefs = plistlib.load(open(path, "rb")) if os.path.exists(path) else {}
for key, value in settings.items():
    if key.startswith("services.publisher.") or key.startswith("services.web_poster."):
        prefs[key] = value
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(path, "wb"))
PY
}

# play NAME [SERVICES]: a run against a fresh stand-in with the game-services file SERVICES (the fixture's by
# default); $output the log, $requests the stand-in's request log.
play() {
    local name="$1" services="${2:-$fixture/game_services.json}" hostport
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$work/seed.json" --clock "$date"
    hostport="${BACKEND_URL#http://}"
    seed_settings "$hostport"
    run_bundle "$bundle" 240 --virtual-time --frame-clock 0.05 --frames "$frames" --date "$date" \
        --backend "$BACKEND_URL" --game-services "$services" \
        --script-messages "$work/events.txt" >"$work/$name/output.txt"
    [ "$status" = 0 ] || cat "$work/$name/output.txt"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    requests="$(cat "$BACKEND_LOG")"
    cp "$prefs" "$work/$name/prefs.plist"
    cp "$app_home/Library/LocalNotifications.plist" "$work/$name/notifications.plist" 2>/dev/null ||
        fail "$name: no local-notification store"
    printf '%s\n' "$output" >"$work/$name/log.txt"
    printf '%s\n' "$requests" >"$work/$name/requests.txt"
}

play first
play second
python3 - "$work" "$work/names.json" "$api_key" "$game_id" "$long_event" "$app_home" <<'PY' || fail "the checks above failed"
import json, plistlib, re, sqlite3, sys, datetime
work, names_path, api_key, game_id, long_event, app_home = sys.argv[1:7]
t = json.load(open(names_path))
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

def lines_of(run):
    return open(f"{work}/{run}/log.txt", encoding="utf-8", errors="replace").read().split("\n")

def count(lines, text):
    return sum(1 for line in lines if line == text)

def index(lines, text):
    return lines.index(text) if text in lines else -1

# The SDK's debug lines name their source line, which moves with every edit of the wrapper: it is left out.
confirm = "PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper.cpp> API: confirm message recieved for "
forward = "PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper.cpp> forwarding API event to Tavix "
sent = {t["kSdkEventUserChanged"]: 2, t["kSdkEventLoginComplete"]: 2, t["kSdkEventNotificationCount"]: 2,
        "PELK_API_EVENT_NOT_IN_THE_TABLE": 1, "": 1, long_event: 1}
reminder_line = re.compile(re.escape(t["kLogReminderScheduledPrefix"]) + r"(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)"
                           + re.escape(t["kLogReminderScheduledMiddle"]) + r"(.*)$")
reminder_texts = [t["kReminderText1"], t["kReminderText2"], t["kReminderText3"]]
reference = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
zone = datetime.timezone(datetime.timedelta(hours=3))

for number, run in enumerate(["first", "second"], 1):
    lines = [re.sub(r"\.cpp:\(\d+\)>", ".cpp>", line) for line in lines_of(run)]
    prefs = plistlib.load(open(f"{work}/{run}/prefs.plist", "rb"))
    check(prefs.get(t["kPrefSdkLaunched"]) == 1, f"{run}: the launch preference is not the integer 1")
    check(count(lines, f"SDK start: run {number}") == 1, f"{run}: the probe did not count run {number}")
    first, returning = count(lines, t["kLogSdkFirstLaunch"]), count(lines, t["kLogSdkReturning"])
    check((first, returning) == ((1, 0) if number == 1 else (0, 1)), f"{run}: launch lines {first} {returning}")
    ready = index(lines, t["kLogSdkReady"])
    check(ready >= 0 and count(lines, t["kLogSdkReady"]) == 1, f"{run}: not one ready line")
    starts = [i for i, line in enumerate(lines) if line == t["kLogSdkAnalyticsStart"]]
    if number == 1:
        check(starts == [], f"{run}: analytics started on the first launch")
    else:
        check(len(starts) == 1 and starts[0] > ready, f"{run}: the analytics start is not once after ready")
    # Every event is confirmed to the SDK once for each time it arrived, by the SDK or by a script message.
    for name in set(sent) | {t["kSdkEventReady"]}:
        arrived = sent.get(name, 0) + count(lines, forward + name)
        check(count(lines, confirm + name) == arrived,
              f"{run}: {name[:40]!r} confirmed {count(lines, confirm + name)} times, arrived {arrived}")
    check(count(lines, forward + t["kSdkEventReady"]) == 1, f"{run}: the SDK's ready event came other than once")
    event = t["kLogSdkEventPrefix"]
    user_lines = [(i, l) for i, l in enumerate(lines) if l.startswith(event + t["kSdkEventUserChanged"])]
    check(len(user_lines) == 2, f"{run}: not two user lines")
    if len(user_lines) == 2:
        before, after = user_lines
        check(before[0] < ready and before[1].endswith(t["kLogSdkUserIdInfix"] + "-1"),
              f"{run}: the early user event is not -1 before ready: {before}")
        check(after[0] > ready and re.search(re.escape(t["kLogSdkUserIdInfix"]) + r"\d+$", after[1]) is not None,
              f"{run}: the later user event has no id of the SDK's: {after}")
    names_after = [l for i, l in enumerate(lines) if i > ready and l.startswith(t["kLogSdkUserNamePrefix"])]
    check(len(names_after) == 1 and len(names_after[0]) > len(t["kLogSdkUserNamePrefix"]),
          f"{run}: no user name after ready: {names_after}")
    check(count(lines, t["kLogSdkUserNamePrefix"]) == 1, f"{run}: the early login's name is not none")
    check(count(lines, t["kLogSdkNotificationCount"]) == 2, f"{run}: not two notification-count lines")
    check(sum(1 for l in lines if re.fullmatch(r"SDK start: badge \d+", l)) == 2, f"{run}: not two badge lines")
    check(not any(l.startswith(event + "PELK_API_EVENT_NOT_IN_THE_TABLE") or l == event or
                  l.startswith(event + "LLLL") for l in lines), f"{run}: a name outside the table was handled")
    # The sign-in behaviour, then the reporter: the launch achievement and the other one's progress.
    check(count(lines, t["kLogSignInOk"]) == 1, f"{run}: the sign-in behaviour did not sign in")
    loaded = t["kLogGcNoAchievements"] if number == 1 else t["kLogAchievementsPrefix"] + "2" + t["kLogAchievementsLoadedSuffix"]
    check(count(lines, loaded) == 1, f"{run}: no line {loaded!r}")
    # The platform answers a report of an achievement already complete with a failure.
    report = t["kLogReportOk"] if number == 1 else t["kLogReportFailed"]
    check(count(lines, report) == 1, f"{run}: no line {report!r}")
    check(count(lines, f"SDK start: progress run {number} false") == 1, f"{run}: the progress step is missing")
    check(count(lines, t["kLogProgressReported"]) == 1, f"{run}: the progress was not reported once")
    percent = 40 if number == 1 else 50
    check(count(lines, f"SDK start: loaded 2 tavix.rounds_won {percent} launch completed true") == 1,
          f"{run}: the reloaded list does not hold {percent} and the completed launch achievement")
    # The reminder: its line, the count, and the home's store.
    matches = [reminder_line.match(l) for l in lines]
    matches = [m for m in matches if m]
    check(len(matches) == 1, f"{run}: not one reminder line")
    check(count(lines, t["kLogRemindersCleared"]) == (0 if number == 1 else 1), f"{run}: the clearing line")
    check(count(lines, t["kLogScheduledCountPrefix"] + ("1" if number == 1 else "2")) == 1, f"{run}: the count line")
    if matches:
        month, day, year, hour, minute, second, text = matches[0].groups()
        fire = datetime.datetime(int(year), int(month), int(day), int(hour), int(minute), int(second), tzinfo=zone)
        # The start is 2030-01-01 03:00 in the zone, so two calendar days later is the 3rd.
        check((fire.year, fire.month, fire.day, fire.minute) == (2030, 1, 3, 11) and 16 <= fire.hour <= 20,
              f"{run}: the reminder is not at minute 11 of an evening hour on the 3rd: {fire}")
        check(text in reminder_texts, f"{run}: not one of the three texts: {text}")
        store = plistlib.load(open(f"{work}/{run}/notifications.plist", "rb"))
        # The clearing one fired at once and left the store; the first run's reminder was cancelled.
        check(len(store) == 1, f"{run}: the store holds {len(store)} notifications")
        if store:
            check(store[0].get("alertBody") == text and store[0].get("applicationIconBadgeNumber") == 1 and
                  store[0].get("fireDate") == (fire - reference).total_seconds(),
                  f"{run}: the stored reminder is not the logged one: {store[0]}")
    requests = [json.loads(l) for l in open(f"{work}/{run}/requests.txt") if l.strip()]
    # The settings' marketing app id and key start the marketing package, which fetches its resources once; the
    # seed's remote configuration turns the marketing back end off from the next launch on. Then the portal's
    # hidden panel, which the web-view manager loads at its first tick.
    marketing = [("GET", "/messaging/resources.json", None)] if run == "first" else []
    check([(r["method"], r["path"], r["values"].get("query")) for r in requests] ==
          [("GET", f"/games_redirect/{game_id}", "register_gameplay=true")] + marketing +
          [("GET", "/mobile_api", None)],
          f"{run}: the stand-in's requests are not the registering check under the game id, the marketing "
          f"package's resources fetch and the hidden panel's load: {requests}")
    check(not any(api_key in l for l in lines), f"{run}: a line holds the API key")

rows = sqlite3.connect(f"{app_home}/Library/GameKit/achievements.sqlite").execute(
    "SELECT identifier, percent, completed FROM achievements ORDER BY identifier").fetchall()
check(rows == [("tavix.first_launch", 100.0, 1), ("tavix.rounds_won", 50.0, 0)], f"the game-services store: {rows}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
PY

# Bad input on the same home: a notification store of 1,000 earlier entries and game services that decline the
# sign-in, then services that are unavailable. Every earlier entry is cancelled, nothing is reported, and the run
# ends cleanly.
python3 - "$app_home/Library/LocalNotifications.plist" <<'PY' || fail "no crowded notification store"
import plistlib, sys
entries = [{"alertBody": f"earlier {i}", "applicationIconBadgeNumber": 1, "fireDate": 915500000.0 + i,
            "hasAction": True} for i in range(1000)]
plistlib.dump(entries, open(sys.argv[1], "wb"))
PY
for kind in decline unavailable; do
    python3 - "$fixture/game_services.json" "$work/$kind.json" "$kind" <<'PY' || fail "no $kind services file"
import json, sys
services = json.load(open(sys.argv[1]))
services["authentication" if sys.argv[3] == "decline" else "service"] = sys.argv[3]
json.dump(services, open(sys.argv[2], "w"))
PY
    play "$kind" "$work/$kind.json"
    expect_line "$(text kLogGcSignInFailed)" "$kind"
    expect_line "$(text kLogCannotReportNotSignedIn)" "$kind"
    expect_line "SDK start: loaded 0 tavix.rounds_won none launch completed false" "$kind"
    grep -qxF "$(text kLogReportOk)" <<<"$output" && fail "$kind: the launch achievement was reported"
    expect_line "$(text kLogSdkReturning)" "$kind"
done
# The decline run found the crowded store: all cancelled, the clearing one fired, one reminder left.
grep -qxF "$(text kLogRemindersCleared)" "$work/decline/log.txt" || fail "decline: the earlier entries were not cleared"
python3 - "$work/decline/notifications.plist" "$work/unavailable/notifications.plist" <<'PY' ||
import plistlib, sys
for path in sys.argv[1:]:
    store = plistlib.load(open(path, "rb"))
    assert len(store) == 1 and not store[0]["alertBody"].startswith("earlier"), (path, store[:3])
PY
    fail "an earlier entry or a second reminder is left in the store"
echo "PASS"
