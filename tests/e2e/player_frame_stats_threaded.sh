#!/usr/bin/env bash
# The first level's frame statistics through the threaded client: tavix-player --frame-stats prints the same
# counts for every frame direct, with --gfx-threaded, with --metal and with --metal --gfx-threaded, and those counts
# are the description's (the lit quad of its mesh and the sprite's quad: two draws, the mesh's triangles and
# vertices plus the sprite's two triangles and four vertices); each threaded run's screenshot is the same bytes as
# its direct twin's.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

frames=5
# play NAME ARGS...: the run's frame-stats lines in $bundle/NAME.stats, its last frame in $bundle/NAME.png.
play() {
    local name="$1"
    shift
    output="$(cd "$bundle" && timeout 120 ./tavix-player --headless --screen 160x120@1 --frames "$frames" \
        --virtual-time --frame-stats --screenshot "$bundle/$name.png" "$@" 2>&1)"
    status=$?
    echo "-- $name run (status $status)"
    echo "$output"
    expect_status "$status" 0 "tavix-player $*"
    expect_clean_log
    [ -f "$bundle/$name.png" ] || fail "the $name run wrote no screenshot"
    grep "^frame-stats: " <<<"$output" >"$bundle/$name.stats"
}

play direct
play threaded --gfx-threaded
expect_line "GfxDevice: creating device client; threaded=1" "the threaded run made no threaded client"
play metal --metal
expect_line "Initializing Metal device caps" "the Metal run made no Metal device"
play metalthreaded --metal --gfx-threaded
expect_line "GfxDevice: creating device client; threaded=1" "the threaded Metal run made no threaded client"

python3 - "$description" "$frames" "$bundle/direct.stats" <<'PY' || fail "the direct run's counts are not the description's"
import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
frames = int(sys.argv[2])
mesh = next(o for o in objects if o.get("class") == "Mesh")["fields"]
triangles = mesh["m_SubMeshes"][0]["indexCount"] // 3 + 2
vertices = mesh["m_VertexData"]["m_VertexCount"] + 4
want = ["frame-stats: frame %d draw calls 2 batches 0 triangles %d vertices %d skinned on the CPU 0 on the GPU 0"
        % (frame, triangles, vertices) for frame in range(1, frames + 1)]
got = open(sys.argv[3]).read().splitlines()
if got != want:
    sys.exit("got %s, expected %s" % (got, want))
PY
for run in threaded metal metalthreaded; do
    diff "$bundle/direct.stats" "$bundle/$run.stats" || fail "the $run run's frame statistics differ from the direct run's"
done
cmp "$bundle/direct.png" "$bundle/threaded.png" || fail "the threaded run's screenshot differs from the direct run's"
cmp "$bundle/metal.png" "$bundle/metalthreaded.png" || fail "the threaded Metal run's screenshot differs from the Metal run's"
echo "PASS"
