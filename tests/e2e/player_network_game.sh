#!/usr/bin/env bash
# A network game between two tavix-player processes in real time on 127.0.0.1, on a UDP port free at the start: the
# server's level moves a scene view's transform along a path (E2E.PathMover logs each point), the client's level has
# the same scene view ID and logs each position it takes on and the network messages it hears. Every position the
# client logs after its first is one the server logged, in the server's order; the server hears player 1 connect;
# the server quits first and the client hears its disconnection (19); both exit 0 without an error line.
set -uo pipefail
player="$1"
server_data="$2"
client_data="$3"
source "$(dirname "$0")/lib.sh"

server_bundle="$(make_bundle "$player" "$server_data")" || exit 1
client_bundle="$(make_bundle "$player" "$client_data")" || { rm -rf "$server_bundle"; exit 1; }
server_pid=""
client_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill -KILL "$server_pid" 2>/dev/null
    [ -n "$client_pid" ] && kill -KILL "$client_pid" 2>/dev/null
    rm -rf "$server_bundle" "$client_bundle"
}
trap cleanup EXIT

port="$(free_udp_port)" || fail "no free port"

(cd "$server_bundle" && exec ./tavix-player --headless --frames 240 --net-server "$port" --net-connections 2 \
    >server.log 2>&1) &
server_pid=$!
# The client starts once the server hosts the game.
wait_for_line "$server_bundle/server.log" "Net: OnServerInitialized 0" "$server_pid" "the server"
(cd "$client_bundle" && exec ./tavix-player --headless --frames 450 --net-connect "127.0.0.1:$port" \
    >client.log 2>&1) &
client_pid=$!

wait_exit "$server_pid" 60 "$server_bundle/server.log"
server_status=$status
server_pid=""
wait_exit "$client_pid" 60 "$client_bundle/client.log"
client_status=$status
client_pid=""
server_output="$(cat "$server_bundle/server.log")"
client_output="$(cat "$client_bundle/client.log")"
echo "-- server"; echo "$server_output"
echo "-- client"; echo "$client_output"
expect_status "$server_status" 0 "the server"
expect_status "$client_status" 0 "the client"

output="$server_output"
expect_clean_log
expect_line "Net: OnPlayerConnected 1" "the server's listener"
output="$client_output"
expect_clean_log
expect_line "Net: OnConnectedToServer" "the client's listener"
expect_line "Net: OnDisconnectedFromServer 19" "the client's listener after the server quit"
# The network layer logs without a file name; the one line it may write here is the client's note of the end.
for log in "$server_output" "$client_output"; do
    python3 - "$log" <<'PY' || fail "the network layer logged an error"
import sys
lines = sys.argv[1].splitlines()
allowed = {"The server has disconnected from the client. Most likely the server has shut down."}
for i, line in enumerate(lines):
    if line == "(Filename:  Line: 0)":
        message = lines[i - 2] if i >= 2 else ""
    elif line.endswith(" (Filename:  Line: 0)"):
        message = line[: -len(" (Filename:  Line: 0)")]
    else:
        continue
    if message not in allowed:
        sys.exit(f"unexpected network line: {message}")
PY
done

python3 - "$server_output" "$client_output" <<'PY' || fail "the client's positions are not the server's, in order"
import sys
server = [l[len("Path: "):] for l in sys.argv[1].splitlines() if l.startswith("Path: ")]
client = [l[len("Received: "):] for l in sys.argv[2].splitlines() if l.startswith("Received: ")]
if len(server) < 30 or len(client) < 5:
    sys.exit(f"too few positions: server {len(server)}, client {len(client)}")
where = {p: i for i, p in enumerate(server)}
last = -1
for p in client[1:]:
    if p not in where:
        sys.exit(f"client position {p} was never the server's")
    if where[p] <= last:
        sys.exit(f"client position {p} out of the server's order")
    last = where[p]
print(f"{len(client) - 1} received positions follow the server's {len(server)}")
PY
