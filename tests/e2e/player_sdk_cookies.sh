#!/usr/bin/env bash
# The portal's cookies in tavix-player on virtual time, with the accounts' set-up but no user data in the keychain:
# the stand-in knows the game 4242 and the user 77 "ada" with her portal password.
# App A (E2E.SdkFacadeProbe with m_LoginUser) logs in with WWW at the stand-in's portal login, then starts the SDK:
# the SDK's first session check carries the well formed API cookie and ada's session cookies. The background at
# 10 s saves the portal's cookies in the keychain's "<domain>.cookies" item in their saved form, without the
# remember-me cookie (whose line names a user id, never its value); after the foreground at 11 s the probe hears
# the user change to 77 "ada" and the auth token's change. App B of the same group (its own identifier, so a home
# of its own) logs no one in: its start-up names ada from the keychain, and its first check carries ada's session,
# so the stand-in counts a registered gameplay of user 77 from each app. A third run whose stand-in ends the session
# on the second check: the user change brings the guest, and the check after the next foreground carries the API
# cookie and no session cookie. Two runs of A give the same SDK lines.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
keychain_tool="$7"
work="$(mktemp -d)"
bundle_a=""
bundle_b=""
trap 'rm -rf "$work" "$bundle_a" "$bundle_b"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
group="TEAM42.com.pelladrome.shared"
clock="2027-03-01T12:00:00Z"
password="ada-portal-pass-77"

grep -q '"m_UserOnEvents": true}' "$description" || fail "the probe does not log the user on its events"
sed "s/\"m_UserOnEvents\": true}/\"m_UserOnEvents\": true, \"m_LoginUser\": \"ada\", \"m_LoginPassword\": \"$password\"}/" \
    "$description" >"$work/login.json"
grep -q '"m_LoginUser": "ada"' "$work/login.json" || fail "the description of app A logs no one in"
bundle_a="$(level_bundle "$player" "$tool" "$work/login.json")" || fail "no bundle A"
bundle_b="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle B"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle_a" "$bundle_b"
# App B is another app of the group: another identifier, so another home.
sed -i 's/com\.pelladrome\.probe</com.pelladrome.probe.second</' "$bundle_b/Info.plist"
grep -q 'com.pelladrome.probe.second' "$bundle_b/Info.plist" || fail "app B kept app A's identifier"
python3 - "$work/seed.json" "$password" <<'PY' || fail "no seed with ada"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["publisher"]["users"].append({
    "id": 77, "username": "ada", "password": sys.argv[2], "auth_token": "game-auth-77-ada", "premium": False,
    "powerup_rewards_tier": "none", "join_date": "2026-02-03T04:05:06Z", "pur_link_date": "2026-02-03T04:05:06Z",
    "spent_on_quorbs": 0, "notifications_count": 0})
json.dump(seed, open(sys.argv[1], "w"))
PY
printf '# when event\n10 background\n11 foreground\n' >"$work/short-events.txt"
printf '# when event\n69 background\n70 foreground\n139 background\n140 foreground\n' >"$work/long-events.txt"

# run NAME BUNDLE FRAMES EVENTS: one run of the app against the running stand-in; $messages are its SDK lines
# (heads cut off, the stand-in's address as BACKEND), $probe the probe's lines.
run() {
    local name="$1" which="$2" frames="$3" events="$4"
    run_bundle "$which" 300 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$BACKEND_URL" \
        --app-events "$events" >"$work/$name.out"
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    messages="$(sdk_messages | sed "s|$hostport|BACKEND|g")"
    probe="$(grep '^SDK facade: ' <<<"$output")"
}

# fresh NAME [FAULTS]: a fresh data home (keychain and app homes) and a fresh stand-in in a folder of its own.
fresh() {
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$1"
    if [ -n "${2:-}" ]; then
        start_backend "$work/$1" --seed "$work/seed.json" --clock "$clock" --faults "$2"
    else
        start_backend "$work/$1" --seed "$work/seed.json" --clock "$clock"
    fi
    hostport="${BACKEND_URL#http://}"
}

# ---- App A logs in, then starts the SDK; App B follows against the same stand-in.
fresh shared
run first-a "$bundle_a" 600 "$work/short-events.txt"
echo "$probe"
grep -qxF "SDK facade: login done" <<<"$probe" || fail "the portal login did not answer: $probe"
expect_lines_in_order "SDK facade: login done" "SDK facade: initialize user -1 none True 0"
item="$("$keychain_tool" "$bundle_a" get "$hostport.cookies")" || fail "no cookie item $hostport.cookies in the keychain"
a_messages="$messages"
a_probe="$probe"
a_output="$output"
cp "$BACKEND_LOG" "$work/a-requests.log"
run first-b "$bundle_b" 600 "$work/short-events.txt"
echo "$probe"
b_messages="$messages"
b_output="$output"
database="$work/shared/backend.sqlite"
stop_backend
gameplays="$("$TAVIX_BACKEND" dump "$database" gameplays)" || fail "no gameplays table"

python3 - "$item" "$a_probe" "$work/a-requests.log" "$BACKEND_LOG" "$gameplays" <<'PY' || fail "A's and B's cookies, events and checks are not the expected ones"
import json, re, sys
item, probe, a_log, all_log, gameplays = sys.argv[1:6]
import hashlib

# The saved form: one string, the session cookies in order with their GMT date, no remember-me, no analytics.
saved = json.loads(item)
assert isinstance(saved, list) and len(saved) == 1 and isinstance(saved[0], str), saved
date = r"expires=(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4} \d\d:\d\d:\d\d GMT"
texts = re.split(r", (?=[^ ;=]+=)", saved[0])
names = [t.split("=", 1)[0] for t in texts]
assert "_pelladrome_session" in names and "pelk_sec" in names, names
assert "m_pass" not in names and not any(n.startswith("__utm") for n in names), names
for text in texts:
    assert re.fullmatch(r"[^=;]+=[^;]+; path=/; " + date, text), text
