#!/usr/bin/env bash
# The portal's web view in tavix-player on virtual time, against the stand-in: the facade probe logs in with WWW at
# the portal (user 77 "ada"), then starts the SDK as the guest. 15 s after the start-up the web-view manager starts;
# its first tick 5 s later loads the hidden panel: the blank page, then the sleep route fetched with the API cookie
# and "Cache-Control: max-age=0", shown with its address as base. The stand-in's panel page script sends
# "initialized", "login" with ada's data and a token, "panel-version" (current fp-1, latest fp-2) and "fbconnect":
# the app answers "config", the login brings a forced registering session check, and the social login asks the
# device's account (--social-accounts) and checks its token at the stand-in (404: verified; the token secret in the
# log). The tick 300 s later reloads the panel because the fingerprints differ. A background and a foreground add
# "app-background" and "app-foreground". No line holds a token; two runs write the same transcript.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
group="TEAM42.com.pelladrome.shared"
clock="2027-03-01T12:00:00Z"
password="ada-portal-pass-77"
social_token="social-token-ada-77"

grep -q '"m_UserOnEvents": true}' "$description" || fail "the probe does not log the user on its events"
sed "s/\"m_UserOnEvents\": true}/\"m_UserOnEvents\": true, \"m_LoginUser\": \"ada\", \"m_LoginPassword\": \"$password\"}/" \
    "$description" >"$work/login.json"
bundle="$(level_bundle "$player" "$tool" "$work/login.json")" || fail "no bundle"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle"
# The SDK bundle's own pages, as the build places them beside its settings.
cp "$(dirname "$0")/../../content/sdk_pages/blank.html" "$(dirname "$0")/../../content/sdk_pages/error.html" \
    "$bundle/PelladromeSDK.bundle/" || fail "no SDK pages"
python3 - "$work/seed.json" "$password" <<'PY' || fail "no seed with ada and the panel's messages"
import json, sys
seed = json.load(open(sys.argv[1]))
ada = {"id": 77, "username": "ada", "password": sys.argv[2], "auth_token": "game-auth-77-ada", "premium": False,
       "powerup_rewards_tier": "none", "join_date": "2026-02-03T04:05:06Z", "pur_link_date": "2026-02-03T04:05:06Z",
       "spent_on_quorbs": 0, "notifications_count": 0}
seed["publisher"]["users"].append(ada)
data = {k: ada[k] for k in ("id", "username", "premium", "powerup_rewards_tier", "spent_on_quorbs", "notifications_count")}
seed["publisher"]["bridge_messages"] = [
    {"name": "initialized", "value": "{}"},
    {"name": "login", "value": json.dumps({"data": data, "token": "game-auth-77-ada"})},
    {"name": "panel-version", "value": json.dumps({"current": "fp-1", "latest": "fp-2"})},
    {"name": "fbconnect", "value": "{}"},
]
json.dump(seed, open(sys.argv[1], "w"))
PY
printf '{"accounts": [{"username": "ada", "token": "%s"}], "access": "granted", "renewal": "renewed"}\n' \
    "$social_token" >"$work/social.json"
printf '# when event\n330 background\n331 foreground\n' >"$work/portal-events.txt"

# run NAME: one run against a fresh stand-in and data home; $output, $BACKEND_LOG and NAME.json are its own.
run() {
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$1"
    start_backend "$work/$1" --seed "$work/seed.json" --clock "$clock"
    run_bundle "$bundle" 400 --virtual-time --frame-clock 0.05 --quit-at 340 --backend "$BACKEND_URL" \
        --app-events "$work/portal-events.txt" --social-accounts "$work/social.json" \
        --web-transcript "$work/$1.json" >"$work/$1.out"
    expect_status "$status" 0 "tavix-player ($1)"
    stop_backend
    cp "$BACKEND_LOG" "$work/$1.log"
    # Each stand-in listens on a port of its own: the transcripts are compared with its address named.
    sed "s|$BACKEND_URL|BACKEND|g" "$work/$1.json" >"$work/$1.named.json"
    probe="$(grep '^SDK facade: ' <<<"$output")"
}

run first
first_output="$output"
python3 - "$work/first.json" "$work/first.log" "$probe" "$BACKEND_URL" "$social_token" <<'PY' || fail "the portal's transcript, requests or events are not the expected ones"
import json, re, sys
transcript = json.load(open(sys.argv[1]))
requests = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
probe = sys.argv[3].splitlines()
origin, social = sys.argv[4], sys.argv[5]
entry = origin + "/mobile_api?api=1.3.0.0#/"
sleep = entry + "sleep"

