#!/usr/bin/env bash
# An Animation component synchronised over a network game between two tavix-player processes in real time on
# 127.0.0.1 (a UDP port free at the start). Both levels have the game object "Dancer" with an Animation of the
# looping clip "Spin" (length 4), a scene view (ID 1) observing it and E2E.AnimationStateLogger, which logs every
# state's enabled flag and time in each LateUpdate. The server plays Spin automatically; the client never plays
# it. So the client's Spin is disabled until the first state record arrives, then enabled from the records alone,
# at times the server's clock has reached; both exit 0 without an error line.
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
grep -qE "Runtime/Animation/|synchronization error|NullReferenceException|TavixException" \
    <<<"$server_output$client_output" && fail "an error line from the animation or its synchronisation"

python3 - "$server_output" "$client_output" <<'PY' || fail "the client's Spin does not follow the server's records"
import re, sys
def states(log):
    out = []
    for line in log.splitlines():
        m = re.fullmatch(r"AnimationStates (\S+): Spin (\d) (\S+);", line)
        if m:
            out.append((float(m.group(1)), m.group(2) == "1", float(m.group(3))))
        elif line.startswith("AnimationStates "):
            sys.exit("not one state Spin: " + line)
    return out
server, client = states(sys.argv[1]), states(sys.argv[2])
if len(server) < 100 or len(client) < 100:
    sys.exit(f"too few lines: server {len(server)}, client {len(client)}")
# The server plays Spin from its first frame on.
assert all(enabled for _, enabled, _ in server), "the server's Spin stopped"
latest = max(time for _, _, time in server)
# The client starts with Spin disabled at time 0: nothing of its own plays it.
assert client[0][1] is False and client[0][2] == 0.0, client[0]
first = next((i for i, s in enumerate(client) if s[1]), None)
assert first is not None, "no record ever enabled the client's Spin"
assert all(not enabled and time == 0.0 for _, enabled, time in client[:first]), client[:first]
received = client[first:]
# Once a record enabled it, it stays enabled while records come, at times the server had reached (plus the client's
# own steps since the last record, a frame's worth and the frames after the server quit).
playing = [s for s in received if s[1]]
assert len(playing) >= 20, f"only {len(playing)} enabled frames on the client"
assert received[0][2] > 0.0, received[0]
for now, enabled, time in received:
    assert enabled, f"the client's Spin stopped at {now}"
assert max(time for _, _, time in playing) <= latest + (client[-1][0] - client[first][0]) + 1.0
# The times move on: the last one is past the first by most of the time between them.
span = playing[-1][0] - playing[0][0]
assert playing[-1][2] - playing[0][2] > 0.5 * span, (playing[0], playing[-1])
PY
echo "PASS"
