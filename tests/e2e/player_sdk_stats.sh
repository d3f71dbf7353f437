#!/usr/bin/env bash
# Statistics and badges in tavix-player on virtual time. The stand-in's seed defines "score" (id 12, "Max") and
# "coins" (id 13, "Add") and the badge "Collector" with a task on each (45 >= 40, 12 >= 10). Another app of the group
# left user 77 "ada" in the keychain, and the probe logs ada in with WWW at the portal before it starts the SDK, so
# she is both the active user and the stand-in's session. Right after the ready event the probe submits "score" 30,
# 12, 45, "coins" 5, 7 and the unknown "mystery" 3: the first sync (15 s after start-up) asks for the manifest and
# sends one signed submission holding 45 for id 12 and 12 for id 13 and nothing for "mystery"; its answer completes
# the badge once, the manifest removes "mystery", and later syncs send nothing. At frame 1470 (49 s) the probe submits
# "coins" 5000000000; the background from 50 s to 120 s pauses the sync timer, so it reaches the stand-in, whole,
# only after the foreground; the player's exit shuts the statistics manager down. Two runs give the same SDK lines and
# the same requests.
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
clock="2027-03-01T12:00:00Z"
password="ada-portal-pass-77"
frames=2700  # 50 s before the background, 40 s after the foreground at 120 s

grep -q '"m_UserOnEvents": true}' "$description" || fail "the probe does not log the user on its events"
sed "s/\"m_UserOnEvents\": true}/\"m_UserOnEvents\": true, \"m_LoginUser\": \"ada\", \"m_LoginPassword\": \"$password\", \"m_SubmitStats\": true, \"m_LateSubmitFrame\": 1470}/" \
    "$description" >"$work/stats.json"
grep -q '"m_SubmitStats": true' "$work/stats.json" || fail "the probe's description submits no statistics"
bundle="$(level_bundle "$player" "$tool" "$work/stats.json")" || fail "no bundle"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle"
python3 - "$work/seed.json" "$password" <<'PY' || fail "no seed with ada and the statistics"
import json, sys
seed = json.load(open(sys.argv[1]))
publisher = seed["publisher"]
publisher["users"].append({
    "id": 77, "username": "ada", "password": sys.argv[2], "auth_token": "game-auth-77-ada", "premium": False,
    "powerup_rewards_tier": "none", "join_date": "2026-02-03T04:05:06Z", "pur_link_date": "2026-02-03T04:05:06Z",
    "spent_on_quorbs": 0, "notifications_count": 0})
publisher["statistics"] = [
    {"id": 12, "name": "score", "description": "Best score", "stat_type": "Max", "display_in_table": 1,
     "display_name": "Score"},
    {"id": 13, "name": "coins", "description": "Coins in all", "stat_type": "Add", "display_in_table": 0,
     "display_name": "Coins"}]
publisher["badges"] = [
    {"id": 41, "name": "Collector", "description": "Score 40 and win 10 coins", "level": "bronze",
     "image_url": "https://content.pelladrome.invalid/badges/collector.png", "users_count": 2,
     "accomplishment_tasks": [
         {"id": 51, "statistic_id": 12, "name": "Score 40", "description": "A best score of 40", "quota": 40},
         {"id": 52, "statistic_id": 13, "name": "Win 10 coins", "description": "10 coins in all", "quota": 10}]}]
json.dump(seed, open(sys.argv[1], "w"))
PY
printf '# when event\n50 background\n120 foreground\n' >"$work/events.txt"

# play NAME: a run against a fresh stand-in and data home; $messages are the SDK's lines (heads cut off, the
# stand-in's address as BACKEND), $requests the stand-in's request log, $values its statistic values.
play() {
    local name="$1"
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$work/seed.json" --clock "$clock" --settings "$settings"
    hostport="${BACKEND_URL#http://}"
    "$keychain_tool" "$bundle" put "$hostport.user_data" \
        '{"id": 77, "username": "ada", "premium": false, "notifications_count": 0}' ||
        fail "the other app could not write the shared user data"
    run_bundle "$bundle" 300 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$BACKEND_URL" \
        --app-events "$work/events.txt" >"$work/$name.out"
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    messages="$(sdk_messages | sed "s|$hostport|BACKEND|g")"
    requests="$(python3 -c 'import json, sys
for line in open(sys.argv[1]):
    if line.strip():
        r = json.loads(line)
        print(r["method"], r["path"], json.dumps(r["fields"]), json.dumps(r["values"].get("stats")), r["status"])' "$BACKEND_LOG")"
    values="$("$TAVIX_BACKEND" dump "$work/$name/backend.sqlite" statistic_values)" || fail "no statistic values"
    cp "$BACKEND_LOG" "$work/$name.log"
}

