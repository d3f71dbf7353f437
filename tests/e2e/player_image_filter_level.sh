#!/usr/bin/env bash
# tavix-player (with the e2e test scripts) on a level built by tavix-data: a camera whose game object carries two
# RenderImageProbe components, each an "OnRenderImage" filter logging its source's size and its destination. Every
# frame both run in component order (the first listed is loaded after the other): the first reads the camera's
# intermediate of its pixel size and writes a temporary, the last writes the screen. The first disables itself in
# its third call; from then on the last runs alone, still onto the screen, on the intermediate. A third component's
# "OnRenderImage" takes one parameter: the script manager says so once and it is never called. A second camera,
# drawn after the first, has an ImageEffectOpaque filter: it runs after that camera's opaque queues, from the
# camera's intermediate into its second intermediate (which is then copied onto the screen).
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

output="$(cd "$bundle" && timeout 120 ./tavix-player --screen 160x120@1 --frames 6 --virtual-time 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
expect_no_error_from render
grep -qE "can't use image filters|Invalid pass number|is not set|refused" <<<"$output" && fail "an error line"

grep -q "RenderImageOneParameter: called" <<<"$output" && fail "a one-parameter OnRenderImage was called"
[ "$(grep -c "^Script error (RenderImageOneParameter): OnRenderImage.$" <<<"$output")" = 1 ] ||
    fail "no single parameter-count message for the one-parameter OnRenderImage"
grep -qx "The function must have exactly 2 parameters." <<<"$output" ||
    fail "the parameter-count message does not name two parameters"

printf '%s\n' "$output" >"$bundle/log.txt"
python3 - "$bundle/log.txt" <<'PY' || fail "the image filters did not run as expected"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
ran = [int(m.group(1)) for m in (re.match(r"tavix-player: (\d+) frames ran", line) for line in lines) if m]
if not ran:
    sys.exit("no frame count in the log")
frames = ran[0]
calls = [line.split(": ", 1)[1] for line in lines if line.startswith("RenderImageProbe: ")]
expected = []
for frame in range(1, frames + 1):
    if frame <= 3:
        expected.append(f"first {frame}: source 160x120, destination texture")
    expected.append(f"last {frame}: source 160x120, destination screen")
    expected.append(f"opaque {frame}: source 160x120, destination texture")
if frames < 5 or calls != expected:
    print(f"{frames} frames ran; calls:", *calls, sep="\n  ")
    sys.exit(1)
PY
echo "PASS"
