#!/usr/bin/env bash
# An object loaded on demand whose own load runs script code that destroys it (tests/fixtures/load_destruction,
# played with the e2e test scripts), one scenario a run, named by the last argument and stored in
# E2E.LoadDestructionProbe: "asset in Awake" and "asset in OnEnable" load through Resources.Load a scriptable-object
# asset that destroys itself there; "font destroyed" and "font unloaded" load a dynamic font that the probe's
# Font.textureRebuilt handler destroys or unloads; "built-in font" draws a label whose first OnGUI loads the
# default skin and the built-in font, which the handler destroys. The load hands back none, the script calls of
# the load run once, and the player plays on to its last frame; under the asan preset a read of the destroyed
# object ends the player with a report.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
dejavu="$4"
resources="$5"
scenario="$6"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/resources.assets.json" "$work/source/" && cp "$dejavu" "$work/source/DejaVuSans.ttf" ||
    fail "cannot copy the description and the font file"
python3 - "$fixture/mainData.json" "$work/source/mainData.json" "$scenario" <<'PY' || fail "no description"
import json, sys
description = json.load(open(sys.argv[1]))
probe = [o for o in description["objects"] if o.get("id") == "probeS"][0]
probe["fields"]["m_Scenario"] = sys.argv[3]
json.dump(description, open(sys.argv[2], "w"), indent=1)
PY

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json" "$resources")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
build_level "$tool" "$work/source/resources.assets.json" "$bundle/Data/resources.assets" ||
    fail "tavix-data could not build resources.assets"

frames=4
run_bundle "$bundle" 120 --screen 160x120@1 --frames "$frames" --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"

# count_lines LINE: how often the probe's LINE stands whole in the output.
count_lines() { grep -cxF -- "LoadDestruction: $1" <<<"$output"; }
expect_times() { [ "$(count_lines "$2")" = "$1" ] || fail "'$2' logged $(count_lines "$2") times, expected $1"; }

expect_times 1 "scenario $scenario"
case "$scenario" in
    "asset in Awake")
        # Destroyed in Awake, it never gets its OnEnable.
        expect_times 1 "Doomed In Awake: Awake"
        expect_times 1 "Doomed In Awake: destroying itself in Awake"
        expect_times 0 "Doomed In Awake: OnEnable"
        expect_times 1 "asset doomed/awake loads as null" ;;
    "asset in OnEnable")
        expect_times 1 "Doomed In OnEnable: Awake"
        expect_times 1 "Doomed In OnEnable: OnEnable"
        expect_times 1 "Doomed In OnEnable: destroying itself in OnEnable"
        expect_times 1 "asset doomed/onenable loads as null" ;;
    "font destroyed")
        expect_times 1 "textureRebuilt Destroyed Body: destroying it"
        expect_times 1 "font fonts/destroyed loads as null" ;;
    "font unloaded")
        expect_times 1 "textureRebuilt Unloaded Body: unloading it"
        expect_times 1 "font fonts/unloaded loads as null" ;;
    "built-in font")
        # The built-in font is destroyed with its first load and not read again: the GUI goes on without it.
        expect_times 1 "textureRebuilt Arial: destroying it"
        expect_times 1 "first OnGUI drew its label"
        expect_line "Couldn't load default font or font material!" "the GUI without its font" ;;
    *) fail "unknown scenario '$scenario'" ;;
esac
expect_times 0 "textureRebuilt without a font"
expect_times 1 "frame $frames"
echo "PASS"
