#!/usr/bin/env bash
# tavix-player on a level built by tavix-data from tests/fixtures/procedural_cached: a procedural material at
# loading behaviour 4 with two outputs (an 8 x 8 checker on the quad, a 4 x 4 solid). The first run writes one
# cache file per output into the download cache under the home; a second run with the same home reads them,
# leaving them as they were and showing the same pixels; with one file removed, the next run writes that file
# alone.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
mkdir -p "$HOME"
# The folder is the material's hash bytes (7, 200, then zeros) in decimal.
folder="$HOME/.local/share/tavix/tavix-player/Library/TavixCache/Shared/7200$(printf '0%.0s' $(seq 14))"

play() {
    run_bundle "$bundle" 120 --screen 160x120@1 --frames 2 --virtual-time --screenshot "$bundle/$1.png" \
        >"$bundle/$1.log"
    expect_status "$status" 0 "tavix-player ($1)"
    expect_graphics_api
    expect_clean_log
    grep -qiE "substance|shows its placeholder|AddressSanitizer|runtime error:" <<<"$output" && fail "an error line"
    return 0
}
# name size mtime-in-nanoseconds sha256, one line per cache file.
state() {
    for file in "$folder"/*.cache; do
        [ -f "$file" ] && echo "$(basename "$file") $(stat -c '%s %.9Y' "$file") $(sha256sum <"$file" | cut -c1-64)"
    done
}

play first
[ -d "$folder" ] || fail "no cache folder $folder"
first="$(state)"
E2E_DIR="$(dirname "$0")" python3 - "$folder" "$bundle/first.png" <<'PY' || fail "the cache files or the first frame are not right"
import os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load, checker_cases, check_pixels
folder, shot = sys.argv[1], sys.argv[2]
# The outputs' one level, colours as the inputs' bytes round(v x 255): the checker of the two inputs, the solid
# second input (alpha follows the texture's alpha source, so only colour is compared).
first, second = (51, 204, 102), (255, 51, 153)
for uid, side in ((40, 8), (41, 4)):
    data = open(f"{folder}/{uid}.cache", "rb").read()
    width, height, fmt, mips, length = struct.unpack_from("<HHBxBxI", data, 8)
    assert (width, height, fmt) == (side, side, 0) and mips in (0, 1), (uid, width, height, fmt, mips)
    assert length == side * side * 4 == len(data) - 20, (uid, length, len(data))
    pixel = lambda x, y: tuple(data[20 + (y * side + x) * 4:23 + (y * side + x) * 4])
    if uid == 41:
        assert {pixel(x, y) for x in range(side) for y in range(side)} == {second}, uid
    else:
        # Cells of 4 pixels: the first input where column + row is even.
        for x, y in ((0, 0), (5, 1), (2, 6), (7, 7)):
            assert pixel(x, y) == (first if (x // 4 + y // 4) % 2 == 0 else second), (x, y, pixel(x, y))
    # Left out of device backups by a "user." extended attribute, where the file system keeps them.
    try:
        os.setxattr(f"{folder}/__info", "user.tavix-probe", b"1")
        os.removexattr(f"{folder}/__info", "user.tavix-probe")
        keeps_attributes = True
    except OSError:
        keeps_attributes = False
    if keeps_attributes:
        assert any(a.startswith("user.") for a in os.listxattr(f"{folder}/{uid}.cache")), (uid, "no backup mark")
info = open(f"{folder}/__info").read().split("\n")
assert sorted(info[3:5]) == [f"{folder}/40.cache", f"{folder}/41.cache"] and info[2] == "2", info
width, height, rows = load(shot)
check_pixels(rows, checker_cases(50, 90, 30, first, second))
PY

play second
[ "$(state)" = "$first" ] || fail "the second run changed the cache files: $(state)"
cmp -s "$bundle/first.png" "$bundle/second.png" || fail "the second run shows other pixels"

rm "$folder/41.cache"
play third
after="$(state)"
[ "$(grep '^40.cache' <<<"$after")" = "$(grep '^40.cache' <<<"$first")" ] || fail "the kept file was written again"
new41="$(grep '^41.cache' <<<"$after")" || fail "the removed file was not written again"
[ "$(cut -d' ' -f2,4 <<<"$new41")" = "$(grep '^41.cache' <<<"$first" | cut -d' ' -f2,4)" ] ||
    fail "the rewritten file differs from the first: $new41"
grep -qx "$folder/41.cache" "$folder/__info" || fail "the rewritten file is not listed"
cmp -s "$bundle/first.png" "$bundle/third.png" || fail "the third run shows other pixels"
echo "PASS"
