#!/usr/bin/env bash
# tavix-player --metal asked for a rendering resolution below the screen's: once the request holds, the frames are
# drawn into the off-screen target ("targetColorRT", the requested size) and each is copied over the drawable by
# the blit shader: a pass on the drawable's texture cleared to opaque black, the target's texture bound at fragment
# index 0, a pipeline of "Hidden/BlitCopy" and one indexed quad whose world-view-projection is the identity in
# Metal's depth convention (z halved and moved by half of w).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 120 --metal --screen 200x120@2 --request-resolution 200x120 --frames 8 --virtual-time \
    --metal-transcript "$bundle/metal.txt" >"$bundle/log"
expect_status "$status" 0 "tavix-player --metal --request-resolution"
expect_line "Requesting Resolution: 200x120" "the host option's request"
grep -q "Metal: Error" <<<"$output" && fail "a Metal program or pipeline failed"

python3 - "$bundle/metal.txt" <<'PY' || fail "the off-screen frames are not copied onto the drawable"
import re, struct, sys
lines = open(sys.argv[1]).read().splitlines()
pipelines = {}
for l in lines:
    m = re.match(r'device newRenderPipelineStateWithDescriptor:error: .* -> (pipeline#\d+) "([^"]*)"', l)
    if m:
        pipelines[m.group(1)] = m.group(2)
passes = []   # (encoder, colour texture description, [lines])
for l in lines:
    m = re.match(r"commandBuffer#\d+ renderCommandEncoderWithDescriptor: -> (renderEncoder#\d+) color0=(texture#\d+(?: \"[^\"]*\")?) format=\d+ (\d+)x(\d+) .*?load=([^ ]*)", l)
    if m:
        passes.append({"encoder": m.group(1), "target": m.group(2), "size": (int(m.group(3)), int(m.group(4))),
                       "load": m.group(5), "lines": []})
        continue
    for p in passes:
        if l.startswith(p["encoder"] + " "):
            p["lines"].append(l[len(p["encoder"]) + 1:])
offscreen = [i for i, p in enumerate(passes) if p["target"].endswith('"targetColorRT"')]
if not offscreen or passes[offscreen[0]]["size"] != (200, 120):
    sys.exit("no pass into a 200x120 off-screen target")
blits = [p for p in passes if "targetColorRT" not in p["target"] and
         any(re.match(r'setFragmentTexture:atIndex: texture#\d+ "targetColorRT" 0$', l) for l in p["lines"])]
if not blits:
    sys.exit("no pass reads the off-screen target")
records = {}
for l in lines:
    m = re.match(r"drawRecord \d+ (renderEncoder#\d+) ", l)
    if m:
        records.setdefault(m.group(1), []).append(l)
identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0.5, 1]
for p in blits:
    if p["size"] != (400, 240) or p["load"] != "clear(0,0,0,1)":
        sys.exit("the copy's pass is %s, not the 400x240 drawable cleared to black" % p)
    used = [pipelines.get(m.group(1)) for m in (re.match(r"setRenderPipelineState: (pipeline#\d+)", l) for l in p["lines"]) if m]
    draws = [l for l in p["lines"] if l.startswith("drawIndexedPrimitives:")]
    if used != ["Hidden/BlitCopy"] or len(draws) != 1:
        sys.exit("the copy draws %d times with %s" % (len(draws), used))
    record = records.get(p["encoder"], [None])[0]
    constants = bytes.fromhex(re.search(r"\| vertexConstants ([0-9a-f]*)", record).group(1))
    mvp = struct.unpack_from("<16f", constants)
    if any(abs(a - b) > 1e-6 for a, b in zip(mvp, identity)):
        sys.exit("the copy's world-view-projection is %s" % (mvp,))
PY
echo "PASS"
