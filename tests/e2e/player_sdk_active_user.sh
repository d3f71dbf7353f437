#!/usr/bin/env bash
# The SDK's active user in tavix-player on virtual time. Another app of the keychain group (tavix-sdk-keychain, through
# the SDK's own store and the settings document's key) leaves the shared user data of account 77 "ada"; the probe
# (E2E.SdkCoreProbe with m_ShowUser, _Initialize with game id 4242) logs each SDK event with the user entry points'
# answers after it. The start-up loads ada before the ready event and her first session check, the registering one,
# reaches the stand-in after the ready flag; a background at 69 s and a foreground at 70 s check again, without a
# query. With the stand-in's "ended" fault on that second check the guest becomes active, the keychain holds the
# expired mark of 77 and the guest's user data, and the defaults file the remote configuration of the stand-in's
# answer. Two runs give the same lines and the same request log.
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
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
group="TEAM42.com.pelladrome.shared"
keychain="$XDG_DATA_HOME/tavix/Keychains/$group.keychain"
defaults="$XDG_DATA_HOME/tavix/com.pelladrome.probe/Library/Preferences/com.pelladrome.probe.plist"
clock="2027-03-01T12:00:00Z"
frames=2400  # 80 s of the host clock, which moves a thirtieth of a second a frame

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle"
seed="$work/seed.json"

# play NAME: a run against a fresh stand-in and data home; $probe holds the probe's lines, $messages the SDK's
# (heads cut off, the stand-in's address as BACKEND), $requests the stand-in's request log.
play() {
    local name="$1"
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$seed" --clock "$clock" --faults "$work/faults.txt"
    domain="${BACKEND_URL#http://}"
    "$keychain_tool" "$bundle" put "$domain.user_data" \
        '{"id": 77, "username": "ada", "premium": false, "notifications_count": 0}' ||
        fail "the other app could not write the shared user data"
    run_bundle "$bundle" 240 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$BACKEND_URL" \
        --app-events "$work/events.txt" >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    probe="$(grep -o 'SDK probe: frame [0-9]* \(event\|user\) .*' <<<"$output")"
    messages="$(sed -n 's/^PELK \(TAVIX WRAPPER \)\{0,1\}[A-Z]* <[^>]*> //p' <<<"$output" | sed "s|$domain|BACKEND|g")"
    requests="$(cat "$BACKEND_LOG")"
}

play first
echo "$probe"
grep -qxF "Active user: ada, svid: (null)" <<<"$messages" || fail "no active-user line for ada: $messages"
python3 - "$probe" "$BACKEND_LOG" <<'PY' || fail "the probe's events and answers or the stand-in's checks are not the expected ones"
import json, re, sys, urllib.parse
lines = sys.argv[1].splitlines()
events = [(int(m.group(1)), m.group(2)) for m in (re.match(r"SDK probe: frame (\d+) event (.*)", l) for l in lines) if m]
users = [m.groups() for m in (re.match(r"SDK probe: frame \d+ user (\S+) (\S+) (True|False)", l) for l in lines) if m]
names = [e for _, e in events]
# The ready event first, then ada's arrival; each event followed by the user as the entry points answer.
assert names[0] == "PELK_API_EVENT_READY", names
changed = [i for i, e in enumerate(names) if e == "PELK_API_EVENT_USER_CHANGED"]
assert len(changed) == 2, names
assert len(users) == len(names), (users, names)
assert users[changed[0]] == ("77", "ada", "False"), users
# After the foreground (70 s of the host clock, past frame 2000) the ended session makes the guest active.
assert events[changed[1]][0] >= 2000, events
assert users[changed[1]] == ("0", "Guest", "True"), users
assert users[-1] == ("0", "Guest", "True"), users

checks = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
checks = [c for c in checks if c["path"] == "/games_redirect/4242"]
assert len(checks) == 2, checks
# The registering check: the resource path and its query, each as the address carries it.
path = "/play_mobile.json"
query = "register_gameplay=true"
assert checks[0]["fields"] == ["path", "query"], checks[0]
assert checks[0]["values"] == {"path": path, "query": query}, checks[0]
assert urllib.parse.quote(path, safe="") == "%2Fplay_mobile.json"
assert urllib.parse.quote(query, safe="") == "register_gameplay%3Dtrue"
assert checks[0]["status"] == 200 and checks[0]["fault"] is None, checks[0]
# After the foreground: no query, and the stand-in's ended session.
assert checks[1]["fields"] == ["path"] and checks[1]["values"] == {"path": path}, checks[1]
assert checks[1]["fault"] is not None, checks[1]
PY
python3 - "$keychain" <<'PY' || fail "the keychain file is not private to the user"
import os, stat, sys
assert stat.S_IMODE(os.stat(sys.argv[1]).st_mode) == 0o600
PY
expired="$("$keychain_tool" "$bundle" get session_expired)" || fail "no expired-session mark in the keychain"
user_data="$("$keychain_tool" "$bundle" get "$domain.user_data")" || fail "no shared user data in the keychain"
python3 - "$expired" "$user_data" "$defaults" "$seed" <<'PY' || fail "the keychain's items or the remote configuration are not those expected"
import json, plistlib, sys
expired = json.loads(sys.argv[1])
assert expired == {"user_id": 77, "expired": "true"}, expired
user = json.loads(sys.argv[2])
assert user["id"] == 0 and user["username"] == "Guest" and user["premium"] is False, user
assert user["points"] == 0 and user["points_away"] == 50 and user["banned"] is False, user
defaults = plistlib.load(open(sys.argv[3], "rb"))
config = json.load(open(sys.argv[4]))["publisher"]["config"]
for key in ("events", "messaging", "persistent_webview", "attribution", "adtrack"):
    assert defaults["pelk.remote_config." + key] is config[key], (key, defaults)
assert defaults["pelk.remote_config.panel_reload_delay_minutes"] == config["panel_reload_delay_minutes"], defaults
PY

# On virtual time a second run gives the same probe and SDK lines and the same request log.
first_probe="$probe"
first_messages="$messages"
first_requests="$requests"
play second
[ "$probe" = "$first_probe" ] || fail "two runs gave different probe lines: $(diff <(echo "$first_probe") <(echo "$probe"))"
[ "$messages" = "$first_messages" ] ||
    fail "two runs gave different SDK lines: $(diff <(echo "$first_messages") <(echo "$messages"))"
[ "$requests" = "$first_requests" ] ||
    fail "two runs gave different request logs: $(diff <(echo "$first_requests") <(echo "$requests"))"
echo "PASS"
