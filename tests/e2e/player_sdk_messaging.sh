#!/usr/bin/env bash
# The SDK's marketing-messages and attribution back ends in tavix-player on virtual time, on the analytics test's
# set-up (account 77 "ada" left in the keychain by another app of the group). The probe (E2E.SdkCoreProbe with
# m_Analytics and m_Messaging) gives the settings record the marketing app id 7, its key, the options (push events
# ["fight_end"], the language "fr"), the attribution app token, the environment "sandbox" and the three event tokens;
# the stand-in's seed turns both back ends on in its remote configuration and serves a resources document with
# "auto_account" (a boolean attribute true) and an in-app message on the game's "fight_end" whose button action is
# "open_shop". A push notification arrives in the launch options; the app goes to the background at 130 s and
# comes back a second later.
#
# Shown: the stand-in's log holds the package's resources fetch; the probe reads "auto_account" false before the SDK
# starts and true after "PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED", and after its "fight_end" the "open_shop" action
# reaches the object and method it named. The marketing journal in the home's Library holds, in order, the queued
# push, the installs and session_starts raw events, the visit's user properties, the fight_end raw event with the
# fields the probe and the SDK gave it, the heartbeats of 60 s and 120 s, and at the background the "pelk." user
# properties, all written by the flush; the attribution journal holds "install" and "session" with their tokens and
# "pelk_props" limited to the names the attribution service may see. Two runs from fresh homes give the same
# journals but for the values made new on every run.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
keychain_tool="$7"
attribution_source="$8"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
group="TEAM42.com.pelladrome.shared"
date="2030-01-01T00:00:00Z"
frames=4200  # 140 s of the host clock, which moves 1/30 s a frame: past the background at 130 s

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle"
python3 - "$work/seed.json" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
publisher = seed["publisher"]
publisher["config"]["messaging"] = True
publisher["config"]["attribution"] = True
publisher["resources"] = [{"id": "auto_account",
                           "attributes": [{"name": "auto_account", "type": "bool", "value": True}]}]
# The package hears the game's events under the SDK's raw-data prefix.
publisher["in_app_messages"] = [{"trigger": "Pelladrome.RawData.fight_end", "button_action": "open_shop"}]
json.dump(seed, open(sys.argv[1], "w"))
PY
seed="$work/seed.json"
printf '{"aps": {"alert": "Your shop has new items", "badge": 1}, "campaign": "spring"}\n' >"$work/push.json"
printf '# when event\n130 background\n131 foreground\n' >"$work/events.txt"

# play NAME: a run against a fresh stand-in from a fresh home; $output the player's lines, $requests the stand-in's
# request log, $messaging and $attribution the two journals.
play() {
    local name="$1"
    rm -rf "$work/home" "$work/data"
    export HOME="$work/home"
    export XDG_DATA_HOME="$work/data"
    mkdir -p "$HOME" "$work/$name"
    start_backend "$work/$name" --seed "$seed" --clock "$date"
    "$keychain_tool" "$bundle" put "${BACKEND_URL#http://}.user_data" \
        '{"id": 77, "username": "ada", "premium": false, "notifications_count": 0}' ||
        fail "the other app could not write the shared user data"
    run_bundle "$bundle" 280 --virtual-time --frame-clock 0.05 --date "$date" --frames "$frames" \
        --backend "$BACKEND_URL" --remote-notification "launch:$work/push.json" --app-events "$work/events.txt" \
        >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    requests="$BACKEND_LOG"
    printf '%s\n' "$output" >"$work/$name/output.txt"
    local found
    found="$(find "$work/home" "$work/data" -name PelkMessaging.journal | head -n1)"
    [ -n "$found" ] || fail "$name: no marketing journal in the home"
    [ "$(basename "$(dirname "$found")")" = Library ] || fail "$name: the marketing journal is not in a Library: $found"
    cp "$found" "$work/$name/messaging.journal"
    found="$(find "$work/home" "$work/data" -name PelkAttribution.journal | head -n1)"
    [ -n "$found" ] || fail "$name: no attribution journal in the home"
    cp "$found" "$work/$name/attribution.journal"
}

play first
# The probe's lines: the read before the start, the event, the read after it, and the button after fight_end.
probe="$(grep -o 'SDK probe: frame [0-9]* \(resource\|button\|event PELK_API_EVENT_MESSAGING\|sdk_version\).*' \
    <<<"$output")"
python3 - "$probe" <<'PY' || fail "the probe's marketing lines are not the expected ones: $probe"
import re, sys
lines = [re.sub(r"^SDK probe: frame [0-9]+ ", "", l) for l in sys.argv[1].splitlines()]
frames = [int(re.match(r"SDK probe: frame ([0-9]+)", l).group(1)) for l in sys.argv[1].splitlines()]
assert lines == ["resource auto_account False", "event PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED",
                 "resource auto_account True", "sdk_version 1", "button open_shop"], lines
