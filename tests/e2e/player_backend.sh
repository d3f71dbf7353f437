#!/usr/bin/env bash
# The game's backend flow in tavix-player against tavix-backend: the stand-in runs on a port it chooses with a seed
# fixture and a fixed clock, the player gets its address with --backend, and the test script component
# E2E.BackendProbe reads the address settings with PlayerPrefs, signs in, loads and saves the profile, fetches and
# reports an entry and downloads the content with WWW forms. Every reply the probe logs is compared with the JSON
# this script builds from the seed, the records' fields and the key rule, and the stand-in's log with the paths and
# field names in the order the probe sent them. A second run serves faults (a server error on the sign-in, a garbage
# profile, a held entry fetch the probe gives up after the fixture's m_GiveUpFrames). Each server is stopped by
# its process id. The runs keep their settings in a home folder of their own.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
work="$(mktemp -d)"
bundle=""
player_pid=""
trap '[ -n "$player_pid" ] && kill -KILL "$player_pid" 2>/dev/null; rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
clock="2027-03-01T12:00:00Z"
# The player keeps its settings under the home: one of the test's own, so another player running meanwhile (a
# copy of this test among them) never shares the backend address settings or their removal.
export HOME="$work/home"
mkdir -p "$HOME"
# The frames the probe waits for an answer before it gives a try up.
give_up="$(python3 -c 'import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
probe = next(o for o in objects if o.get("id") == "probeScriptComponent")
print(probe["fields"]["m_GiveUpFrames"])' "$description")" ||
    fail "no m_GiveUpFrames in $description"

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"

# check_replies PROBE_OUTPUT BACKEND_LOG: the probe's replies against the replies built from the seed.
check_replies() {
    python3 - "$seed" "$clock" "$1" "$2" <<'PY'
import calendar, json, re, sys, time
seed = json.load(open(sys.argv[1]))
now = calendar.timegm(time.strptime(sys.argv[2], "%Y-%m-%dT%H:%M:%SZ"))
probe = [line[len("Backend: "):] for line in sys.argv[3].splitlines() if line.startswith("Backend: ")]
log = [json.loads(line) for line in open(sys.argv[4]) if line.startswith("{")]

def key(name):
    return re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", name).lower()

# Each record's fields in declaration order.
fields = {
    "UserAccountData": ["session", "textA", "numberA", "numberB", "balance", "profile", "textC"],
    "PlayerProfileData": ["level1", "level2", "level3", "level4", "value5", "value6", "value7", "value8",
                          "entries", "timedItems"],
    "UserEntryData": ["number", "id", "textB", "textC", "account"],
    "NameEntryData": ["name", "expiry"],
    "ProfileEntryData": ["tag", "valueA", "valueB", "valueC", "values"],
    "NamedValueData": ["name", "value"],
}
def record(kind, *values):
    assert len(values) == len(fields[kind]), kind
    return {key(field): value for field, value in zip(fields[kind], values)}
def reply(data):
    return json.dumps({"error": False, "data": data}, separators=(",", ":"), ensure_ascii=False)
def member(value, kind, field):
    return value[key(field)]
def seed_profile(profile):
    numbers = [member(profile, "PlayerProfileData", f) for f in fields["PlayerProfileData"][:8]]
    entries = [record("ProfileEntryData", *[e[key(f)] for f in fields["ProfileEntryData"][:4]],
                      [record("NamedValueData", v[key("name")], v[key("value")]) for v in e[key("values")]])
               for e in profile[key("entries")]]
    items = [record("NameEntryData", i[key("name")], i[key("expiry")]) for i in profile[key("timedItems")]
             if i[key("expiry")] > now]
    return record("PlayerProfileData", *numbers, entries, items)

lines = {}
for line in probe:
    path, _, text = line.partition(" ")
    lines.setdefault(path, []).append(text)
sign_in = lines["account/sign_in"][-1]
session = json.loads(sign_in)["data"][key("session")]
assert re.fullmatch(r"[0-9a-f]{32}", session), session
roster = seed["roster"]
number = len(roster) + 1
name = "Probe Player"
empty = record("PlayerProfileData", 0, 0, 0, 0, 0, 0, 0, 0, [], [])
saved = record("PlayerProfileData", 0, 2, 3, 4, 0, 0, 0, 0, [], [])
rule = seed["report"]
opponent_index = 1 % len(roster)
opponent = roster[opponent_index]["account"]
# An account record carries its points first, then its number at the stand-in.
opponent_record = record("UserAccountData", None, opponent[key("textA")], roster[opponent_index]["points"],
                         opponent_index + 1, opponent[key("balance")],
                         seed_profile(opponent[key("profile")]), opponent[key("textC")])
expected = {
    "account/sign_in": reply(record("UserAccountData", session, name, 0, number, seed["starting_balance"], empty,
                                    "player")),
    "profile/load": reply(empty),
    "profile/save": reply(saved),
    "entry/fetch": reply(record("UserEntryData", 1, "entry-1", opponent[key("textA")], sys.argv[2], opponent_record)),
    "entry/report": reply(record("UserAccountData", session, name, max(0, rule["win_points"]), number,
                                 seed["starting_balance"] + rule["win_balance"], saved, "player")),
    "update": json.dumps(seed["content"], separators=(",", ":"), ensure_ascii=False),
}
for path, text in expected.items():
    got = lines.get(path, ["<nothing logged>"])[-1]
    assert got == text, f"{path}:\n got      {got}\n expected {text}"

# The stand-in saw each path with its fields in the order the probe sent them.
sent = [
    ("/api/account/sign_in", ["session", "sign_in_1", "sign_in_2", "sign_in_3", "sign_in_4"]),
    ("/api/profile/load", ["session"]),
    ("/api/profile/save", ["session", "level2", "strike", "budget", "timed_items", "entries"]),
    ("/api/entry/fetch", ["session", "entry_number"]),
    ("/api/entry/report", ["session", "entry_id", "results", "report_number"]),
    ("/content/update", []),
]
seen = [(line["path"], line["fields"]) for line in log if line["status"] == 200 and line["fault"] is None]
assert seen[-len(sent):] == sent, f"the stand-in's log: {seen}"
for line in log:
    text = json.dumps(line)
    for secret in (session, name, "probe-first", "probe-third"):
        assert secret not in text, f"{secret} in the log"
PY
}

