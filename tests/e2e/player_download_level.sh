#!/usr/bin/env bash
# A level played from a download file: tavix-data builds "BuildPlayer-Arena" (a camera clearing to its own colour,
# a GUI texture and a probe script) and its shared assets (an asset bundle in the short form whose "Hero" is a
# prefab with a mesh child and a sprite child), packs them compressed with the resource files that hold the two
# textures' pixels, and the local test server serves the download. The player starts on the first level
# (fixtures/first_level) and then:
#   1. --download-version 1 with the printed CRC: Arena replaces the first level (the screenshot's corner has
#      Arena's background, and its GUI texture shows its pixels); the probe loads "Hero" from the bundle and
#      instantiates it where its field says, and the mesh and the sprite are drawn there; the cache holds the entry under the key of the URL's last path component and version,
#      its "__info" lists the packed names, and Temp is empty.
#   2. a wrong CRC: the CRC text, " URL: " and the URL; the first level stays; the entry of run 1 is unchanged.
#   3. version 2 with a copy cut short (a complete HTTP response): the length text; no entry is added, Temp empty.
#   4. no version: Arena plays from memory and the cache gains nothing.
#   5. extra files packed beside the level are left out with their reasons.
#   6. a URL with user information: no line names the user or the password.
# Then the options' refusals.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
first_level="$3"
resources="$4"
fixtures="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work" "${bundle:-}"; stop_http_server' EXIT
# The game's resource map lists the bundle under "arena", in a file only the download brings: the probe reaches it
# with Resources.Load once the download's files are open.
cp -R "$(dirname "$first_level")" "$work/main" || fail "cannot copy the first level"
python3 - "$first_level" "$work/main/mainData.json" <<'PY' || fail "cannot write the game's description"
import json, sys
description = json.load(open(sys.argv[1]))
description["externals"].append({"path": "BuildPlayer-Arena.sharedAssets"})
resources = next(o for o in description["objects"] if o["class"] == "ResourceManager")
resources.setdefault("fields", {})["m_Container"] = [
    {"first": "arena", "second": {"file": len(description["externals"]), "pathID": 1}}]
json.dump(description, open(sys.argv[2], "w"))
PY
bundle="$(level_bundle "$player" "$tool" "$work/main/mainData.json")" || exit 1
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
# The player's home, and with it the download cache, is this test's own.
export HOME="$work/home"
mkdir -p "$HOME"

files="$work/files"
mkdir -p "$files" "$work/scene"
# Built beside the bundle's mainData, whose script list and metadata the probe's class is found in, then moved out:
# the player must find them only in the download.
for name in BuildPlayer-Arena BuildPlayer-Arena.sharedAssets; do
    description="$fixtures/arena.json"
    [ "$name" = BuildPlayer-Arena ] || description="$fixtures/arena_shared.json"
    "$tool" build "$description" "$bundle/Data/$name" || fail "$name was not built"
    for file in "$bundle/Data/$name" "$bundle/Data/$name.resS"; do
        [ -s "$file" ] || fail "$(basename "$file") was not written"
        mv "$file" "$work/scene/" || fail "cannot move $file"
    done
done
scene="$work/scene"
crc_line="$("$tool" pack "$files/arena.download" "$scene/BuildPlayer-Arena" "$scene/BuildPlayer-Arena.resS" \
    "$scene/BuildPlayer-Arena.sharedAssets" "$scene/BuildPlayer-Arena.sharedAssets.resS")" || fail "tavix-data pack failed"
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
# (2 x the default tint 0.5, which packs to 128, x the texel), and a point 4 pixels left of it the background; its
# rectangle is the position x the screen plus the inset (the transform's scale is 0).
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
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
left = int(width * position["x"] + inset["x"]) - 4
for (px, want_here, what) in [(x, want, "centre"), (left, background, "left side")]:
    got = list(rows[height - 1 - y][4 * px:4 * px + 3])
    if max(abs(g - w) for g, w in zip(got, want_here)) > 2:
        sys.exit(f"plate {what} ({px}, {y}) is {got}, expected {want_here}")
