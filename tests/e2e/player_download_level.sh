#!/usr/bin/env bash
# A level played from a download file: tavix-data builds "BuildPlayer-Arena" (a camera clearing to its own colour)
# and its shared assets (an asset bundle in the short form), packs them compressed, and the local test server
# serves the download; Arena's GUI texture keeps its pixels in the level's resource file, packed beside it. The
# player starts on the first level (fixtures/first_level) and then:
#   1. --download-version 1 with the printed CRC: Arena replaces the first level (the screenshot's corner has
#      Arena's background, and its GUI texture shows its pixels); the cache holds the entry under the key of the URL's last path component and version,
#      its "__info" lists the packed names, and Temp is empty.
#   2. a wrong CRC: the CRC text, " URL: " and the URL; the first level stays; the entry of run 1 is unchanged.
#   3. version 2 with a copy cut short (a complete HTTP response): the length text; no entry is added, Temp empty.
#   4. no version: Arena plays from memory and the cache gains nothing.
# Then the options' refusals.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
first_level="$3"
resources="$4"
fixtures="$5"
work="$(mktemp -d)"
bundle="$(level_bundle "$player" "$tool" "$first_level")" || exit 1
trap 'rm -rf "$work" "$bundle"; stop_http_server' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
# The player's home, and with it the download cache, is this test's own.
export HOME="$work/home"
mkdir -p "$HOME"

files="$work/files"
mkdir -p "$files" "$work/scene"
"$tool" build "$fixtures/arena.json" "$work/scene/BuildPlayer-Arena" || fail "the Arena level was not built"
"$tool" build "$fixtures/arena_shared.json" "$work/scene/BuildPlayer-Arena.sharedAssets" ||
    fail "the Arena shared assets were not built"
[ -s "$work/scene/BuildPlayer-Arena.resS" ] || fail "the Arena level has no resource file"
crc_line="$("$tool" pack "$files/arena.download" "$work/scene/BuildPlayer-Arena" \
    "$work/scene/BuildPlayer-Arena.resS" "$work/scene/BuildPlayer-Arena.sharedAssets")" || fail "tavix-data pack failed"
crc="${crc_line#crc }"
size="$(stat -c %s "$files/arena.download")"
head -c $((size - 40)) "$files/arena.download" >"$files/cut.download"

start_http_server --files "$files"
url="http://127.0.0.1:$http_server_port/files/arena.download"
cut_url="http://127.0.0.1:$http_server_port/files/cut.download"
cache="$HOME/.local/share/tavix/tavix-player/Library/TavixCache"
key() { printf '%s' "$1" | sha1sum | cut -d' ' -f1; }

# corner_is PNG DESCRIPTION ID: the screenshot's corner has the background of camera ID of the description.
corner_is() {
    python3 - "$1" "$2" "$3" "$(dirname "$0")" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[4])
from png_rows import load
width, height, rows = load(sys.argv[1])
camera = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}[sys.argv[3]]["fields"]
want = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
got = list(rows[1][4:7])
if max(abs(g - w) for g, w in zip(got, want)) > 2:
    sys.exit(f"corner {got}, expected {want}")
PY
}
# plate_is PNG DESCRIPTION: the centre of the description's GUI texture shows its texel as the GUI shader draws it
# (2 x the default tint 0.5, which packs to 128, x the texel); its rectangle is the position x the screen plus the
# inset.
plate_is() {
    python3 - "$1" "$2" "$(dirname "$0")" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[3])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
inset = objects["plateTex"]["fields"]["m_PixelInset"]
position = objects["plateT"]["fields"]["m_LocalPosition"]
x = int(width * position["x"] + inset["x"] + inset["width"] / 2)
y = int(height * position["y"] + inset["y"] + inset["height"] / 2)
texel = objects["plateImage"]["fields"]["image data"]["bytes"][:3]
want = [min(255, round(c * 2 * 128 / 255)) for c in texel]
got = list(rows[height - 1 - y][4 * x:4 * x + 3])
if max(abs(g - w) for g, w in zip(got, want)) > 2:
    sys.exit(f"plate centre ({x}, {y}) is {got}, expected {want}")