# The stand-in's login made the session's and the secure cookie as its first two tokens, from its fixed clock
# (2027-03-01 12:00:00 UTC), living a day.
token = lambda kind, count: hashlib.sha256(("tavix-backend portal %s 77 %d" % (kind, count)).encode()).digest()[:16].hex()
expires = "expires=Tue, 02-Mar-2027 12:00:00 GMT"
assert texts[:2] == ["_pelladrome_session=%s; path=/; %s" % (token("_pelladrome_session", 1), expires),
                     "pelk_sec=%s; path=/; %s" % (token("pelk_sec", 2), expires)], texts

# A's first check carries the API cookie and ada's session; it is the registering one.
requests = [json.loads(l) for l in open(a_log) if l.strip()]
logins = [r for r in requests if r["path"] == "/mobile_api/login"]
checks = [r for r in requests if r["path"] == "/games_redirect/4242"]
assert len(logins) == 1 and logins[0]["status"] == 200, logins
assert "cookies" not in logins[0], logins[0]
assert checks, requests
first = checks[0]
assert first["values"] == {"path": "/play_mobile.json", "query": "register_gameplay=true"}, first
assert first["api_cookie"] == "well formed", first
assert {"pelladromeMobileApi", "_pelladrome_session", "pelk_sec"} <= set(first["cookies"]), first

# B's first check already carries ada's session.
b_checks = [json.loads(l) for l in open(all_log) if l.strip()][len(requests):]
b_checks = [r for r in b_checks if r["path"] == "/games_redirect/4242"]
assert b_checks and {"pelladromeMobileApi", "_pelladrome_session"} <= set(b_checks[0]["cookies"]), b_checks
assert b_checks[0]["api_cookie"] == "well formed", b_checks[0]

# After the user change A's next check registers ada's gameplay again.
assert len(checks) == 2 and checks[1]["values"] == first["values"], checks
assert "_pelladrome_session" in checks[1]["cookies"], checks[1]

# The stand-in counted every registering check that carried ada's session, from both apps.
registering = [r for r in checks + b_checks
               if r["values"].get("query") == "register_gameplay=true" and "_pelladrome_session" in r["cookies"]]
plays = json.loads(gameplays)
assert plays == [{"user": 77, "count": len(registering)}], (plays, registering)
PY

# After the foreground (11 s of the host clock; the frames stop in the background, from 10 s or frame 300) ada
# comes, and the registering check that follows brings the auth token's change.
python3 - "$a_probe" <<'PY' || fail "A's probe did not hear ada after the foreground, then the auth token"
import re, sys
lines = sys.argv[1].splitlines()
events = [m.groups() for m in (re.match(r"SDK facade: frame (\d+) event (\S+) ready (True|False)$", l) for l in lines) if m]
users = [m.groups() for m in (re.match(r"SDK facade: event (\S+) user (\S+) (\S+) (True|False) (\d+)$", l) for l in lines) if m]
changed = [i for i, e in enumerate(events) if e[1] == "PELK_API_EVENT_USER_CHANGED"]
assert changed and int(events[changed[0]][0]) >= 300, events
assert users[changed[0]][1:4] == ("77", "ada", "False"), users
token = [i for i, e in enumerate(events) if e[1] == "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED"]
assert token and token[-1] >= changed[0], events
PY
# The remember-me cookie's owner line names a user id; its value (the stand-in's m_pass token) is in no line.
grep -q "^storing remember me id in prefs: -\{0,1\}[0-9]*$" <<<"$a_messages" || fail "no remember-me owner line"
remember="$(python3 -c 'import hashlib; print(hashlib.sha256(b"tavix-backend portal m_pass 77 3").digest()[:16].hex())')"
grep -qi "$remember" <<<"$a_output" && fail "the remember-me cookie's value reached the output"
grep -qxF "Active user: ada, svid: (null)" <<<"$b_messages" || fail "app B did not start with ada: $b_messages"

# On virtual time a second run of A gives the same SDK lines.
fresh again
run again-a "$bundle_a" 600 "$work/short-events.txt"
stop_backend
[ "$messages" = "$a_messages" ] || fail "two runs of A gave different SDK lines: $(diff <(echo "$a_messages") <(echo "$messages"))"

# ---- The stand-in ends the session on the second check.
fresh ended "$work/faults.txt"
run ended "$bundle_a" 4560 "$work/long-events.txt"
stop_backend
python3 - "$probe" "$BACKEND_LOG" <<'PY' || fail "the ended session did not bring the guest and a check without a session cookie"
import json, re, sys
lines = sys.argv[1].splitlines()
events = [m.groups() for m in (re.match(r"SDK facade: frame (\d+) event (\S+) ready (True|False)$", l) for l in lines) if m]
users = [m.groups() for m in (re.match(r"SDK facade: event (\S+) user (\S+) (\S+) (True|False) (\d+)$", l) for l in lines) if m]
changed = [i for i, e in enumerate(events) if e[1] == "PELK_API_EVENT_USER_CHANGED"]
assert changed and users[changed[-1]][1:4] == ("0", "Guest", "True"), users
requests = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
checks = [r for r in requests if r["path"] == "/games_redirect/4242"]
assert len(checks) >= 3, checks
assert checks[1]["fault"] is not None, checks[1]
last = checks[2]
assert last["api_cookie"] == "well formed", last
assert "pelladromeMobileApi" in last["cookies"], last
assert not {"_pelladrome_session", "pelk_sec", "m_pass"} & set(last["cookies"]), last
PY
echo "PASS"
