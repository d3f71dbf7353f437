#!/usr/bin/env bash
# scripts/play.sh on the built tree, as a player runs it: headless for 600 frames against the stand-in it starts,
# then --offline. Its install and build steps find nothing to do on a built tree (the build's job count from
# CMAKE_BUILD_PARALLEL_LEVEL, which scripts/build.sh's cmake reads, so the step never takes every core). Each run
# ends with status 0 after its 600 frames; the online one reaches the stand-in it started (the player's backend line
# names the address the stand-in printed, whose request log takes the game's and the publisher SDK's calls) and
# leaves no stand-in behind: none of the tree's tavix-backend processes runs on play.sh's database, and its port no
# longer answers. The offline one starts none and names no backend. The player's home is the test's own.
set -uo pipefail
root="$(cd "$1" && pwd -P)"
source "$root/tests/e2e/lib.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
export CMAKE_BUILD_PARALLEL_LEVEL=3
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
frames=600
backend_program="$root/build/tools/backend/tavix-backend"
backend_folder="$root/build/backend"
sdk_text() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$root/publisher_sdk/PelkTexts.h"; }

# play_backends: the ids of the tree's stand-ins running on play.sh's database (its command line, from the root).
play_backends() {
    local folder pid
    for folder in /proc/[0-9]*; do
        pid="${folder#/proc/}"
        [ "$(readlink "$folder/exe" 2>/dev/null)" = "$backend_program" ] || continue
        [ "$(readlink "$folder/cwd" 2>/dev/null)" = "$root" ] || continue
        tr '\0' '\n' <"$folder/cmdline" 2>/dev/null | grep -qxF "build/backend/backend.sqlite" && echo "$pid"
    done | sort -u
}
[ -z "$(play_backends)" ] || fail "a stand-in of play.sh runs already in $root: $(play_backends)"

# The online run. The stand-in's request log is appended to, so only its lines after the start are this run's.
mkdir -p "$backend_folder"
touch "$backend_folder/backend.log"
log_lines_before="$(wc -l <"$backend_folder/backend.log")"
(cd "$work" && timeout 600 bash "$root/scripts/play.sh" --headless --frames "$frames") >"$work/online.txt" 2>&1
status=$?
[ "$status" = 0 ] || tail -n 60 "$work/online.txt"
expect_status "$status" 0 "play.sh --headless --frames $frames"
grep -q "^tavix-player: $frames frames ran, " "$work/online.txt" || fail "the online run did not reach frame $frames"
listening="$(grep -m1 '^tavix-backend: listening on http://127.0.0.1:[0-9]*$' "$backend_folder/backend.out")" ||
    fail "the stand-in printed no listening line"
url="${listening#tavix-backend: listening on }"
grep -qxF "tavix-player: backend $url" "$work/online.txt" || fail "the player was not given the stand-in's $url"
[ -z "$(play_backends)" ] || fail "play.sh left its stand-in running: $(play_backends)"
port="${url##*:}"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "the stand-in's port $port still answers"
fi
tail -n "+$((log_lines_before + 1))" "$backend_folder/backend.log" >"$work/requests.txt"
python3 - "$work/requests.txt" "$(sdk_text kGameResourcePath)" <<'PY' ||
import json, sys
requests = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
paths = [r["path"] for r in requests]
assert any(p.startswith("/api/") for p in paths), ("no call of the game", paths)
# The SDK's play request; its portal page loads some real-time frames later, so a loaded machine's 600 frames can
# end before it asks.
assert any(p.startswith(sys.argv[2]) for p in paths), ("no call of the SDK", paths)
PY
    fail "the stand-in did not take the run's calls"

# Offline: no stand-in, no backend address.
(cd "$work" && timeout 600 bash "$root/scripts/play.sh" --offline --headless --frames "$frames") \
    >"$work/offline.txt" 2>&1
status=$?
[ "$status" = 0 ] || tail -n 60 "$work/offline.txt"
expect_status "$status" 0 "play.sh --offline --headless --frames $frames"
grep -q "^tavix-player: $frames frames ran, " "$work/offline.txt" || fail "the offline run did not reach frame $frames"
grep -q "^tavix-player: backend " "$work/offline.txt" && fail "the offline run was given a backend"
[ -z "$(play_backends)" ] || fail "the offline run left a stand-in running: $(play_backends)"
echo "PASS"
