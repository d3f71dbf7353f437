#!/usr/bin/env bash
# The publisher SDK's requests in tavix-player against tavix-backend: the stand-in runs on a port it chooses with
# the seed fixture, a fixed clock and the development settings document (whose statistics signature key and mask
# it checks with), the player gets its address with --backend, and the test script component E2E.PublisherProbe
# reads the service, analytics and resources address settings with PlayerPrefs, logs in through the portal, keeps
# the session cookie of the login's header table, runs a forced session check, submits a statistics form whose
# signature this script computes, fetches the manifest, the portal's entry document and the marketing resources and
# uploads an analytics batch. Every answer the probe logs is compared with the JSON this script builds from the
# seed and the clock, the stand-in's log with each request, and the stand-in's dump with each effect; a second run
# on a fresh database answers and logs the same bytes.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
settings="$6"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
clock="2030-01-01T00:00:00Z"
export HOME="$work/home"
mkdir -p "$HOME"

# The probe's fields: the seed's first user, the API cookie, the statistics and their signature by its formula
# (the key plus each upper-cased byte combined with the mask, the SHA-1 of the sum's decimal text), the batch.
python3 - "$description" "$seed" "$settings" "$work/probe.json" <<'PY' || fail "the probe's description is not made"
import hashlib, json, sys
description = json.load(open(sys.argv[1]))
publisher = json.load(open(sys.argv[2]))["publisher"]
settings = json.load(open(sys.argv[3]))
key = int(settings["sdk.statistic_signature_key"])
mask = int(settings["sdk.statistic_signature_mask"], 0)
user = publisher["users"][0]
game = str(publisher["game_id"])
stats = json.dumps({"11": 12, "13": 4, "999": 1}, separators=(",", ":"))
total = key
for byte in (str(user["id"]) + game + stats).upper().encode():
    total += byte ^ mask
total = (total + 2**63) % 2**64 - 2**63
fields = {
    "m_UserName": user["username"], "m_Password": user["password"],
    "m_ApiCookie": "pelladromeMobileApi=api:1.3.0.0:%s:ios:17.2:pw" % game,
    "m_GameId": game, "m_UserId": str(user["id"]), "m_Stats": stats,
    "m_Signature": hashlib.sha1(str(total).encode()).hexdigest(), "m_WriteKey": "probe-write-key-5e",
    "m_Batch": json.dumps({"project_id": "probe-project", "collection": "fights",
                           "events": [{"won": True, "length": 41}, {"won": False, "hits": 17}]},
                          separators=(",", ":")),
}
probe = next(o for o in description["objects"] if o.get("id") == "probeScriptComponent")
probe["fields"].update(fields)
json.dump(description, open(sys.argv[4], "w"))
PY
bundle="$(level_bundle "$player" "$tool" "$work/probe.json")" || fail "no bundle"

mkdir -p "$work/run"
start_backend "$work/run" --seed "$seed" --clock "$clock" --settings "$settings"
url="$BACKEND_URL"
run_bundle "$bundle" 180 --virtual-time --frame-clock 0.05 --frames 3000 --backend "$url"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_line "Publisher: host $url" "the probe reads the service host's setting with PlayerPrefs"
expect_line "Publisher: events $url/events/upload" "and the analytics upload's"
expect_line "Publisher: resources $url/messaging/resources.json" "and the marketing resources'"
expect_line "Publisher: cookie kept _pelladrome_session of 32 bytes" "the login's header table gave the session cookie"
expect_line "Publisher: done" "the probe's flow ran to its end"
stop_backend
for table in gameplays statistic_values analytics_events; do
    "$TAVIX_BACKEND" dump "$work/run/backend.sqlite" "$table" >"$work/$table.json" ||
        fail "tavix-backend dump $table ended with status $?"
done

python3 - "$seed" "$clock" "$output" "$BACKEND_LOG" "$work" "$work/probe.json" <<'PY' ||
import calendar, json, sys, time
from urllib.parse import quote
publisher = json.load(open(sys.argv[1]))["publisher"]
clock = sys.argv[2]
now = calendar.timegm(time.strptime(clock, "%Y-%m-%dT%H:%M:%SZ"))
probe = {}
output_lines = sys.argv[3].splitlines()
for at, line in enumerate(output_lines):
    if line.startswith("Publisher: "):
        step, _, text = line[len("Publisher: "):].partition(" ")
        probe[step] = text
        # The panel's page script is one step a line: its lines follow the step's own.
        if step == "panel":
            ends = at + 1
            while ends < len(output_lines) and not output_lines[ends - 1].endswith("</html>"):
                ends += 1
            probe[step] = "\n".join([text] + output_lines[at + 1:ends])
log = [json.loads(line) for line in open(sys.argv[4]) if line.startswith("{")]
work = sys.argv[5]
fields = next(o for o in json.load(open(sys.argv[6]))["objects"] if o.get("id") == "probeScriptComponent")["fields"]
def dumps(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)
def server_time(utc):
    return utc[0:4] + "/" + utc[5:7] + "/" + utc[8:10] + " " + utc[11:19] + " +0000"
