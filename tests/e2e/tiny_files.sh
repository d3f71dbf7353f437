#!/usr/bin/env bash
# Hand-made files under 4 KB that claim huge sizes, each through the product that reads it: a level's data through
# tavix-player and tavix-data dump, pictures through tavix-data build (a description's image) and, for the PNG, as
# the player's launch image. Each is refused or loads empty with a line naming what was refused, within 2 s of
# processor time and 200 MB of peak resident memory (wider in sanitizer builds, below), measured from the process
# (GNU time's %U, %S and %M). A control file of each picture kind with honest sides builds, so the refusals come
# from the claims.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
fixtures="$3"
sanitizers="${4:-}"  # the build's sanitizer list, empty for a plain build
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ -x /usr/bin/time ] || fail "GNU time (/usr/bin/time) is not installed"

max_seconds=2
max_kib=$((200 * 1024))
# Sanitizer builds run unoptimised with instrumented memory (ASan also keeps freed blocks in quarantine), so their
# budgets are wider; they still catch a file that makes the product size gigabytes or work for tens of seconds.
if [ -n "$sanitizers" ]; then
    max_seconds=15
    max_kib=$((1024 * 1024))
fi
table=""

# measure WHAT COMMAND...: runs COMMAND with GNU time; sets $output, $status, $seconds (user + system) and $kib.
measure() {
    local what="$1"
    shift
    output="$(/usr/bin/time -f '%U %S %M' -o "$work/time.txt" timeout 60 "$@" 2>&1)"
    status=$?
    echo "$output" | tail -20
    local user sys
    read -r user sys kib < <(tail -1 "$work/time.txt")
    seconds="$(python3 -c "print(f'{$user + $sys:.2f}')")"
    table+="$(printf '%-34s %6s s %8s KiB  status %s' "$what" "$seconds" "$kib" "$status")"$'\n'
    python3 -c "import sys; sys.exit(0 if $user + $sys < $max_seconds else 1)" ||
        fail "$what took $seconds s of processor time"
    [ "$kib" -lt "$max_kib" ] || fail "$what peaked at $kib KiB"
}

# A bundle of the player and the script metadata; its Data/mainData is written per case.
bundle="$work/bundle"
mkdir -p "$bundle/Data"
ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"

python3 "$fixtures/make_files.py" "$tool" "$work" || fail "the tiny files were not made"

# name | file | text of a line the player gives | of one tavix-data dump gives (@: the same), or the file's
# stored claim printed as it lies (the dump sizes nothing by it). @DATA@ stands for the bundle's Data folder.
cases=(
    "compute shader of 2 GB of buffers|compute.assets|Compute shader 'Huge' constant buffer 'cb0' declares 134217728 bytes; at most 65536 are supported|\"byteSize\": 134217728"
    "mesh of 2^30 vertices|mesh.assets|Mesh 'Lying' refused: Vertex data holds 36 bytes, less than the 12884901888 its 1073741824 vertices need (m_DataSize)|@"
    "texture of 2^31 bytes of pixels|texture.assets|Resource image data out of range in '@DATA@/mainData.resS' (offset 0, size 2147483648, image size 64)|@"
    "sprite of 2^30 indices|sprite.assets|Mismatched serialization in the builtin class 'Sprite'.|The file '@DATA@/mainData' is corrupted! Remove it and launch tavix again!"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name file line dumped <<<"$entry"
    [ "$dumped" = @ ] && dumped="$line"
    line="${line//@DATA@/$bundle/Data}"
    dumped="${dumped//@DATA@/$bundle/Data}"
    size="$(stat -c %s "$work/$file")"
    [ "$size" -lt 4096 ] || fail "$name: $file holds $size bytes, not under 4 KB"
    rm -f "$bundle/Data/mainData"*
    cp "$work/$file" "$bundle/Data/mainData"
    [ -e "$work/$file.resS" ] && cp "$work/$file.resS" "$bundle/Data/mainData.resS"
    measure "$name: tavix-player" bash -c "cd '$bundle' && exec ./tavix-player --headless --frames 1 --virtual-time"
    expect_status "$status" 0 "tavix-player on the $name"
    grep -qF -- "$line" <<<"$output" || fail "tavix-player on the $name: no line '$line'"
    measure "$name: tavix-data dump" "$tool" dump "$bundle/Data/mainData"
    [ "$status" -eq 124 ] || [ "$status" -gt 128 ] && fail "tavix-data dump on the $name ended with status $status"
    grep -qF -- "$dumped" <<<"$output" || fail "tavix-data dump on the $name: no line '$dumped'"
done

# Pictures claiming 9999 x 9999 in a few hundred bytes; beside them the same files with honest sides.
for kind in png jpg; do
    for picture in small big; do
        description="$work/picture-$picture-$kind.json"
        python3 - "$description" "$picture.$kind" <<'PY'
import json, sys
json.dump({"objects": [{"class": "Texture2D", "image": sys.argv[2], "fields": {"m_Name": "Picture"}}]},
          open(sys.argv[1], "w"))
PY
        size="$(stat -c %s "$work/$picture.$kind")"
        [ "$size" -lt 4096 ] || fail "$picture.$kind holds $size bytes, not under 4 KB"
        measure "$picture.$kind: tavix-data build" "$tool" build "$description" "$work/picture.assets"
        if [ "$picture" = small ]; then
            expect_status "$status" 0 "tavix-data build of the honest $kind"
        else
            [ "$status" -ne 0 ] && [ "$status" -lt 124 ] || fail "tavix-data build of big.$kind exited with $status"
            grep -qF "big.$kind" <<<"$output" || fail "tavix-data build of big.$kind: no line naming the file"
        fi
    done
done

# The 9999 x 9999 PNG as the launch image of the player's default screen (750 x 1334 points at 2x): it starts
# without it.
cp "$work/big.png" "$bundle/LaunchImage-800-667h@2x.png"
rm -f "$bundle/Data/mainData"*
cp "$work/plain.assets" "$bundle/Data/mainData"
measure "big.png as launch image: tavix-player" bash -c "cd '$bundle' && exec ./tavix-player --headless --frames 1 --virtual-time"
expect_status "$status" 0 "tavix-player with the lying launch image"

echo "--- processor time and peak resident memory per file and product"
echo -n "$table"
echo "PASS"