# The first run: on virtual time, every reply as the seed makes it.
mkdir -p "$work/first"
start_backend "$work/first" --seed "$seed" --clock "$clock"
url="$BACKEND_URL"
run_bundle "$bundle" 120 --virtual-time --frame-clock 0.05 --frames 300 --backend "$url"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_line "tavix-player: backend $url" "the player names the backend it plays against"
expect_line "Backend: base $url/api/" "the probe reads the backend's address setting with PlayerPrefs"
expect_line "Backend: download $url/content/" "and the download's"
expect_line "Backend: done" "the probe's flow ran to its end"
check_replies "$output" "$BACKEND_LOG" || fail "the probe's replies are not those the seed makes"
pid="$BACKEND_PID"
stop_backend
kill -0 "$pid" 2>/dev/null && fail "tavix-backend (pid $pid) still runs after stop_backend"
port="${url##*:}"
python3 -c 'import socket, sys
s = socket.socket()
sys.exit(0 if s.connect_ex(("127.0.0.1", int(sys.argv[1]))) != 0 else 1)' "$port" ||
    fail "the port $port still takes connections after stop_backend"

# The settings were the run's only: without --backend the probe reads none of them.
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 5
expect_status "$status" 0 "tavix-player without --backend"
expect_line "Backend: base " "no backend address setting is left from the run before"
grep -q '^tavix-player: backend' <<<"$output" && fail "the player named a backend without --backend"

# Addresses that would send the player id or a password in the clear, or name no scheme, are refused.
for address in "http://example.invalid" "http://example.invalid:$port" "127.0.0.1:$port" \
               "http://player:hunter2@127.0.0.1:$port"; do
    run_bundle "$bundle" 30 --frames 1 --backend "$address"
    expect_status "$status" 2 "tavix-player --backend $address"
    grep -q '^tavix-player: --backend .*is refused: ' <<<"$output" || fail "no reason for refusing $address"
    grep -q 'hunter2' <<<"$output" && fail "the refusal repeated the address's password"
done

# The second run: faults, in real time so frames pass while a request is held. Every answered call must come
# within the probe's give-up, which is frames of real time here: the fixture's is 20 s at 30 frames a second, as a
# loaded disk makes a stored call (a committed write) take seconds. The held fetch takes the give-up; the run ends
# once the probe's flow is done, a frame limit of ten give-ups behind it, as a fixed count of real-time frames for
# the whole flow ran out on a busy machine.
mkdir -p "$work/second"
cat >"$work/second/faults.txt" <<FAULTS
/api/account/sign_in first 1 status 500
/api/profile/load first 1 garbage
/api/entry/fetch first 1 hold
FAULTS
start_backend "$work/second" --seed "$seed" --clock "$clock" --faults "$work/second/faults.txt"
log="$work/second/player.log"
(cd "$bundle" && exec ./tavix-player --headless --frames $((give_up * 10)) --backend "$BACKEND_URL" >"$log" 2>&1) &
player_pid=$!
wait_for_lines "$log" "^Backend: done$" 1 "$player_pid" "tavix-player" 150
stop_player "$player_pid" 60 "$log"
player_pid=""
output="$(cat "$log")"
echo "$output"
expect_status "$status" 0 "tavix-player"
grep -q '^Backend: account/sign_in error .*500' <<<"$output" || fail "the probe logged no server error on the sign-in"
grep -q '^Backend: profile/load <html>' <<<"$output" || fail "the probe logged no garbage profile bytes"
expect_line "Backend: entry/fetch timed out after $give_up frames" "the probe gave up the held entry fetch"
expect_line "Backend: done" "the probe's flow ran to its end after the faults"
check_replies "$output" "$BACKEND_LOG" || fail "the replies after the faults are not those the seed makes"
python3 - "$BACKEND_LOG" <<'PY' || fail "the stand-in's log does not record each fault"
import json, sys
faults = [(l["path"], l["fault"]) for l in map(json.loads, open(sys.argv[1])) if l["fault"]]
assert faults == [("/api/account/sign_in", "first 1 status 500"), ("/api/profile/load", "first 1 garbage"),
                  ("/api/entry/fetch", "first 1 hold")], faults
PY
stop_backend
echo "PASS"
