#!/usr/bin/env bash
# Faulty content descriptions in a copy of content/, built by the content build's own commands over a scratch
# build of the good content: each stops its generator with exit status 1, one line naming the description and the
# member, and the scratch Data folder and stage keep every byte they had (nothing half-written, no stray file).
set -uo pipefail
build="$1"
source_dir="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/content_pipeline.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

content_build "$build" "$source_dir" "$source_dir/content" "$work/good" >"$work/good.log" 2>&1 ||
    { cat "$work/good.log"; fail "the good build failed"; }

# case | description | python edit of its JSON (d) | member named
cases="$(cat <<'CASES'
unknown shape|art/boot.json|d["images"][0]["shapes"][0]["kind"] = "hexagon"|images[0].shapes[0].kind
side 0|art/boot.json|d["images"][0]["width"] = 0|images[0].width
side above 4096|art/boot.json|d["images"][0]["height"] = 4097|images[0].height
missing label font|art/boot.json|d["images"][0]["shapes"][2]["font"] = "DejaVu Nowhere"|images[0].shapes[2].font
unknown oscillator|sounds/menus.json|d["sounds"][1]["voices"][0]["oscillator"] = "organ"|sounds[1].voices[0].oscillator
negative sound|sounds/fight.json|d["sounds"][3]["duration"] = -1|sounds[3].duration
100-hour sound|sounds/fight.json|d["sounds"][3]["duration"] = 360000|sounds[3].duration
NaN|sounds/menus.json|d["sounds"][0]["voices"][0]["frequency"] = "NaN"|sounds[0].voices[0].frequency
infinite|art/boot.json|d["images"][0]["shapes"][0]["x"] = "Infinity"|images[0].shapes[0].x
CASES
)"
while IFS='|' read -r name file edit member; do
    rm -rf "$work/content" "$work/bad"
    cp -R "$source_dir/content" "$work/content"
    python3 - "$work/content/$file" "$edit" <<'PY' || fail "$name: the fixture could not be written"
import json, sys
d = json.load(open(sys.argv[1]))
exec(sys.argv[2])
json.dump(d, open(sys.argv[1], "w"), indent=1)
PY
    cp -R "$work/good" "$work/bad"
    log="$(content_build "$build" "$source_dir" "$work/content" "$work/bad" 2>&1)"
    status=$?
    [ "$status" -eq 1 ] || { echo "$log"; fail "$name: the build ended with $status, not 1"; }
    grep -qF "tavix-content: $work/content/$file: $member" <<<"$log" ||
        { echo "$log"; fail "$name: no line naming $file and $member"; }
    compare_trees "$work/good" "$work/bad" >/dev/null || { compare_trees "$work/good" "$work/bad"; fail "$name: the built files changed"; }
    echo "$name: refused naming $file $member, nothing written"
done <<<"$cases"
echo "PASS"
