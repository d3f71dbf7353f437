#!/usr/bin/env bash
# A hosted game registered with our master server in real time on 127.0.0.1: tavix-net-services runs the master
# server on a free UDP port, tavix-player hosts a game on another and registers it. The master server prints the
# row it holds (the eight registered cells, the host counted as its one player) and the identifier it gave the
# host; once the player has quit the row is gone. The options' refusals come first.
set -uo pipefail
player="$1"
services="$2"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
master_pid=""
player_pid=""
cleanup() {
    [ -n "$player_pid" ] && kill -KILL "$player_pid" 2>/dev/null
    [ -n "$master_pid" ] && kill "$master_pid" 2>/dev/null && wait "$master_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Refused option lines: each names its fault and exits 2 before anything starts.
refusal() {
    local expected="$1"
    shift
    local out
    out="$("$player" --headless --frames 1 "$@" 2>&1)"
    local code=$?
    [ "$code" -eq 2 ] || fail "'$*' exited with $code, expected 2"
    grep -qxF "tavix-player: $expected" <<<"$out" || { echo "$out"; fail "'$*' did not say: $expected"; }
}
refusal "--net-register needs --net-server" --net-register A B C
refusal "--net-register needs TYPE NAME COMMENT" --net-server 25000 --net-register A B
refusal "--net-register needs a game type and a game name" --net-server 25000 --net-register "" B C
refusal 'bad --net-master value "127.0.0.1" (HOST:PORT)' --net-server 25000 --net-master 127.0.0.1 --net-register A B C
refusal "--net-master needs --net-register" --net-server 25000 --net-master 127.0.0.1:9

master_port="$(free_udp_port)" || fail "no free port"
game_port="$(free_udp_port)" || fail "no free port"
[ "$master_port" != "$game_port" ] || game_port="$(free_udp_port)"
"$services" master "$master_port" >"$work/master.log" 2>&1 &
master_pid=$!
wait_for_line "$work/master.log" "master server listening on 127.0.0.1:$master_port" "$master_pid" "the master server"

"$player" --headless --frames 400 --net-server "$game_port" --net-master "127.0.0.1:$master_port" \
    --net-register "Tavix Arena" "Evening game" "all welcome" >"$work/player.log" 2>&1 &
player_pid=$!
wait_exit "$player_pid" 60 "$work/player.log"
expect_status "$status" 0 "the player"
player_pid=""

# The host left: its row goes (by its removal, or when the master server notices the host is gone).
tenths=0
until grep -q "^row [0-9]* removed from Tavix Arena" "$work/master.log"; do
    [ "$tenths" -ge 150 ] && { cat "$work/master.log"; fail "the row stayed after the player quit"; }
    sleep 0.1
    tenths=$((tenths + 1))
done
echo "-- master server"; cat "$work/master.log"

python3 - "$work/master.log" "$game_port" <<'PY' || fail "the master server's row is not the hosted game's"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
port = sys.argv[2]
added = [l for l in lines if l.startswith("row ") and " added to Tavix Arena: " in l]
if len(added) != 1:
    sys.exit(f"expected one added row, got {added}")
row_id = added[0].split()[1]
cells = added[0].split(": ", 1)[1]
# The player hosts 32 connections (the default), plus the host itself; no password; its local addresses.
pattern = (r'NAT 0, Game name "Evening game", Connected players 1, Player limit 33, Password protected 0, '
           r'IP address \[[0-9. ]*\], Port ' + port + r', Comment "all welcome"')
if not re.fullmatch(pattern, cells):
    sys.exit(f"row cells: {cells}")
given = [l for l in lines if l.startswith("identifier ")]
if len(given) < 1 or given[0].split()[1] != row_id:
    sys.exit(f"identifier lines {given} do not name row {row_id}")
if not any(l.startswith(f"row {row_id} removed from Tavix Arena") for l in lines):
    sys.exit("the row was not removed")
print(f"row {row_id}: {cells}")
PY
