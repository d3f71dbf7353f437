#!/usr/bin/env bash
# The SDK through the game's facade in tavix-player on virtual time, with the accounts' set-up: another app of the
# keychain group (tavix-sdk-keychain) leaves the shared user data of account 77 "ada", the stand-in knows the game
# 4242 and finds the session ended on its second check, and the app goes to the background at 69 s and back at 70 s.
# The test script component E2E.SdkFacadeProbe sets PelladromeScriptSettings (the domain the host and port of the SDK
# service address --backend sets, marketing options with a prefixed and an unprefixed key), calls Initialize(4242,
# "MiXeDKey") and SetEventListener, and logs the user services' answers right after Initialize and on every event.
# Bridge on: the facade's start lines around the SDK's own start line with game id 4242 and the stand-in's address;
# the wrapper parses the lenient JSON of the marketing options and skips the unprefixed key; right after Initialize
# the user getters write their not-ready warnings and answer -1, none, True and 0, and ask the native side nothing;
# the ready event reaches the probe's method once, ready, and its confirmation reaches the wrapper; after the user
# change the getters answer 77, ada, False, and after the foreground's check finds the session ended 0, the guest,
# True; the stand-in logs the registering session check and the foreground's, both under the game id 4242; the
# engine-drawn button rectangle for (-100, -100) and 48 is what the integer formula gives on the screen the probe
# reports. A second run gives the same probe and SDK lines and the same request log. Bridge off, with the same
# set-up: no facade start line and no SDK start line, the facade's warnings, not ready, user id -1, no event, no
# request at the stand-in, the strict JSON of the "fight_end" event with the escaped name and the "$bad" pair left
# out with its warnings, and a blank button texture of the button's side, made once.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
keychain_tool="$7"
work="$(mktemp -d)"
bundle=""
off_bundle=""
trap 'rm -rf "$work" "$bundle" "$off_bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
group="TEAM42.com.pelladrome.shared"
clock="2027-03-01T12:00:00Z"
frames=2400  # 80 s of the host clock, which moves a thirtieth of a second a frame

grep -q '"m_UserOnEvents": true' "$description" || fail "the probe does not log the user on its events"
bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sed 's/"m_BridgeEnabled": true/"m_BridgeEnabled": false/' "$description" >"$work/off.json"
grep -q '"m_BridgeEnabled": false' "$work/off.json" || fail "the description of the bridge-off probe keeps it on"
off_bundle="$(level_bundle "$player" "$tool" "$work/off.json")" || fail "no bundle with the bridge off"
# Both bundles as the accounts' probe app, the stand-in's seed for the game 4242, its fault and the app's events.
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle" "$off_bundle"
seed="$work/seed.json"

# The facade's texts, as the names registry spells them (game/names/SdkNames.h).
names="$(dirname "$0")/../../game/names/SdkNames.h"
sdk_text() {
    local text
    text="$(tr -d '\n' <"$names" | sed 's/\\ */ /g; s/  */ /g' |
        grep -o "TEXT($1, \"[^\"]*\"" | head -n1 | sed 's/^[^"]*"//; s/"$//')"
    [ -n "$text" ] || fail "SdkNames.h has no text $1"
    printf '%s' "$text"
}
prefix="$(sdk_text LogPrefix)"
warning="$(sdk_text LogWarningPrefix)"

# play NAME BUNDLE: a run against a fresh stand-in and data home in a folder of its own, after the other app wrote
# ada's user data; $hostport is the stand-in's host and port, $messages the SDK's lines (heads cut off, the
# stand-in's address as BACKEND), $probe the probe's lines, $requests the stand-in's request log.
play() {
    local name="$1" which="$2"
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$seed" --clock "$clock" --faults "$work/faults.txt"
    hostport="${BACKEND_URL#http://}"
    "$keychain_tool" "$which" put "$hostport.user_data" \
        '{"id": 77, "username": "ada", "premium": false, "notifications_count": 0}' ||
        fail "$name: the other app could not write the shared user data"
    run_bundle "$which" 240 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$BACKEND_URL" \
        --app-events "$work/events.txt" >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    messages="$(sdk_messages | sed "s|$hostport|BACKEND|g")"
    probe="$(grep '^SDK facade: ' <<<"$output")"
    requests="$(cat "$BACKEND_LOG")"
}

