#!/usr/bin/env bash
# The SDK's analytics in tavix-player on virtual time, with account 77 "ada" left in the keychain by another app of
# the group (tavix-sdk-keychain), as the active user's test does. The probe (E2E.SdkCoreProbe with m_Analytics) gives the
# settings record the event-analytics project "tavix-probe" and its write key and, 5 s after the ready event, sets
# the common properties {"level": 3} and adds "fight_end" {"score": 120}. The device's date is 2030-01-01T00:00:00Z,
# the stand-in's clock 70 minutes ahead; the app goes to the background at 30 s and comes back at 331 s (a 301 s
# background, a new session), and the run ends after the 60 s upload that follows. The stand-in stores, in arrival
# order: installs, session_starts, invalid_states (bad_timestamp, with the filter time_skew from then on),
# player_info, fight_end (with the automatic properties), then session_ends and session_starts. A second run on the
# same home sends no installs, a crash's session_ends, the second session and no player_info; two runs from a fresh
# home store the same events but for their random identifiers.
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
date="2030-01-01T00:00:00Z"
clock="2030-01-01T01:10:00Z"
frames=8200  # 410 s of the host clock at 0.05 s a frame: past the 60 s upload after the return at 331 s

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle"
seed="$work/seed.json"
printf '# when event\n30 background\n331 foreground\n' >"$work/events.txt"

# play NAME: a run against a fresh stand-in on the data home as it is; $output the player's lines, $dump the
# stand-in's analytics events, $requests its request log.
play() {
    local name="$1"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$seed" --clock "$clock"
    # Another app of the group left account 77 in the keychain.
    "$keychain_tool" "$bundle" put "${BACKEND_URL#http://}.user_data" \
        '{"id": 77, "username": "ada", "premium": false, "notifications_count": 0}' ||
        fail "the other app could not write the shared user data"
    run_bundle "$bundle" 280 --virtual-time --frame-clock 0.05 --date "$date" --frames "$frames" \
        --backend "$BACKEND_URL" --app-events "$work/events.txt" >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    dump="$("$TAVIX_BACKEND" dump "$work/$name/backend.sqlite" analytics_events)" || fail "$name: no dump"
    requests="$(cat "$BACKEND_LOG")"
    probe="$(grep -o 'SDK probe: frame [0-9]* sdk_version .*' <<<"$output")"
}

