#!/usr/bin/env bash
# The camera anchor level damaged after its build: the toolkit camera's object without its engine camera raises the
# null-reference error on every update while the frames go on; a zoom of 0 divides the extents by zero and the
# frames still go on. The player exits 0 both times with no sanitizer report.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

damage() {
    local what="$1"
    rm -rf "$bundle"
    bundle="$(make_bundle "$player" "$data")" || exit 1
    copy_builtin_resources "$bundle" "$resources"
    "$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
    python3 - "$bundle/dump.json" "$what" <<'PY' || fail "the level could not be damaged"
import json, sys
path, what = sys.argv[1:3]
document = json.load(open(path))
objects = document["objects"]
camera_object = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == "MainCamera")
toolkit = next(o for o in objects if o["class"] == "MonoBehaviour" and "resolutionRules" in o["fields"])
if what == "no engine camera":
    engine = next(o for o in objects if o["class"] == "Camera")
    camera_object["fields"]["m_Component"] = [c for c in camera_object["fields"]["m_Component"]
                                              if c["component"]["pathID"] != engine["pathID"]]
    objects.remove(engine)
else:
    toolkit["fields"]["zoomFactor"] = 0
json.dump(document, open(path, "w"), indent=1)
PY
    cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
    "$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build"
}

bundle=""
trap 'rm -rf "$bundle"' EXIT
frames=5
damage "no engine camera"
run_bundle "$bundle" 120 --screen 568x320@2 --frames "$frames" --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player without the engine camera"
errors="$(grep -c "^NullReferenceException" <<<"$output")"
# The start-up finds no engine camera and skips its update; every frame's update then raises.
[ "$errors" -eq "$frames" ] || fail "$errors null-reference errors for $frames frames"
grep -q "at Game.sp2dCamera.UpdateCameraMatrix" <<<"$output" || fail "the error is not the camera update's"
grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"

damage "zero zoom"
run_bundle "$bundle" 120 --screen 568x320@2 --frames "$frames" --virtual-time --frame-clock 0.05 \
    --screenshot "$bundle/zoom.png"
expect_status "$status" 0 "tavix-player with zoom 0"
expect_clean_log
grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"
[ -s "$bundle/zoom.png" ] || fail "no frame presented with zoom 0"
echo "PASS"
