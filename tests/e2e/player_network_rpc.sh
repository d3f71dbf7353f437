#!/usr/bin/env bash
# RPCs in a network game on 127.0.0.1: a server tavix-player, the test peer as client 1 and a second tavix-player
# joining later as client 2. The peer sends a buffered instantiation of the prefab both players' data register and
# a buffered call (mode 6: all, buffered) of Hit(int, string, Vector3) to the scene view's script. The server's
# script logs the call from player 1; client 2 hears "OnConnectedToServer", then the clone with its name and place
# and the same call, both replayed by the server (sender 0); the server's log shows the replay before it announces
# player 2.
set -uo pipefail
player="$1"
peer="$2"
data="$3"
source "$(dirname "$0")/lib.sh"

server_and_client_bundles "$player" "$data" "$data"

port="$(free_udp_port)" || fail "no free port"

(cd "$server_bundle" && exec ./tavix-player --headless --frames 1200 --net-server "$port" --net-connections 4 \
    >server.log 2>&1) &
server_pid=$!
wait_for_line "$server_bundle/server.log" "Net: OnServerInitialized 0" "$server_pid" "the server"

peer_output="$(timeout 60 "$peer" "127.0.0.1:$port" wait-init \
    "instantiate 0 5,6,7,8 255 1.5,2,-3 0,0,0,1 own:0" "rpc Hit s:1 6 i:7 s:hello v:1,2,3" "wait-ms 1000" 2>&1)"
peer_status=$?
echo "-- peer"; echo "$peer_output"
expect_status "$peer_status" 0 "the test peer"
grep -qxF "Peer: player 1 batches 0 1" <<<"$peer_output" || fail "the peer was not initialised as player 1"
wait_for_line "$server_bundle/server.log" "RPC: Hit 7 'hello' 1 2 3 from 1" "$server_pid" "the server"

(cd "$client_bundle" && exec ./tavix-player --headless --frames 240 --net-connect "127.0.0.1:$port" \
    >client.log 2>&1) &
client_pid=$!
wait_exit "$client_pid" 60 "$client_bundle/client.log"
client_status=$status
client_pid=""
wait_exit "$server_pid" 90 "$server_bundle/server.log"
server_status=$status
server_pid=""
server_output="$(cat "$server_bundle/server.log")"
client_output="$(cat "$client_bundle/client.log")"
echo "-- server"; echo "$server_output"
echo "-- client 2"; echo "$client_output"
expect_status "$server_status" 0 "the server"
expect_status "$client_status" 0 "client 2"

output="$server_output"
expect_clean_log
expect_line "Spawned: Ship(Clone) at 1.5 2 -3 from 1" "the server's clone"
expect_line "Net: OnPlayerConnected 2" "the server's listener"
output="$client_output"
expect_clean_log

python3 - "$server_output" "$client_output" <<'PY' || fail "the replay is not in order"
import sys
server = sys.argv[1].splitlines()
client = sys.argv[2].splitlines()

def index(lines, text, after=-1):
    for i in range(after + 1, len(lines)):
        if lines[i] == text:
            return i
    sys.exit(f"no line '{text}' after line {after}")

# The server sends the instantiation and the call to player 2 before it announces player 2.
sent_spawn = index(server, "Sent buffered RPC '__RPCNetworkInstantiate' to player 2")
sent_call = index(server, "Sent buffered RPC 'Hit' to player 2", sent_spawn)
index(server, "Net: OnPlayerConnected 2", sent_call)
# Client 2 is initialised, then takes the clone and the call in the server's order.
connected = index(client, "Net: OnConnectedToServer")
spawned = index(client, "Spawned: Ship(Clone) at 1.5 2 -3 from 0", connected)
index(client, "RPC: Hit 7 'hello' 1 2 3 from 0", spawned)
for log, name in ((server, "server"), (client, "client 2")):
    for i, line in enumerate(log):
        if line.endswith(" (Filename:  Line: 0)") or line == "(Filename:  Line: 0)":
            message = line[: -len(" (Filename:  Line: 0)")] if line != "(Filename:  Line: 0)" else log[i - 2]
            for refused in ("refused", "Failed", "Could't", "Couldn't", "not found", "doesn't exist"):
                if refused in message:
                    sys.exit(f"{name} logged an error: {message}")
print("replayed in order")
PY
