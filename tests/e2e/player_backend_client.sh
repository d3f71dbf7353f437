#!/usr/bin/env bash
# The game's backend client (BackendApi, the records and the JSON dialect) in tavix-player: the test script
# component E2E.BackendClientProbe signs in, loads and saves the profile, fetches and reports an entry, changes the
# balance and fetches the version numbers, each call from the callback of the one before, logging every Send and
# every callback. First over a transport that answers in the next frame from a text asset of replies by path (on
# virtual time, the fixture's replies; then the same level with replies the client cannot read or that report
# errors), then over WWW forms against tavix-backend. backend_client_flow.py computes every line from the registry,
# the field table, the probe's inputs and the replies served.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
bundles=()
trap 'rm -rf "$work" "${bundles[@]}"' EXIT
source "$(dirname "$0")/lib.sh"
flow="$(dirname "$0")/backend_client_flow.py"
service_names="$source_dir/game/names/ServiceNames.h"
backend_keys="$source_dir/game/names/BackendKeys.h"
export HOME="$work/home"
mkdir -p "$HOME"

# check_flow MODE ARGS...: the output of the last run against the lines the flow computes.
check_flow() {
    local mode="$1"
    shift
    printf '%s\n' "$output" >"$work/output.txt"
    python3 "$flow" "$mode" "$service_names" "$backend_keys" "$@" || fail "the probe's lines are not the flow's"
}

# variant OUT EDIT: the description with the Python EDIT applied to the reply asset's fields (asset) and the
# probe's (probe), written to OUT.
variant() {
    python3 - "$description" "$1" "$2" <<'PY' || fail "no variant $1"
import json, sys
description = json.load(open(sys.argv[1]))
asset = next(o for o in description["objects"] if o.get("id") == "replies")["fields"]
probe = next(o for o in description["objects"] if o.get("id") == "probeScriptComponent")["fields"]
exec(sys.argv[3])
json.dump(description, open(sys.argv[2], "w"), indent=2)
PY
}

# The fixture's replies, on virtual time: every call answered the frame after it is sent.
bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
bundles+=("$bundle")
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 20
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_line "Client: done" "the flow ran to its end within 20 frames"
check_flow table "$description" "$work/output.txt"
first="$output"
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 20
[ "$output" = "$first" ] || fail "a second run logged other lines"

# Replies the client cannot read or that report errors: an HTML page, a flag that is no boolean, a backend error
# of three messages and a transport failure's error object each reach their callback with status 0.
faulty="$work/faulty.json"
variant "$faulty" '
replies = dict(line.split(" ", 1) for line in asset["m_Script"].splitlines() if line)
replies["profile/load"] = "<html><body>Service unavailable</body></html>"
replies["entry/fetch"] = "{\"error\":1,\"data\":null}"
replies["balance/change"] = "{\"error\":true,\"data\":{\"messages\":[\"One.\",\"Two.\",\"Three.\"]}}"
replies["content/version"] = "{\"error\":true,\"data\":\"connection refused\"}"
asset["m_Script"] = "".join(path + " " + text + "\n" for path, text in replies.items())'
bundle="$(level_bundle "$player" "$tool" "$faulty")" || fail "no faulty bundle"
bundles+=("$bundle")
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 20
expect_status "$status" 0 "tavix-player with faulty replies"
expect_clean_log
expect_line "Client: done" "the flow ran to its end after the faulty replies"
expect_line "Client: reply balance/change status 0" "the backend error reached its callback"
check_flow table "$faulty" "$work/output.txt"

# The same flow over WWW forms against the stand-in: the probe's transport posts each call below the address
# --backend gives the player. The frames leave a loaded machine's stand-in seconds for its committed writes; the
# flow's lines do not depend on the frame each answer comes in.
web="$work/web.json"
variant "$web" 'probe["m_Web"] = True'
bundle="$(level_bundle "$player" "$tool" "$web")" || fail "no web bundle"
bundles+=("$bundle")
mkdir -p "$work/backend"
start_backend "$work/backend" --seed "$seed" --clock "2027-03-01T12:00:00Z"
run_bundle "$bundle" 120 --virtual-time --frame-clock 0.05 --frames 1500 --backend "$BACKEND_URL"
expect_status "$status" 0 "tavix-player against tavix-backend"
expect_clean_log
expect_line "Client: done" "the flow against the stand-in ran to its end"
check_flow web "$seed" "$work/output.txt" "$BACKEND_LOG"
stop_backend
echo "PASS"