# The action arrives after the game's event, in a later frame.
assert frames[4] > frames[3], frames
PY
# The push waited for the client (the launch comes before the SDK's debug setting, so its queuing line is not
# written), then was handed on.
grep -q 'Processing 1 pending push notifications' <<<"$output" || fail "no line of the pending push"
[ "$(grep -c 'Forwarding push notification: ' <<<"$output")" = 1 ] || fail "not one push handed on"
grep -q 'Forwarding push notification: .*"campaign":"spring"' <<<"$output" || fail "the push was not handed on"
grep -q 'forwarding messaging button action to Tavix open_shop' <<<"$output" || fail "no debug line of the action"

python3 - "$requests" "$work/first/messaging.journal" "$work/first/attribution.journal" "$attribution_source" \
    "$work/push.json" <<'PY' || fail "the first run's journals are not the expected ones"
import json, re, sys
log = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
journal = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
attribution = [json.loads(l) for l in open(sys.argv[3]) if l.strip()]
source = open(sys.argv[4]).read()
push = json.load(open(sys.argv[5]))
# The package fetched its resources document from the stand-in once.
fetches = [l for l in log if l.get("path") == "/messaging/resources.json"]
assert len(fetches) == 1, [l.get("path") for l in log]

def kind(entry):
    if "push" in entry:
        return "push"
    if "event" in entry:
        return entry["event"]
    if "user_update" in entry:
        return "user_update"
    return sorted(entry)[0]
kinds = [kind(e) for e in journal]
# The session answer's player_info follows the session's events; the fight 5 s after the ready event; heartbeats on
# the 60 s timer; the background's properties last, written by its flush.
assert kinds == ["push", "Pelladrome.RawData.installs", "Pelladrome.RawData.session_starts", "user_update",
                 "Pelladrome.RawData.player_info", "Pelladrome.RawData.fight_end", "Pelladrome.heartbeat",
                 "Pelladrome.heartbeat", "user_update"], kinds
assert journal[0]["push"] == push, journal[0]
data = {e["event"]: json.loads(e["payload"]["data"]) for e in journal if e.get("event", "").startswith("Pelladrome.RawData.")}
for name, fields in data.items():
    assert fields["event_name"] == name[len("Pelladrome.RawData."):], (name, fields)
installs, starts, fight = (data["Pelladrome.RawData." + n] for n in ("installs", "session_starts", "fight_end"))
assert installs["stub_field"] == 0 and installs["utm_campaign"] is None, installs
assert starts["is_from_background"] is True and starts["num_sessions"] == 1, starts
# The game's common properties and fields, then the automatic properties of the session.
assert fight["level"] == 3 and fight["score"] == 120, fight
assert fight["session_id"] == starts["session_id"] and fight["player_id"] == installs["player_id"], fight
assert fight["pelk_user_id"] == 77 and fight["lang_code"] == "en", fight
for beat in (e for e in journal if e.get("event") == "Pelladrome.heartbeat"):
    assert beat["payload"] == {}, beat
# The user properties: the SDK's names under "pelk.", the session's values.
names = ["total_spent_in_usd", "event_time", "first_play_time", "num_sessions", "days_retained", "device_type",
         "client_os_type", "client_os_version", "country_code", "pelk_username", "session_id", "idfa", "idfv",
         "client_version"]
for update in (journal[3]["user_update"], journal[8]["user_update"]):
    assert all(k.startswith("pelk.") and k[5:] in names for k in update), update
    assert update["pelk.session_id"] == starts["session_id"] and update["pelk.num_sessions"] == 1, update
    assert update["pelk.pelk_username"] == "ada" and update["pelk.client_os_type"] == "ios", update
    assert "pelk.player_id" not in update and "pelk.session_length_seconds" not in update, update

# The attribution journal: the install and the session with their tokens, the fields limited to the service's list.
keys = set(re.findall(r'"([a-z0-9_]+)"', source[source.index("customParamKeys()\n{"):]))
assert len(keys) == 81, len(keys)
assert [e["token"] for e in attribution] == ["tok-install", "tok-session"], attribution
for entry, fields in zip(attribution, (installs, starts)):
    params = entry["callback_parameters"]
    props = json.loads(params["pelk_props"])
    expected = {k: v for k, v in fields.items() if k in keys}
    assert props == expected, sorted(set(props) ^ set(expected))
    assert "session_length_seconds" not in props and "stub_field" not in props and "event_name" not in props, props
    assert "device_event_id" in props and "session_id" in props, props
    assert entry.get("revenue") is None and entry.get("transaction_id") is None, entry
assert "utm_campaign" in json.loads(attribution[0]["callback_parameters"]["pelk_props"]), attribution[0]
PY

# A second fresh home: the same journals but for the values made new on every run.
play second
python3 - "$work/first" "$work/second" <<'PY' || fail "two runs from fresh homes wrote different journals"
import re, sys
uuid = re.compile(r'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}')
def masked(folder, name):
    return [uuid.sub("UUID", l) for l in open(folder + "/" + name)]
for name in ("messaging.journal", "attribution.journal"):
    a, b = masked(sys.argv[1], name), masked(sys.argv[2], name)
    assert a == b, (name, [(x, y) for x, y in zip(a, b) if x != y][:1])
PY
echo "PASS"