# count TEXT: the number of whole lines of $output that are TEXT.
count() {
    grep -cxF -- "$1" <<<"$output"
}

# expect_button_rect: the rectangle line, and the integer formula on the screen it names.
expect_button_rect() {
    local line width height
    line="$(grep '^SDK facade: screen ' <<<"$output")"
    [ "$(grep -c . <<<"$line")" = 1 ] || fail "not one button rectangle line: $line"
    width="$(cut -d' ' -f4 <<<"$line")"
    height="$(cut -d' ' -f5 <<<"$line")"
    [ "$width" -gt 0 ] && [ "$height" -gt 0 ] || fail "no screen size in: $line"
    # Bash's integer division truncates toward zero, as the formula does.
    [ "$line" = "SDK facade: screen $width $height button rect $((width * -100 / 1024)) $((height * -100 / 768)) $((width * 48 / 1024)) $((width * 48 / 1024))" ] ||
        fail "the button rectangle is not the formula's on $width by $height: $line"
}

user_not_ready="$warning$(sdk_text UserNotReadyWarning)"
status_not_ready="$warning$(sdk_text UserStatusNotReadyWarning)"

play on "$bundle"
echo "$probe"
expect_lines_in_order "$prefix$(sdk_text NativeInitializeStartLog)" "$prefix$(sdk_text NativeInitializeDoneLog)" \
    "SDK facade: initialize user -1 none True 0" "SDK facade: ready False"
grep -qxF "Initializing Pelladrome API version 1.3.0.0, gameId: 4242, domain: BACKEND" <<<"$messages" ||
    fail "no SDK start line with game id 4242 and the stand-in's address $hostport"
expect_lines_in_order \
    'PelladromeTavixWrapper: marketing options: {"messaging.channels":["news","sale","news"],"colour":"blue"}' \
    'PelladromeTavixWrapper: skipped the marketing option "colour": its key lacks the marketing prefix'
grep -qxF "API: set event listener SdkFacadeProbe OnSdkEvent" <<<"$messages" || fail "the listener was never set"
# Three getters share one warning, the notification count the other; none asked the native side before the ready
# event, and once ready they ask it without a warning.
[ "$(count "$user_not_ready")" = 3 ] || fail "not three user warnings: $(grep -F "$warning" <<<"$output")"
[ "$(count "$status_not_ready")" = 1 ] || fail "not one status warning: $(grep -F "$warning" <<<"$output")"
output_before_ready="$(sed '/^SDK facade: frame [0-9]* event PELK_API_EVENT_READY /q' <<<"$output")"
grep -q "API: getting user id\|API: Getting username\|API: checking for guest" <<<"$output_before_ready" &&
    fail "a user getter asked the native side before the SDK was ready"
for asked in "API: getting user id" "API: Getting username" "API: checking for guest"; do
    grep -qxF -- "$asked" <<<"$messages" || fail "once ready the getters did not ask the native side: no \"$asked\""
done
grep -qF "$warning$(sdk_text UnavailableInitializeWarning)" <<<"$output" && fail "the bridge on warned it was off"
grep -qxF "API: confirm message recieved for PELK_API_EVENT_READY" <<<"$messages" ||
    fail "the probe's confirmation did not reach the wrapper"
expect_button_rect
python3 - "$probe" "$BACKEND_LOG" <<'PY' || fail "the probe's events and answers or the stand-in's checks are not the expected ones"
import json, re, sys
lines = sys.argv[1].splitlines()
events = [m.groups() for m in (re.match(r"SDK facade: frame (\d+) event (\S+) ready (True|False)$", l) for l in lines) if m]
users = [m.groups() for m in (re.match(r"SDK facade: event (\S+) user (\S+) (\S+) (True|False) (\d+)$", l) for l in lines) if m]
names = [name for _, name, _ in events]
# Each event line followed by the user line for that event; all events came once the facade was ready.
assert [name for name, *_ in users] == names, (users, names)
assert all(ready == "True" for _, _, ready in events), events
assert names.count("PELK_API_EVENT_READY") == 1 and names[0] == "PELK_API_EVENT_READY", names
changed = [i for i, name in enumerate(names) if name == "PELK_API_EVENT_USER_CHANGED"]
assert len(changed) == 2, names
# ada from the other app's shared data, then the guest once the foreground's check found the session ended (70 s
# of the host clock, past frame 2000).
assert users[changed[0]][1:4] == ("77", "ada", "False"), users
assert int(events[changed[1]][0]) >= 2000, events
assert users[changed[1]][1:4] == ("0", "Guest", "True"), users
assert users[-1][1:4] == ("0", "Guest", "True"), users