PY
}
# In real time: the download arrives on the network's clock, so the frame limit (4 s at 60 frames a second) leaves
# it a wide margin; a virtual clock would run the frames out before the server answers.
download_run() {
    run_bundle "$bundle" 120 --screen 160x120@1 --frames 240 --screenshot "$work/last.png" "$@"
    expect_status "$status" 0 "tavix-player"
    grep -q "could not be opened" <<<"$output" && fail "a downloaded file could not be opened"
    expect_clean_log
}

# 1. Cached at version 1.
download_run --download "$url" --download-version 1 --download-crc "$crc" --download-level Arena
corner_is "$work/last.png" "$fixtures/arena.json" camC || fail "run 1: Arena is not on screen"
plate_is "$work/last.png" "$fixtures/arena.json" || fail "run 1: the cached resource file's pixels are not on screen"
entry="$cache/Shared/$(key "arena.download@1")"
[ -d "$entry" ] || fail "run 1: no cache entry $entry"
for name in BuildPlayer-Arena BuildPlayer-Arena.resS BuildPlayer-Arena.sharedAssets; do
    grep -qxF "$name" "$entry/__info" || fail "run 1: __info does not list $name"
    cmp -s "$entry/$name" "$work/scene/$name" || fail "run 1: the cached $name differs from the packed one"
done
[ -z "$(ls -A "$cache/Temp")" ] || fail "run 1: Temp is not empty"
# The entry's files and their bytes, and the names its "__info" lists (its second line is the time of last use,
# which a use may move).
entry_state() { (cd "$entry" && sha1sum -- * && sed '2d' __info); }
entry_before="$(entry_state)"

# 2. A wrong CRC.
wrong="$(printf '%08x' $(( (0x$crc + 1) & 0xffffffff )))"
download_run --download "$url" --download-version 1 --download-crc "$wrong" --download-level Arena
expect_line "CRC Mismatch. Provided $wrong, calculated $crc from downloaded data. Will not load AssetBundle URL: $url" \
    "run 2: the CRC text with the URL"
corner_is "$work/last.png" "$first_level" camC || fail "run 2: the first level did not stay"
[ "$(entry_state)" = "$entry_before" ] || fail "run 2: the entry changed"

# 3. Cut short, at version 2.
download_run --download "$cut_url" --download-version 2 --download-level Arena
grep -qF "Bad file length." <<<"$output" || fail "run 3: no length text"
[ ! -e "$cache/Shared/$(key "cut.download@2")" ] || fail "run 3: an entry for the cut download"
[ -z "$(ls -A "$cache/Temp")" ] || fail "run 3: Temp is not empty"
corner_is "$work/last.png" "$first_level" camC || fail "run 3: the first level did not stay"

# 4. In memory.
entries_before="$(ls "$cache/Shared")"
download_run --download "$url" --download-crc "$crc" --download-level Arena
corner_is "$work/last.png" "$fixtures/arena.json" camC || fail "run 4: Arena is not on screen"
plate_is "$work/last.png" "$fixtures/arena.json" || fail "run 4: the resource file's pixels are not on screen"
[ "$(ls "$cache/Shared")" = "$entries_before" ] || fail "run 4: the cache gained an entry"
# The other download options need the URL; a bad CRC or version is refused before the engine starts.
for refused in "--download-level Arena" "--download-version 1" "--download $url --download-crc xyz" \
    "--download $url --download-version -1"; do
    # shellcheck disable=SC2086
    run_bundle "$bundle" 30 --frames 1 $refused
    expect_status "$status" 2 "tavix-player $refused"
done
grep -qF -- "--download-version, --download-crc and --download-level need --download" <<<"$(
    cd "$bundle" && ./tavix-player --headless --download-level Arena 2>&1)" || fail "no reason for the refusal"
echo "PASS"
