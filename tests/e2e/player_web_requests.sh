#!/usr/bin/env bash
# Web requests from script code inside tavix-player, in real time with a frame limit, against the local test
# server: the test script component E2E.WebRequestProbe, whose base URL the description gets with the server's
# port, fetches a JSON text and a PNG with yield return, posts a form, asks for a missing page and releases a
# request the server holds open. Every logged value is compared with what this script gave the server.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

files="$work/files"
mkdir -p "$files"
json_text='{"name": "probe", "value": 7, "accent": "été"}'
printf '%s' "$json_text" >"$files/data.json"
# A 3 x 2 PNG, top row first: the texture's row 1 is the file's first row.
python3 - "$files/picture.png" <<'PY' || fail "the picture was not written"
import struct, sys, zlib
rows = [[(10, 20, 30, 255), (40, 50, 60, 128), (70, 80, 90, 200)],
        [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)]]
raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 6, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY

# A stored download file of two contained files, one level each, the first needed; and one that needs both levels,
# cut short (its second level never completes, so only the stream's length check ends it).
python3 - "$work/first.txt" "$work/second.bin" <<'PY' || fail "the contained files were not written"
import sys
open(sys.argv[1], "wb").write(b"first file\n")
open(sys.argv[2], "wb").write(bytes((i * 7 + 3) % 256 for i in range(400000)))
PY
"$tool" pack --raw --levels-needed 1 "$files/bundle.dl" "$work/first.txt" "$work/second.bin" >/dev/null ||
    fail "tavix-data pack failed"
bundle_size="$(stat -c %s "$files/bundle.dl")"
"$tool" pack --raw "$work/whole.dl" "$work/first.txt" "$work/second.bin" >/dev/null || fail "tavix-data pack failed"
head -c $((bundle_size - 1000)) "$work/whole.dl" >"$files/cut.dl"

start_http_server --files "$files"
base="http://127.0.0.1:$http_server_port"
python3 - "$description" "$work/mainData.json" "$base" <<'PY' || fail "the description was not written"
import json, sys
description = json.load(open(sys.argv[1]))
for o in description["objects"]:
    if o.get("id") == "probeScriptComponent":
        o["fields"]["m_BaseUrl"] = sys.argv[3]
json.dump(description, open(sys.argv[2], "w"), indent=1)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"

run_bundle "$bundle" 90 --frames 300
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_line "Web: done" "the probe's coroutine ran to its end within the frame limit"
expect_line "Web: json error <null>" "no error for the JSON text"
expect_line "Web: json text $json_text" "the JSON text, decoded as UTF-8"
expect_line "Web: json type application/json" "the content type from the header table"
expect_line "Web: png error <null> size 3x2 pixel 2,1 70 80 90 200" "the texture's size and its top right pixel"
expect_line "Web: echo error <null>" "no error for the post"
expect_line "Web: missing error 404: not found" "the refusal text of a missing page"
expect_line "Web: stalled done false" "the stalled request still runs when the probe releases it"
expect_line "Web: stalled connection closed" "the server saw the released request's connection go while the player ran"
expect_line "Web: bundle error <null> bytes $bundle_size" "a download file is done without error, its bytes kept"
expect_line "Web: cut error Bad file length. URL: $base/files/cut.dl" "a download cut short fails with its URL"
expect_line "Web: early error <null> partial true" "the first level makes a download done before its last byte"

echo_line="$(grep -m1 '^Web: echo {' <<<"$output")" || fail "no echoed request"
python3 - "${echo_line#Web: echo }" <<'PY' || fail "the server did not receive the form as posted"
import json, sys
record = json.loads(sys.argv[1])
headers = {name.lower(): value for name, value in record["headers"]}
assert record["method"] == "POST", record["method"]
assert record["requestLine"].startswith("POST /echo/form "), record["requestLine"]
body = bytes.fromhex(record["bodyHex"]).decode()
assert body == "player=Probe+One&score=42%26up", body
assert headers.get("content-type") == "application/x-www-form-urlencoded", headers
assert headers.get("content-length") == str(len(body)), headers
assert "x-tavix-version" in headers, headers
print("form received as posted")
PY
