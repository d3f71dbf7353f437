#!/usr/bin/env bash
# The first level on Metal behind the threaded client: tavix-player --metal --gfx-threaded records the same draws,
# with the same constant areas and vertex bytes, and presents the same drawable as tavix-player --metal. The kit
# numbers its objects in creation order, which the worker thread shifts, so object numbers are compared as the
# order in which each run first names them; buffers, which the kit reuses as frames complete, not at all.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

frames=4
# play NAME ARGS...: a Metal run whose transcript is $bundle/NAME.txt and whose last drawable is $bundle/NAME.png.
play() {
    local name="$1"
    shift
    output="$(cd "$bundle" && timeout 120 ./tavix-player --headless --metal --screen 160x120@1 --frames "$frames" \
        --virtual-time --metal-transcript "$bundle/$name.txt" --screenshot "$bundle/$name.png" "$@" 2>&1)"
    status=$?
    echo "-- $name run (status $status)"
    echo "$output"
    expect_status "$status" 0 "tavix-player --metal $*"
    expect_line "Initializing Metal device caps" "the $name run made no Metal device"
    grep -q "Metal: Error" <<<"$output" && fail "a Metal program or pipeline failed in the $name run"
    expect_no_stub_slot
    [ -f "$bundle/$name.png" ] || fail "the $name run wrote no screenshot"
}

play direct
play threaded --gfx-threaded
expect_line "GfxDevice: creating device client; threaded=1" "the threaded run made no threaded client"

python3 - "$bundle/direct.txt" "$bundle/threaded.txt" "$frames" <<'PY' || fail "the threaded Metal run's draws differ from the direct run's"
import re, sys
direct, threaded, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])

def renumbered(lines):
    # Each object number becomes the order of its first appearance in these lines.
    seen = {}
    def number(m):
        key = m.group(0)
        seen.setdefault(key, len(seen) + 1)
        return m.group(1) + "#" + str(seen[key])
    # Which buffer holds a draw's vertices, indices or constants is not compared: a buffer is reused only once the
    # kit has completed the frame that used it, which the worker's timing moves; their offsets and bytes are.
    return [re.sub(r"(\w+)#\d+", number, re.sub(r"\bbuffer#\d+", "buffer", l)) for l in lines]

def draws(path):
    lines = open(path).read().splitlines()
    records = renumbered([l for l in lines if l.startswith("drawRecord ")])
    calls = renumbered([l for l in lines if re.match(r"renderEncoder#\d+ draw(Indexed)?Primitives:", l)])
    return records, calls

def same_stream_length(x, y):
    # A record shows its first stream's bytes up to the end of the buffer that holds them (at most 1 KB): a reused,
    # larger buffer shows more. Both cover the draw's own vertices, so the shorter length is compared.
    fx, fy = x.split(" | "), y.split(" | ")
    for k, (p, q) in enumerate(zip(fx, fy)):
        # A record without stream bytes against one with them still differs.
        if p.startswith("stream0 ") and q.startswith("stream0 ") and min(len(p), len(q)) > len("stream0 "):
            n = min(len(p), len(q))
            fx[k], fy[k] = p[:n], q[:n]
    return " | ".join(fx), " | ".join(fy)

direct_records, direct_calls = draws(direct)
threaded_records, threaded_calls = draws(threaded)
# The first frame is drawn unpresented; every frame draws the quad and the sprite.
if len(direct_records) < 2 * (frames - 1) or not all("vertexConstants " in r for r in direct_records):
    sys.exit("the direct run recorded %d draws with constants, expected at least %d" % (len(direct_records), 2 * (frames - 1)))
for what, a, b in (("draw records", direct_records, threaded_records), ("draw calls", direct_calls, threaded_calls)):
    if len(a) != len(b):
        sys.exit("%s: %d direct, %d threaded" % (what, len(a), len(b)))
    for i, (x, y) in enumerate(zip(a, b)):
        x, y = same_stream_length(x, y)
        if x != y:
            sys.exit("%s %d differ:\n direct   %s\n threaded %s" % (what, i, x[:400], y[:400]))
PY
cmp -s "$bundle/direct.png" "$bundle/threaded.png" || fail "the threaded Metal run presented other drawable bytes"
echo "PASS"