user = publisher["users"][0]
info = {k: user[k] for k in ("id", "username", "premium", "powerup_rewards_tier")}
info["join_date"] = server_time(user["join_date"])
info["pur_link_date"] = server_time(user["pur_link_date"])
info["spent_on_quorbs"] = user["spent_on_quorbs"]
info["notifications_count"] = user["notifications_count"]
submitted = json.loads(fields["m_Stats"])
types = {s["id"]: s["stat_type"] for s in publisher["statistics"]}
measured = {t["statistic_id"] for b in publisher["badges"] for t in b["accomplishment_tasks"]}
server = {k: v for k, v in submitted.items() if int(k) in types}
html = lambda text: text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
expected = {
    "login": dumps({"data": info, "token": user["auth_token"]}),
    "session": dumps({"success": True, "user_info": info, "auth_token": user["auth_token"],
                      "time": server_time(clock), "ip": publisher["ip"], "config": publisher["config"],
                      "statistics": publisher["statistics"], "badges": publisher["badges"],
                      "panel_fingerprint": publisher["panel_fingerprint"]}),
    "statistics": dumps({"success": True, "stats": server,
                         "stats.prgs": {k: v for k, v in server.items() if int(k) in measured}}),
    "manifest": dumps({"success": True, "manifest": {"statistics": publisher["statistics"],
                                                     "badges": publisher["badges"]}}),
    "panel": '<!DOCTYPE html><html><head><meta charset="utf-8"><title>' + html(publisher["panel_title"]) +
             '</title><meta name="panel-fingerprint" content="' + html(publisher["panel_fingerprint"]) +
             '"><meta name="panel-api" content="1.3.0.0"><meta name="panel-debug" content="true"></head><body>' +
             '<script type="application/json" id="bridge-messages">' + dumps(publisher["bridge_messages"]) +
             '</script><script type="text/x-tavix-page">\n' +
             "".join("after 0 navigate " + quote(m["name"], safe="") + ":##sendToApp##" + quote(m["value"], safe="") +
                     "\n" for m in publisher["bridge_messages"]) +
             '</script></body></html>',
    "resources": dumps({"success": True, "resources": publisher["resources"],
                        "in_app_messages": publisher.get("in_app_messages", [])}),
    "analytics": dumps({"success": True, "stored": len(json.loads(fields["m_Batch"])["events"])}),
}
for step, text in expected.items():
    got = probe.get(step, "<nothing logged>")
    assert got == text, f"{step}:\n got      {got}\n expected {text}"

# The stand-in saw each request in order, each with the well-formed API cookie, the session cookie after the login.
game = str(publisher["game_id"])
sent = [
    ("POST", "/mobile_api/login", ["username", "password"], ["pelladromeMobileApi"]),
    ("GET", "/games_redirect/" + game, ["path", "query"], ["_pelladrome_session", "pelladromeMobileApi"]),
    ("POST", "/statistic_records/mobile_submit.json", ["user_id", "game_id", "stats", "s"],
     ["_pelladrome_session", "pelladromeMobileApi"]),
    ("GET", "/games/full_manifest.json", ["game_id"], ["_pelladrome_session", "pelladromeMobileApi"]),
    ("GET", "/mobile_api", ["api", "debug"], ["_pelladrome_session", "pelladromeMobileApi"]),
    ("GET", "/messaging/resources.json", [], ["_pelladrome_session", "pelladromeMobileApi"]),
    ("POST", "/events/upload", [], ["_pelladrome_session", "pelladromeMobileApi"]),
]
seen = [(l["method"], l["path"], l["fields"], l.get("cookies")) for l in log]
assert seen == sent, f"the stand-in's log: {seen}"
assert all(l["api_cookie"] == "well formed" and l["status"] == 200 for l in log), log
assert log[0]["values"] == {"username": "<secret, %d bytes>" % len(user["username"]),
                            "password": "<secret, %d bytes>" % len(user["password"])}, log[0]
assert log[-1]["collection"] == "fights" and log[-1]["event_properties"] == [["won", "length"], ["won", "hits"]]
text = open(sys.argv[4]).read()
for secret in (user["password"], fields["m_WriteKey"], user["username"]):
    assert secret not in text, f"{secret} in the log"

# Each request's effect, as dump shows it.
table = lambda name: json.load(open(f"{work}/{name}.json"))
assert table("gameplays") == [{"user": user["id"], "count": 1}], table("gameplays")
assert table("statistic_values") == [{"user": user["id"], "statistic": int(k), "value": v}
                                     for k, v in server.items()], table("statistic_values")
batch = json.loads(fields["m_Batch"])
assert table("analytics_events") == [{"id": i + 1, "project": batch["project_id"], "collection": batch["collection"],
                                      "event": dumps(e), "stamp": now} for i, e in enumerate(batch["events"])], \
    table("analytics_events")
PY
    fail "the probe's answers, the stand-in's log or its tables are not those the seed makes"

# A second run on a fresh database, the same seed and clock: the same answers and the same log, byte for byte
# (the portal's cookies follow from the clock, so the stand-in's log names the same requests in the same order).
first_answers="$(grep '^Publisher: ' <<<"$output" | grep -v '^Publisher: \(host\|events\|resources\) http')"
first_log="$(cat "$BACKEND_LOG")"
[ "$(wc -l <<<"$first_answers")" -ge 9 ] || fail "too few answers to compare: $first_answers"
mkdir -p "$work/again"
start_backend "$work/again" --seed "$seed" --clock "$clock" --settings "$settings"
run_bundle "$bundle" 180 --virtual-time --frame-clock 0.05 --frames 3000 --backend "$BACKEND_URL"
expect_status "$status" 0 "tavix-player, the second run"
stop_backend
[ "$(grep '^Publisher: ' <<<"$output" | grep -v '^Publisher: \(host\|events\|resources\) http')" = "$first_answers" ] ||
    fail "the second run's answers differ from the first's"
[ "$(cat "$BACKEND_LOG")" = "$first_log" ] || fail "the second run's stand-in log differs from the first's"
echo "PASS"
