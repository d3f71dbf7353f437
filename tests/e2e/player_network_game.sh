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

play_network_game "$player" "$server_data" "$client_data" 240 450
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

positions_follow "$network_server_bundle/server.log" "$network_client_bundle/client.log" 30 5 ||
    fail "the client's positions are not the server's, in order"
