#!/usr/bin/env bash
# The first level's draws on the Metal device: tavix-player --metal --frame-stats and tavix-player --frame-stats
# (OpenGL ES 3.0) print the same draw calls, batches, triangles and vertices for every frame. The Metal run's
# transcript holds, for every frame, exactly those draws in order, indexed with the index counts of the
# description's quad mesh and of its sprite (two triangles), each under a pipeline state of the lit or the sprite
# shader (their Metal texts), and the lit quad's vertex buffer holds the description's vertex positions scaled by
# the slab's non-uniform scale (the renderer draws a scaled copy). The kit refuses no draw and no device operation
# falls to a stub.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

frames=6
run_bundle "$bundle" 120 --metal --screen 160x120@1 --frames "$frames" --virtual-time --frame-stats \
    --metal-transcript "$bundle/metal.txt" >"$bundle/metal.log"
expect_status "$status" 0 "tavix-player --metal"
expect_line "Initializing Metal device caps" "the Metal device was not made"
grep -q "is not implemented by this device" <<<"$output" && fail "a device operation is a stub under --metal"
grep -q "Metal: Error" <<<"$output" && fail "a Metal program or pipeline failed"
metal_stats="$(grep "^frame-stats: " <<<"$output")"

run_bundle "$bundle" 120 --screen 160x120@1 --frames "$frames" --virtual-time --frame-stats >"$bundle/gles.log"
expect_status "$status" 0 "tavix-player"
expect_line "Creating OpenGL ES 3.0 graphics device" "the run without --metal is not on OpenGL ES 3.0"
gles_stats="$(grep "^frame-stats: " <<<"$output")"
[ "$metal_stats" == "$gles_stats" ] || fail "the frame statistics differ: Metal
$metal_stats
OpenGL ES 3.0
$gles_stats"

printf '%s\n' "$metal_stats" >"$bundle/stats.txt"
python3 - "$description" "$bundle/metal.txt" "$frames" "$bundle/stats.txt" <<'PY' ||
import json, re, struct, sys
description, transcript, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
stats = [dict(zip(("draws", "batches", "triangles", "vertices"), map(int, m.groups())))
         for m in (re.match(r"frame-stats: frame \d+ draw calls (\d+) batches (\d+) triangles (\d+) vertices (\d+) skinned on the CPU 0 on the GPU 0$", l)
                   for l in open(sys.argv[4]).read().splitlines()) if m]
if len(stats) != frames or any(s["draws"] == 0 for s in stats):
    sys.exit("expected %d frames with draws, got %s" % (frames, stats))
objects = json.load(open(description))["objects"]
mesh = next(o for o in objects if o.get("class") == "Mesh")["fields"]
quad_indices = mesh["m_SubMeshes"][0]["indexCount"]
vertex_data = mesh["m_VertexData"]
stride = vertex_data["m_Streams"][0]["stride"]
raw = bytes(vertex_data["m_DataSize"])
scale = next(o for o in objects if o.get("class") == "Transform" and o["fields"].get("m_GameObject") == "@slab")["fields"]["m_LocalScale"]
positions = [tuple(c * s for c, s in zip(struct.unpack_from("<3f", raw, v * stride), (scale["x"], scale["y"], scale["z"])))
             for v in range(vertex_data["m_VertexCount"])]
sprite_indices = 6  # a sprite is one quad: two triangles

lines = open(transcript).read().splitlines()
if any(" refused (" in l for l in lines):
    sys.exit("the kit refused a call: " + next(l for l in lines if " refused (" in l))
pipelines = {}
for l in lines:
    m = re.match(r'device newRenderPipelineStateWithDescriptor:error: .* -> (pipeline#\d+) "([^"]*)"', l)
    if m:
        pipelines[m.group(1)] = m.group(2)
encoders = []       # per pass: [(pipeline label, index count)]
current = {}
for l in lines:
    m = re.match(r"commandBuffer#\d+ renderCommandEncoderWithDescriptor: -> (renderEncoder#\d+)", l)
    if m:
        encoders.append((m.group(1), []))
        continue
    m = re.match(r"(renderEncoder#\d+) setRenderPipelineState: (pipeline#\d+)", l)
    if m:
        current[m.group(1)] = pipelines.get(m.group(2), "?")
        continue
    m = re.match(r"(renderEncoder#\d+) drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset: \d+ (\d+) ", l)
    if m:
        next(e for e in encoders if e[0] == m.group(1))[1].append((current.get(m.group(1)), int(m.group(2))))
    elif re.match(r"renderEncoder#\d+ drawPrimitives:", l):
        sys.exit("a draw without indices: " + l)
frame_draws = [draws for _, draws in encoders if draws]
if len(frame_draws) != frames:
    sys.exit("%d passes with draws, %d frames" % (len(frame_draws), frames))
want = [("Tavix/Lit", quad_indices), ("Sprites/Default", sprite_indices)]
for index, (draws, s) in enumerate(zip(frame_draws, stats)):
    if draws != want:
        sys.exit("frame %d draws %s, expected %s" % (index + 1, draws, want))
    if s["draws"] != len(draws) or s["triangles"] != sum(n // 3 for _, n in draws):
        sys.exit("frame %d statistics %s do not match its draws %s" % (index + 1, s, draws))

records = [l for l in lines if l.startswith("drawRecord ")]
if len(records) != sum(len(d) for d in frame_draws):
    sys.exit("%d draw records for %d draws" % (len(records), sum(len(d) for d in frame_draws)))
for record in records[0::2]:
    stream = bytes.fromhex(re.search(r"\| stream0 ([0-9a-f]*) \|", record).group(1))
    got = [struct.unpack_from("<3f", stream, v * stride) for v in range(len(positions))]
    if any(abs(a - b) > 1e-6 for p, q in zip(got, positions) for a, b in zip(p, q)):
        sys.exit("the lit quad's vertex buffer holds %s, the description %s" % (got, positions))
    if not re.search(r"\| vertex 0:buffer#\d+@\d+,1:buffer#\d+@0", record):
        sys.exit("the lit quad's draw has no constant area and vertex stream bound: " + record[:200])
PY
    fail "the Metal draws are not the description's"
echo "PASS"