# The stand-in: the panel's GET with the API cookie, then the login's forced registering check, the social token
# check (unknown to the stand-in, its token kept out of the log), and the second panel GET of the next tick.
paths = [r["path"] for r in requests]
panels = [i for i, r in enumerate(requests) if r["path"] == "/mobile_api"]
assert len(panels) >= 2, paths
first = requests[panels[0]]
assert first["method"] == "GET" and first["api_cookie"] == "well formed" and first["status"] == 200, first
checks = [i for i, r in enumerate(requests) if r["path"] == "/games_redirect/4242" and i > panels[0]
          and r["values"].get("query") == "register_gameplay=true"]
assert checks and checks[0] < panels[1], (paths, checks)
token_checks = [i for i, r in enumerate(requests) if r["path"] == "/v2.4/me"]
assert token_checks and panels[0] < token_checks[0] < panels[1], paths
check = requests[token_checks[0]]
assert check["status"] == 404, check
assert check["values"]["access_token"] == "<secret, %d bytes>" % len(social), check

# The transcript: the blank page, the sleep route refused (fetched by the connection, forced) and then shown with
# itself as base, the token and the config, the social answer.
view = [t for t in transcript if t["view"] == transcript[0]["view"]]
kinds = [(t["kind"], t["text"]) for t in view]
blank = next(i for i, t in enumerate(view) if t["kind"] == "html" and t["text"].endswith("/PelladromeSDK.bundle/blank.html?"))
refused = next(i for i, t in enumerate(view) if t["kind"] == "decision" and t["text"] == sleep and not t["allowed"])
assert view[refused]["headers"].get("Cache-Control") == "max-age=0", view[refused]
shown = next(i for i, t in enumerate(view) if t["kind"] == "html" and t["text"] == sleep)
assert blank < refused < shown, kinds
evaluated = [t["text"] for t in view if t["kind"] == "evaluate"]
token = "try{iosOmbrast('character-token', {\"value\":null});}catch(e){}"
config = ("try{iosOmbrast('config', {\"native_menu_button\":true,\"fb_connect\":true,\"inline_video\":true,"
          "\"file_chooser\":[\"multiple\"],\"subtasks\":true,\"native_text_entry\":true,\"reload\":true,"
          "\"character_token\":null,\"persistent\":true});}catch(e){}")
social_answer = "try{iosOmbrast('fbconnect', {\"token\":\"%s\",\"result\":\"success\"});}catch(e){}" % social
assert evaluated[0] == token, evaluated[:3]
assert config in evaluated and social_answer in evaluated, evaluated
assert evaluated.index(config) < evaluated.index(social_answer), evaluated
# The background and the foreground: the app's state, the portal closed, the same user.
background = "try{iosOmbrast('app-background', {\"foreground\":false,\"panel-open\":false,\"user-changed\":false});}catch(e){}"
foreground = "try{iosOmbrast('app-foreground', {\"foreground\":true,\"panel-open\":false,\"user-changed\":false});}catch(e){}"
assert background in evaluated and foreground in evaluated, evaluated[-4:]
assert evaluated.index(background) < evaluated.index(foreground), evaluated

# The probe hears the login's events in order, the last with ada's id.
events = [m.group(1) for m in (re.match(r"SDK facade: frame \d+ event (\S+) ready", l) for l in probe) if m]
users = [m.groups() for m in (re.match(r"SDK facade: event (\S+) user (\S+) ", l) for l in probe) if m]
wanted = ["PELK_API_EVENT_USER_CHANGED", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED", "PELK_API_EVENT_LOGIN_COMPLETE"]
at = 0
for event in events:
    if at < len(wanted) and event == wanted[at]:
        at += 1
assert at == len(wanted), events
assert [u for u in users if u[0] == "PELK_API_EVENT_LOGIN_COMPLETE"][0][1] == "77", users
PY
grep -qF "User has logged in successfully: ada (77)" <<<"$first_output" || fail "no login line naming ada"
grep -qF "$social_token" <<<"$first_output" && fail "the social token reached the output"
grep -qF "game-auth-77-ada" <<<"$(grep -F 'logged in successfully' <<<"$first_output")" && fail "the login line holds the token"

run second
cmp -s "$work/first.named.json" "$work/second.named.json" ||
    fail "two runs wrote different transcripts: $(diff "$work/first.named.json" "$work/second.named.json" | head -20)"
echo "PASS"