requests = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
checks = [r for r in requests if r["path"] == "/games_redirect/4242"]
# Between them the web-view manager's first tick (20 s after the start-up) loads the portal's hidden panel.
panels = [r for r in requests if r["path"] == "/mobile_api"]
assert len(checks) == 2 and len(panels) == 1 and len(requests) == 3, requests
assert requests.index(checks[0]) < requests.index(panels[0]) < requests.index(checks[1]), requests
assert panels[0]["values"] == {"api": "1.3.0.0"} and panels[0]["api_cookie"] == "well formed", panels[0]
# The registering check with its query, then the foreground's without one, which the stand-in ends.
assert checks[0]["fields"] == ["path", "query"], checks[0]
assert checks[0]["values"] == {"path": "/play_mobile.json", "query": "register_gameplay=true"}, checks[0]
assert checks[0]["status"] == 200 and checks[0]["fault"] is None, checks[0]
assert checks[1]["fields"] == ["path"] and checks[1]["values"] == {"path": "/play_mobile.json"}, checks[1]
assert checks[1]["fault"] is not None, checks[1]
PY
first_probe="$probe"
first_messages="$messages"
first_requests="$requests"

# On virtual time a second run gives the same probe and SDK lines and the same request log.
play again "$bundle"
[ "$probe" = "$first_probe" ] || fail "the second run gave other probe lines: $(diff <(echo "$first_probe") <(echo "$probe"))"
[ "$messages" = "$first_messages" ] ||
    fail "the second run gave other SDK lines: $(diff <(echo "$first_messages") <(echo "$messages"))"
[ "$requests" = "$first_requests" ] ||
    fail "the second run gave another request log: $(diff <(echo "$first_requests") <(echo "$requests"))"

play off "$off_bundle"
grep -qF "$prefix$(sdk_text NativeInitializeStartLog)" <<<"$output" && fail "the bridge off started the native SDK"
grep -q "^Initializing Pelladrome API" <<<"$messages" && fail "the SDK started with the bridge off"
expect_lines_in_order "$warning$(sdk_text UnavailableInitializeWarning)" "SDK facade: initialize user -1 none True 0" \
    "SDK facade: ready False"
[ "$(count "$user_not_ready")" = 3 ] || fail "off: not three user warnings"
[ "$(count "$status_not_ready")" = 1 ] || fail "off: not one status warning"
grep -q '^SDK facade: frame [0-9]* event ' <<<"$output" && fail "an event reached the probe with the bridge off"
[ -z "$requests" ] || fail "the stand-in received requests with the bridge off: $requests"
expect_button_rect
# The strict JSON: the score, the name escaped, the "$bad" pair left out with its two warnings.
expect_lines_in_order "$prefix$(sdk_text AddEventLog)fight_end" \
    "$warning$(sdk_text InvalidKeyWarning)\$bad$(sdk_text InvalidKeyValueInfix)1" \
    "$warning$(sdk_text EntryLeftOutWarning)\$bad" \
    "$prefix$(sdk_text AddEventLog)fight_end$(sdk_text AddEventJsonInfix){\"score\":120,\"name\":\"\\u00e9\"}" \
    "$prefix$(sdk_text CommonPropertiesDefaultLog)$(sdk_text DefaultCommonProperties)"
expect_lines_in_order "$warning$(sdk_text UnavailableButtonImageWarning)" "SDK facade: button texture 48 48 same True"
[ "$(count "$warning$(sdk_text UnavailableButtonImageWarning)")" = 1 ] || fail "the cached texture was made again"
[ -z "$messages" ] || fail "the SDK wrote lines with the bridge off: $messages"
echo "PASS"