play first
grep '^SDK facade: ' "$work/first.out" | head -20
grep -qxF "Active user: ada, svid: (null)" <<<"$messages" || fail "ada is not the active user: $messages"
grep -qxF "SDK facade: login done" "$work/first.out" || fail "the portal login did not answer"
grep -q "^SDK facade: frame [0-9]* submitted the statistics$" "$work/first.out" || fail "the probe submitted nothing"

python3 - "$work/first.log" "$values" "$settings" <<'PY' || fail "the stand-in did not get the expected submissions"
import json, sys
requests = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
paths = [r["path"] for r in requests]
posts = [i for i, r in enumerate(requests) if r["path"] == "/statistic_records/mobile_submit.json"]
manifests = [i for i, r in enumerate(requests) if r["path"] == "/games/full_manifest.json"]
checks = [i for i, r in enumerate(requests) if r["path"] == "/games_redirect/4242"]
# After the session check: the manifest with the game id, then one submission; the late one after the foreground's
# check, and no other.
assert checks and manifests and len(posts) == 2, paths
assert checks[0] < manifests[0] < posts[0], paths
assert requests[manifests[0]]["values"] == {"game_id": "4242"}, requests[manifests[0]]
first, late = requests[posts[0]], requests[posts[1]]
for post in (first, late):
    assert post["method"] == "POST" and post["fields"] == ["user_id", "game_id", "stats", "s"], post
    assert post["values"]["user_id"] == "77" and post["values"]["game_id"] == "4242", post
    assert post["status"] == 200, post
assert json.loads(first["values"]["stats"]) == {"12": 45, "13": 12}, first
assert json.loads(late["values"]["stats"]) == {"13": 5000000000}, late
# The late one waited for the foreground: the check it brings comes first.
assert len(checks) >= 2 and checks[1] < posts[1], paths
# The stand-in folded both: the best score, and the coins' sum.
values = {(v["user"], v["statistic"]): v["value"] for v in json.loads(sys.argv[2])}
assert values == {(77, 12): 45, (77, 13): 12 + 5000000000}, values
PY

python3 - "$messages" <<'PY' || fail "the SDK's lines do not show the badge, the manifest and the paused timer"
import sys
lines = sys.argv[1].splitlines()
def index(text, start=0):
    for i in range(start, len(lines)):
        if lines[i] == text or lines[i].startswith(text):
            return i
    raise AssertionError("no line %r after %d" % (text, start))
assert sum(l == "Badge Collector completed!" for l in lines) == 1, [l for l in lines if "Badge" in l]
assert sum(l == "Flushing dirty statistics" for l in lines) == 2, [l for l in lines if "statistic" in l]
retrieved = index("Retrieved game manifest")
index("Removing undefined statistic record: mystery", retrieved)
first = index("Flushing dirty statistics")
index("Badge Collector completed!", first)
paused = index("pause stats sync timer", first)
resumed = index("resume stats sync timer", paused)
late = index("Flushing dirty statistics", first + 1)
assert late > resumed, (paused, resumed, late)
index("Statistic submit: coins=5000000000")
# The player's exit shuts the statistics manager down, once, after the last submission.
shutdown = index("PelkStatisticsManager shutting down", late)
assert sum(l == "PelkStatisticsManager shutting down" for l in lines) == 1, shutdown
PY

first_messages="$messages"
first_requests="$requests"
play again
[ "$messages" = "$first_messages" ] || fail "two runs gave different SDK lines: $(diff <(echo "$first_messages") <(echo "$messages"))"
[ "$requests" = "$first_requests" ] || fail "two runs gave different requests: $(diff <(echo "$first_requests") <(echo "$requests"))"
echo "PASS"
