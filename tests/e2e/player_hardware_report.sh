#!/usr/bin/env bash
# The one-time hardware report inside tavix-player on real time: with the bundle's Info.plist naming the local test
# server as statistics endpoint, the first run posts the report once, a second run on the same home posts nothing,
# and a "-batchmode" run on a fresh home posts nothing either.
set -uo pipefail
player="$1"
data="$2"
server_script="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$bundle"' EXIT
mkdir -p "$bundle/server"
python3 "$server_script" --files "$bundle/server" >"$bundle/server/port.txt" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^PORT ' "$bundle/server/port.txt" 2>/dev/null && break
    sleep 0.1
done
port="$(awk '/^PORT /{print $2}' "$bundle/server/port.txt")"
[ -n "$port" ] || fail "the test server did not start"
posts="$bundle/server/HWStats.log"

cat >"$bundle/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>TavixStatsEndpoint</key>
  <string>http://127.0.0.1:$port/HWStats.cgi</string>
</dict>
</plist>
PLIST

count_posts() { [ -f "$posts" ] && wc -l <"$posts" || echo 0; }

export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
# Six seconds of frames, so the post has arrived before the player quits also on a loaded machine.
run_bundle "$bundle" 120 --frames 360
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log
[ "$(count_posts)" -eq 1 ] || fail "the first run posts the report once (posts: $(count_posts))"
python3 - "$posts" <<'PY' || fail "the posted report"
import json, sys
post = json.loads(open(sys.argv[1]).readline())
assert post["requestLine"] == "POST /HWStats.cgi HTTP/1.1", post["requestLine"]
headers = dict(post["headers"])
assert headers.get("Content-Type") == "application/x-www-form-urlencoded", headers
body = bytes.fromhex(post["bodyHex"]).decode()
keys = [field.split("=", 1)[0] for field in body.split("&")]
assert keys == ["os", "cpu", "gfxname", "gfxvendor", "gfxversion", "gfxdriver", "cpucount", "ram", "vram", "screen",
                "platform", "flags", "hash", "appId", "uuid", "model", "tavix", "build"], keys
assert "&platform=8&" in body and "&tavix=1.0.0f1&" in body, body
PY
grep -q "HWStats\|uuid=" <<<"$output" && fail "the report's form reached the log"

run_bundle "$bundle" 120 --frames 120
expect_status "$status" 0 "tavix-player (second run)"
[ "$(count_posts)" -eq 1 ] || fail "the second run on the same home posts nothing (posts: $(count_posts))"

export HOME="$bundle/home-batch"
mkdir -p "$HOME"
run_bundle "$bundle" 120 --frames 120 -batchmode
expect_status "$status" 0 "tavix-player (-batchmode)"
[ "$(count_posts)" -eq 1 ] || fail "a -batchmode run posts nothing (posts: $(count_posts))"
echo "PASS"