PY
}
# hero_is PNG DESCRIPTION SHARED: the probe's clone of "Hero" stands at the probe's m_Position; its mesh child shows
# the flat material's colour and its sprite child its texel (the sprite's tint is white) at their centres, which the
# camera (orthographic, looking down +z) puts on screen.
hero_is() {
    python3 - "$1" "$2" "$3" "$(dirname "$0")" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[4])
from png_rows import load
width, height, rows = load(sys.argv[1])
scene = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
shared = {o.get("id"): o for o in json.load(open(sys.argv[3]))["objects"]}
camera = scene["camC"]["fields"]
eye = scene["camT"]["fields"]["m_LocalPosition"]
at = scene["probeS"]["fields"]["m_Position"]
half_height = camera["orthographic size"]
pixels_per_unit = height / (2 * half_height)
def screen(x, y):
    px = width / 2 + (x - eye["x"]) * pixels_per_unit
    py = height / 2 + (y - eye["y"]) * pixels_per_unit
    return int(px), height - 1 - int(py)
def child(name):
    p = shared[name + "T"]["fields"]["m_LocalPosition"]
    return screen(at["x"] + p["x"], at["y"] + p["y"])
blue = shared["blue"]["fields"]["m_SavedProperties"]["m_Colors"][0]["second"]
checks = [(child("left"), [round(blue[c] * 255) for c in "rgb"], "mesh"),
          (child("right"), shared["tile"]["fields"]["image data"]["bytes"][:3], "sprite")]
for (x, y), want, what in checks:
    got = list(rows[y][4 * x:4 * x + 3])
    if max(abs(g - w) for g, w in zip(got, want)) > 2:
        sys.exit(f"{what} centre at column {x}, row {y} is {got}, expected {want}")
PY
}
# In real time: the download arrives on the network's clock, which a busy machine slows without bound, so a run
# ends 30 frames after the download ended (the downloaded level in and drawn, or the failure logged) and the frame
# limit (30 s at 30 frames a second) only bounds a download that never ends; a virtual clock would run the frames
# out before the server answers.
download_frames=(--frames 900 --quit-after-download 30)
# expect_download_ended: the run ended after the download, not at its frame limit.
expect_download_ended() {
    grep -qE "^tavix-player: the download ended after [0-9]+ frames$" <<<"$output" ||
        fail "the download did not end within the run's frames"
}
download_run() {
    run_bundle "$bundle" 120 --screen 160x120@1 "${download_frames[@]}" --screenshot "$work/last.png" "$@"
    expect_status "$status" 0 "tavix-player"
    expect_download_ended
    grep -q "could not be opened" <<<"$output" && fail "a downloaded file could not be opened"
    expect_clean_log
}

# 1. Cached at version 1.
download_run --download "$url" --download-version 1 --download-crc "$crc" --download-level Arena
corner_is "$work/last.png" "$fixtures/arena.json" camC || fail "run 1: Arena is not on screen"
plate_is "$work/last.png" "$fixtures/arena.json" || fail "run 1: the cached resource file's pixels are not on screen"
expect_line "Bundle: bundle arena" "run 1: the probe loads the bundle"
expect_line "Bundle: loaded Hero" "run 1: the probe loads Hero"
expect_line "Bundle: clone Hero(Clone) at -2 1 0 children 2" "run 1: the clone stands at the probe's position"
hero_is "$work/last.png" "$fixtures/arena.json" "$fixtures/arena_shared.json" || fail "run 1: the hero is not drawn"
entry="$cache/Shared/$(key "arena.download@1")"
[ -d "$entry" ] || fail "run 1: no cache entry $entry"
for name in BuildPlayer-Arena BuildPlayer-Arena.resS BuildPlayer-Arena.sharedAssets \
    BuildPlayer-Arena.sharedAssets.resS; do
    grep -qxF "$name" "$entry/__info" || fail "run 1: __info does not list $name"
    cmp -s "$entry/$name" "$scene/$name" || fail "run 1: the cached $name differs from the packed one"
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
hero_is "$work/last.png" "$fixtures/arena.json" "$fixtures/arena_shared.json" || fail "run 4: the hero is not drawn"
[ "$(ls "$cache/Shared")" = "$entries_before" ] || fail "run 4: the cache gained an entry"