play first
grep -qE '^SDK probe: frame [0-9]+ sdk_version 1$' <<<"$probe" || fail "the probe's sdk_version is not 1: $probe"
python3 - "$dump" "$BACKEND_LOG" "$date" "$clock" "$frames" <<'PY' || fail "the first run's analytics are not the expected ones"
import datetime, json, sys
rows = json.loads(sys.argv[1])
log = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
parse = lambda t: datetime.datetime.strptime(t, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
device, server, elapsed = parse(sys.argv[3]), parse(sys.argv[4]), int(sys.argv[5]) * 0.05
names = [r["collection"] for r in rows]
# The foreground checks the session again, and its answer's skew is reported again.
assert names == ["installs", "session_starts", "invalid_states", "player_info", "fight_end", "session_ends",
                 "session_starts", "invalid_states"], names
assert all(r["project"] == "tavix-probe" for r in rows), rows
events = [json.loads(r["event"]) for r in rows]
installs, starts, invalid, info, fight, ends, again, invalid_again = events
assert installs["stub_field"] == 0, installs
for utm in ("utm_campaign", "utm_content", "utm_medium", "utm_source", "utm_term"):
    assert utm in installs and installs[utm] is None, installs
# The visit copies whether an event was added before it: on a first launch "installs" was.
assert starts["is_from_background"] is True and starts["num_sessions"] == 1, starts
assert invalid["reason"] == "bad_timestamp", invalid
# Device minus server seconds, read after the session answer: 70 minutes behind, plus the run's seconds at most.
skew = invalid["time_skew"]
base = int((device - server).total_seconds())
assert base == -4200 and base <= skew <= base + elapsed, skew
for event in events[:2]:
    assert event.get("filter_type") is None, event
for event in events[2:]:
    assert event["filter_type"] == "time_skew", event
tracked = ["email", "fb_email", "fb_user_id", "fb_username", "pelk_user_id", "pelk_username", "pelk_join_date",
           "pur_tier", "pur_link_date", "site_visitor_id", "twitter_id", "usd_spent_on_quorbs"]
assert all(field in info for field in tracked), info
assert info["pelk_user_id"] == 77 and info["pelk_username"] == "ada", info
assert fight["level"] == 3 and fight["score"] == 120, fight
expected = {"client_os_version": "8.2", "sdk_version": "1.3.0.0", "num_sessions": 1, "days_retained": 0,
            "pelk_user_id": 77, "client_os_type": "ios", "device_type": "iPhone7,2", "first_sdk_version": "1.3.0.0",
            "first_play_time": "2030-01-01T00:00:00.000000+0000", "pkg_src": "com.apple.appstore", "carrier": None,
            "imei": None, "android_id": None, "lang_code": "en", "country_code": "US",
            "bundle_id": "com.pelladrome.probe"}
for key, value in expected.items():
    assert fight[key] == value, (key, fight[key])
assert fight["session_id"] == starts["session_id"] and fight["player_id"] == installs["player_id"], fight
# The background began at 30 s; 301 s later a new session.
assert ends["session_end_time"] == "2030-01-01T00:00:30.000000+0000", ends
assert ends["did_crash"] == 0 and ends["session_id"] == starts["session_id"], ends
assert 0 <= ends["session_length_seconds"] <= 30, ends
assert again["is_from_background"] is True and again["num_sessions"] == 2, again
assert again["session_id"] != starts["session_id"], again
assert invalid_again["reason"] == "bad_timestamp" and invalid_again["session_id"] == again["session_id"], invalid_again
# The uploads: one at the background, one 60 s after the return; each keyed, each event's names logged.
uploads = [l for l in log if l.get("path", "").startswith("/events/upload/")]
assert len(uploads) == 2, uploads
assert all(u["path"] == "/events/upload/tavix-probe" and u["write_key"] is True for u in uploads), uploads
assert [e["collection"] for e in uploads[0]["events"]] == names[:5], uploads[0]
assert [e["collection"] for e in uploads[1]["events"]] == names[5:], uploads[1]
assert "level" in uploads[0]["events"][4]["properties"], uploads[0]
PY

first_dump="$dump"
# The same home again: the first run ended in the foreground.
play second
python3 - "$dump" <<'PY' || fail "the second run on the same home is not the expected one"
import json, sys
rows = json.loads(sys.argv[1])
names = [r["collection"] for r in rows]
assert "installs" not in names and "player_info" not in names, names
assert names[:3] == ["session_ends", "session_starts", "invalid_states"], names
ends, starts = json.loads(rows[0]["event"]), json.loads(rows[1]["event"])
# The crash's end carries the first run's second session; the launch starts the third.
assert ends["did_crash"] == 1 and ends["session_end_time"] is None and ends["num_sessions"] == 2, ends
assert starts["num_sessions"] == 3 and starts["is_from_background"] is False, starts
PY

# A fresh home gives the same events, but for the identifiers made at random.
rm -rf "$XDG_DATA_HOME" "$HOME"
mkdir -p "$HOME"
play third
python3 - "$first_dump" "$dump" <<'PY' || fail "two runs from a fresh home stored different events"
import json, re, sys
uuid = re.compile(r'"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"')
mask = lambda text: [uuid.sub('"UUID"', r["event"]) for r in json.loads(text)]
first, third = mask(sys.argv[1]), mask(sys.argv[2])
assert first == third, [(a, b) for a, b in zip(first, third) if a != b][:2]
PY
echo "PASS"
