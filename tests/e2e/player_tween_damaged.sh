#!/usr/bin/env bash
# The tween levels damaged as a mutated file can leave them, built by tavix-data and played by tavix-player: a
# tweened object without its transform (a mover, a shaker, a lamp whose colour is tweened with its children), a
# probe whose reference to its object is empty. The tween engine and the probes raise the runtime's null reference
# where compiled script code does (the engine logs it and the frames go on) instead of calling through null: no
# signal, no sanitizer report.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
fixtures="$3"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

# damage NAME FIXTURE EDIT: the fixture's folder with one edit of its description (python on the object table `o`
# by id), in a folder of its own.
damage() {
    mkdir -p "$work/$1" && cp -R "$fixtures/$2/." "$work/$1/" || fail "cannot copy $2"
    python3 - "$fixtures/$2/mainData.json" "$work/$1/mainData.json" "$3" <<'PY' || fail "cannot damage $2"
import json, sys
source, target, edit = sys.argv[1:4]
d = json.load(open(source))
o = {x["id"]: x for x in d["objects"] if "id" in x}
exec(edit)
json.dump(d, open(target, "w"))
PY
}

# A transform leaves its game object's component list, and the object table.
drop_transform='
gone = o[NAME + "T"]
o[NAME]["fields"]["m_Component"] = [c for c in o[NAME]["fields"]["m_Component"] if c["component"] != "@" + NAME + "T"]
d["objects"].remove(gone)'

damage mover_bare tween_control "NAME = 'mover'$drop_transform"
damage shaker_bare tween_control "NAME = 'shaker'$drop_transform"
damage lamp_bare tween_control "NAME = 'lamp'$drop_transform
o['bulbT']['fields'].pop('m_Father')"
damage probe_no_mover tween_probe "del o['probe']['fields']['m_Mover']"
damage colour_lamp_bare tween_colour "NAME = 'lamp'$drop_transform
o['bulbT']['fields'].pop('m_Father')"

for name in mover_bare shaker_bare lamp_bare probe_no_mover colour_lamp_bare; do
    bundle="$(level_bundle "$player" "$tool" "$work/$name/mainData.json")" || fail "$name: no bundle"
    run_bundle "$bundle" 120 --frames 12 --virtual-time
    rm -rf "$bundle"
    expect_status "$status" 0 "tavix-player on $name"
    grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" <<<"$output" &&
        fail "$name: a sanitizer report"
    grep -q "NullReferenceException" <<<"$output" || fail "$name: no null reference raised"
    expect_line "-> applicationDidBecomeActive()" "$name"
done
echo "PASS"
