#!/usr/bin/env bash
# A hosted game against a hostile peer of our own (tavix-hostile-peer: the kit's hello over the transport, then raw
# messages) while an honest client plays along, all on 127.0.0.1 with a game password. The server's level moves a
# scene view along a path (E2E.PathMover logs each point); the client's level logs each position it takes on.
#   1. Eleven silent connections are held open while the honest client joins: they are closed after the hello
#      wait, and the client gets in.
#   2. Every row of the trust table, and identifiers of no row, each from a fresh registered connection: a message
#      only the kit raises is dropped by the kit (the sender stays), one the server acts on from a client keeps
#      the sender, and any other closes its connection.
#   3. A forged initialisation answer from a client closes it; the server stays the server.
#   4. 500 registrations over one connection: one initialisation, then the connection is closed.
# Then: the client's positions are the server's, in order, up to the server's last second; the players the
# server announced minus those it saw leave is the honest one; the server's log stays under a bound; no log holds
# the password.
# The players run in real time, so each ends on what it waits for, with a generous frame limit behind it: the
# server once the hostile peer is done and it has moved 900 points along its path, the client once it heard the
# server quit. A fixed count of frames on each raced the other player's start-up and the hostile peer's steps on a
# busy machine.
set -uo pipefail
player="$1"
hostile="$2"
server_data="$3"
client_data="$4"
source "$(dirname "$0")/lib.sh"

secret="game-$RANDOM$RANDOM"
server_and_client_bundles "$player" "$server_data" "$client_data"
port="$(free_udp_port)" || fail "no free port"
(cd "$server_bundle" && exec ./tavix-player --headless --frames 3000 --net-server "$port" --net-connections 4 \
    --net-password "$secret" >server.log 2>&1) &
server_pid=$!
wait_for_line "$server_bundle/server.log" "Net: OnServerInitialized 0" "$server_pid" "the server"

# 1. The flood of silent connections, then the honest client behind it.
"$hostile" "127.0.0.1:$port" "$secret" silent 11 >"$server_bundle/silent.log" 2>&1 &
silent_pid=$!
(cd "$client_bundle" && exec ./tavix-player --headless --frames 4000 --net-connect "127.0.0.1:$port" \
    --net-password "$secret" >client.log 2>&1) &
client_pid=$!
wait_for_line "$client_bundle/client.log" "Net: OnConnectedToServer" "$client_pid" "the honest client"
wait "$silent_pid" || fail "the silent flood failed"

# 2-4. The hostile peer's rows, takeover and flood.
rows="1,11,14,15,16,17,18,19,20,21,22,23,26,28,69,71,73,74,127,128,129,130,131,132,133,134,135,136,2,12,100,137,200,255"
timeout 60 "$hostile" "127.0.0.1:$port" "$secret" rows "$rows" takeover ghosts 500 >"$server_bundle/hostile.log" 2>&1 ||
    { cat "$server_bundle/hostile.log"; fail "the hostile peer failed"; }

path_points=900
wait_for_lines "$server_bundle/server.log" "^Path: " "$path_points" "$server_pid" "the server" 120
stop_player "$server_pid" 60 "$server_bundle/server.log"
server_status=$status
server_pid=""
wait_for_line "$client_bundle/client.log" "Net: OnDisconnectedFromServer 19" "$client_pid" "the honest client"
stop_player "$client_pid" 60 "$client_bundle/client.log"
client_status=$status
client_pid=""
server_output="$(cat "$server_bundle/server.log")"
client_output="$(cat "$client_bundle/client.log")"
hostile_output="$(cat "$server_bundle/silent.log" "$server_bundle/hostile.log")"
echo "-- hostile"; echo "$hostile_output"
echo "-- server"; echo "$server_output"
echo "-- client"; echo "$client_output"
expect_status "$server_status" 0 "the server"
expect_status "$client_status" 0 "the client"

grep -qxF "Silent: 11 closed" <<<"$hostile_output" || fail "the silent connections were not all closed"
python3 - "$hostile_output" "$rows" <<'PY' || fail "a row of the trust table went the wrong way"
import sys
outcome = {}
for line in sys.argv[1].splitlines():
    if line.startswith("Row: "):
        number, result = line[len("Row: "):].split(" ", 1)
        outcome[int(number)] = result
# From the message directions: what only the kit raises it drops, so the sender stays; a client's messages to its
# server (an RPC, state, removal of its buffered calls, a repeated registration) keep it; everything else a client
# may not send to a server.
kit = {0, 1, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28}
client_to_server = {11, 127, 128, 130, 131}
wrong = []
for number in map(int, sys.argv[2].split(",")):
    want = "kept" if number in kit or number in client_to_server else "closed"
    if outcome.get(number) != want:
        wrong.append(f"{number}: {outcome.get(number)}, expected {want}")
if wrong:
    sys.exit("; ".join(wrong))
PY
grep -qxF "Hostile: takeover closed" <<<"$hostile_output" || fail "the forged initialisation answer did not close it"
grep -qxF "Hostile: ghosts closed, 1 initialisations" <<<"$hostile_output" ||
    fail "the registrations made more than one player or were not closed"

output="$server_output"
expect_clean_log
# The server stays the server: it never took an initialisation answer.
grep -qF "Net: OnConnectedToServer" <<<"$server_output" && fail "the server turned client"
grep -qF "Set player ID" <<<"$server_output" && fail "the server took a player ID"
output="$client_output"
expect_clean_log
expect_line "Net: OnDisconnectedFromServer 19" "the client hears the server quit"

connected=$(grep -c "^Net: OnPlayerConnected " <<<"$server_output")
left=$(grep -c "^Net: OnPlayerDisconnected " <<<"$server_output")
[ $((connected - left)) -eq 1 ] || fail "$connected players announced, $left left: not just the honest one"
# In step to the end: the client's last position is one of the server's last second (30 frames a second).
positions_follow "$server_bundle/server.log" "$client_bundle/client.log" "$path_points" 50 30 ||
    fail "the client's positions are not the server's, in order, to the end"

# The log's bounds: the network layer logs without a file name, a few entries for each hostile connection at most;
# and the whole log is the path's entries (one a frame, with its stack lines) and little else.
rows_played=$(tr ',' '\n' <<<"$rows" | wc -l)
network_entries=$(grep -c "(Filename:  Line: 0)" <<<"$server_output")
network_bound=$((4 * (rows_played + 3)))
[ "$network_entries" -le "$network_bound" ] ||
    fail "the server's network layer logged $network_entries entries, above $network_bound"
server_frames="$(sed -n 's/^tavix-player: \([0-9]*\) frames ran, .*/\1/p' <<<"$server_output")"
[ -n "$server_frames" ] || fail "the server printed no run summary"
lines=$(wc -l <<<"$server_output")
bound=$((8 * server_frames + 400))
[ "$lines" -le "$bound" ] || fail "the server's log has $lines lines, above $bound"
for log in "$server_output" "$client_output" "$hostile_output"; do
    grep -qF -- "$secret" <<<"$log" && fail "a log line holds the game password"
done
echo "PASS"
