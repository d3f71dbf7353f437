#!/usr/bin/env bash
# The whole content built twice from the same tree into two scratch folders: the same files with the same bytes.
# Then the first build as a generator that also read the clock would leave it (the time's digits after the boot
# picture's bytes): the same comparison names that file and the offset where the time begins.
set -uo pipefail
build="$1"
source_dir="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/content_pipeline.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

content_build "$build" "$source_dir" "$source_dir/content" "$work/one" >"$work/one.log" 2>&1 || { cat "$work/one.log"; fail "the first build failed"; }
content_build "$build" "$source_dir" "$source_dir/content" "$work/two" >"$work/two.log" 2>&1 || { cat "$work/two.log"; fail "the second build failed"; }
[ -s "$work/one/Data/mainData" ] && [ -s "$work/one/Data/resources.assets" ] || fail "the scratch build made no Data"
# The scratch builds hold what the build's own Data folder holds of the content.
for file in mainData resources.assets sharedassets0.assets; do
    cmp -s "$work/one/Data/$file" "$build/Data/$file" || fail "the scratch $file is not the build's"
done
compare_trees "$work/one" "$work/two" || fail "two builds of the same tree differ"

mkdir -p "$work/clock"
cp -R "$work/one/." "$work/clock/"
date +%s%N >>"$work/clock/stage/art/boot.png"
report="$(compare_trees "$work/one" "$work/clock")" && fail "a build that read the clock compared equal"
echo "$report"
size="$(stat -c %s "$work/one/stage/art/boot.png")"
grep -qxF "stage/art/boot.png differs first at offset $size" <<<"$report" || fail "the difference is not named with its file and offset"
echo "PASS"