# 5. In memory, with a text file and a garbled copy of the level file packed beside the level: each is left out
#    with its reason, the garbled one named by its path (the reader used to say 'none'), and Arena still plays.
printf 'notes beside the level\n' >"$work/notes.txt"
python3 - "$scene/BuildPlayer-Arena" "$work/Garbled" <<'PY' || fail "no garbled copy"
import sys
data = bytearray(open(sys.argv[1], "rb").read())
# Header (20 bytes), version text "1.0.0f1" and its terminator (8), platform, type-tree and wide-ID words (4 each):
# the object count, set to -1.
data[40:44] = b"\xff\xff\xff\xff"
open(sys.argv[2], "wb").write(data)
PY
"$tool" pack "$files/extra.download" "$scene/BuildPlayer-Arena" "$scene/BuildPlayer-Arena.resS" \
    "$scene/BuildPlayer-Arena.sharedAssets" "$scene/BuildPlayer-Arena.sharedAssets.resS" "$work/notes.txt" \
    "$work/Garbled" >/dev/null || fail "tavix-data pack failed for the download with extra files"
run_bundle "$bundle" 120 --screen 160x120@1 "${download_frames[@]}" --screenshot "$work/last.png" \
    --download "http://127.0.0.1:$http_server_port/files/extra.download" --download-level Arena
expect_status "$status" 0 "tavix-player"
expect_download_ended
expect_clean_log
# The text's bytes 8 to 11, read big-endian, stand where an asset file's header keeps its version.
version=$(python3 -c 'import sys; print(int.from_bytes(open(sys.argv[1], "rb").read()[8:12], "big"))' "$work/notes.txt")
expect_line "The downloaded file 'notes.txt' could not be opened: the header is not an asset file header of a known version (version $version)" \
    "run 5: the text file's reason"
expect_line "The downloaded file 'Garbled' could not be opened: its metadata is corrupted" "run 5: the garbled file's reason"
grep -qE "^Failed to read file '[^']*/Garbled' because it is corrupted\.$" <<<"$output" ||
    fail "run 5: the corrupted-file line does not name the garbled file"
grep -qF "Failed to read file 'none'" <<<"$output" && fail "run 5: a corrupted file named 'none'"
corner_is "$work/last.png" "$fixtures/arena.json" camC || fail "run 5: Arena is not on screen"

# 6. A URL with a name and password in it: the texts that name the URL name it without them, and no line of the run
#    holds the password, with a file that is no download and with a wrong CRC.
secret="pass-$RANDOM$RANDOM"
cp "$work/notes.txt" "$files/notes.txt" || fail "cannot serve the notes"
with_user() { printf '%s' "$1" | sed "s|^http://|http://tavix:$secret@|"; }
download_run --download "$(with_user "http://127.0.0.1:$http_server_port/files/notes.txt")"
expect_line "The download from http://127.0.0.1:$http_server_port/files/notes.txt is not a download file."     "run 6: the text without the user information"
grep -qF -- "$secret" <<<"$output" && fail "run 6: a log line holds the URL's password"
download_run --download "$(with_user "$url")" --download-version 1 --download-crc "$wrong" --download-level Arena
expect_line "CRC Mismatch. Provided $wrong, calculated $crc from downloaded data. Will not load AssetBundle URL: $url" \
    "run 6: the CRC text with the URL without the user information"
grep -qF -- "$secret" <<<"$output" && fail "run 6: a log line of the wrong CRC holds the URL's password"
grep -qF "tavix:" <<<"$output" && fail "run 6: a log line holds the URL's user name"

# The other download options need the URL; a bad CRC or version is refused before the engine starts.
for refused in "--download-level Arena" "--download-version 1" "--download $url --download-crc xyz" \
    "--download $url --download-version -1" "--quit-after-download 30" "--download $url --quit-after-download -1"; do
    # shellcheck disable=SC2086
    run_bundle "$bundle" 30 --frames 1 $refused
    expect_status "$status" 2 "tavix-player $refused"
done
grep -qF -- "--download-version, --download-crc and --download-level need --download" <<<"$(
    cd "$bundle" && ./tavix-player --headless --download-level Arena 2>&1)" || fail "no reason for the refusal"
grep -qF -- "--quit-after-download needs --download" <<<"$(
    cd "$bundle" && ./tavix-player --headless --quit-after-download 30 2>&1)" || fail "no reason for refusing --quit-after-download"
echo "PASS"
