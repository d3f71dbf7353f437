#!/usr/bin/env bash
# --random-seed inside tavix-player: the test script E2E.RandomProbe logs, from its Start, five Random.value, three
# Random.Range integers, two unseeded System.Random draws and two Guid.NewGuid. Two runs seeded 7 log the same
# lines, a run seeded 8 others; the engine's values are the xorshift128 sequence this test works out from the seed's
# folding into four words, and a run whose probe sets Random.seed = 7 in its Awake (without the option) draws the
# same engine values. Every GUID is version 4 with the standard variant. A fresh home seeded 7 gets the same vendor
# identifier twice (8 another one), and a home that holds one keeps it.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)" || fail "no temporary folder"
bundle=""
awake_bundle=""
trap 'rm -rf "$work" "$bundle" "$awake_bundle"' EXIT

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
# The same level, its probe seeding the engine's generator in Awake.
python3 - "$description" "$work/mainData.json" <<'PY' || fail "no Awake-seeding description"
import json, sys
description = json.load(open(sys.argv[1]))
for o in description["objects"]:
    if o.get("id") == "probeScriptComponent":
        o["fields"]["m_SeedInAwake"] = True
json.dump(description, open(sys.argv[2], "w"), indent=1)
PY
awake_bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || exit 1

# run_probe NAME BUNDLE ARGS...: a run on a fresh home $work/NAME; the probe's lines go to $work/NAME.lines.
run_probe() {
    local name="$1" folder="$2"
    shift 2
    export HOME="$work/$name"
    mkdir -p "$HOME"
    run_bundle "$folder" 60 --frames 3 --virtual-time "$@"
    expect_status "$status" 0 "tavix-player ($name)"
    expect_clean_log
    grep '^RandomProbe: ' <<<"$output" >"$work/$name.lines"
    [ "$(wc -l <"$work/$name.lines")" -eq 12 ] || fail "$name: the probe logged $(wc -l <"$work/$name.lines") lines, not 12"
}

run_probe seven "$bundle" --random-seed 7
expect_line "tavix-player: random seed 7" "the run seeded 7"
run_probe again "$bundle" --random-seed 7
run_probe eight "$bundle" --random-seed 8
expect_line "tavix-player: random seed 8" "the run seeded 8"
run_probe awake "$awake_bundle"
grep -q "^tavix-player: random seed" <<<"$output" && fail "a run without --random-seed says it is seeded"

cmp -s "$work/seven.lines" "$work/again.lines" || fail "two runs seeded 7 logged different lines"
for kind in value system guid; do
    [ "$(grep "^RandomProbe: $kind " "$work/seven.lines")" != "$(grep "^RandomProbe: $kind " "$work/eight.lines")" ] ||
        fail "the runs seeded 7 and 8 drew the same $kind lines"
done
# Without the option the script runtime keeps its own sources.
[ "$(grep "^RandomProbe: guid " "$work/seven.lines")" != "$(grep "^RandomProbe: guid " "$work/awake.lines")" ] ||
    fail "an unseeded run drew the GUIDs of seed 7"

python3 - "$work" <<'PY' || fail "the probe's draws are not the seeded sequences"
import re, struct, sys
work = sys.argv[1]
MASK = 0xFFFFFFFF

def float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]

def bits(f):
    return struct.unpack("<I", struct.pack("<f", f))[0]

def engine_lines(seed):
    # x is the seed; each next word is the one before times 1812433253 plus 1.
    s = [seed & MASK]
    for _ in range(3):
        s.append((s[-1] * 1812433253 + 1) & MASK)
    def step():
        t = (s[0] ^ (s[0] << 11)) & MASK
        s[0], s[1], s[2] = s[1], s[2], s[3]
        s[3] = (s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8)) & MASK
        return s[3]
    scale = float32(1.0 / 8388607.0)   # the float nearest 1 / (2^23 - 1)
    lines = []
    for _ in range(5):
        value = float32((step() & 0x7FFFFF) * scale)
        lines.append("RandomProbe: value %.9g bits %08x" % (value, bits(value)))
    for low, high in [(0, 1000), (-50, 50), (10, 3)]:
        # Unsigned 32-bit arithmetic, as the engine draws a range.
        a, b = low & MASK, high & MASK
        n = (a + step() % ((b - a) & MASK)) & MASK if low < high else (a - step() % ((a - b) & MASK)) & MASK
        lines.append("RandomProbe: range %d %d %d" % (low, high, n - (1 << 32) if n >= 1 << 31 else n))
    return lines

def probe(name):
    return [line.rstrip("\n") for line in open("%s/%s.lines" % (work, name))]

bad = []
for name, seed in [("seven", 7), ("eight", 8), ("awake", 7)]:
    if probe(name)[:8] != engine_lines(seed):
        bad.append("%s: engine draws %s, expected %s" % (name, probe(name)[:8], engine_lines(seed)))
version4 = re.compile(r"^RandomProbe: guid [0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
for name in ["seven", "eight", "awake"]:
    for line in probe(name)[10:]:
        if not version4.match(line):
            bad.append("%s: not a version-4 GUID: %s" % (name, line))
    for line in probe(name)[8:10]:
        if not re.match(r"^RandomProbe: system \d+$", line):
            bad.append("%s: not a System.Random draw: %s" % (name, line))
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

# The vendor identifier of a fresh home, seeded: the same for 7 twice, another for 8. A home that holds one keeps it.
identifier_file="$(cd "$work/seven" && find . -name .vendor_identifier)"
[ -n "$identifier_file" ] || fail "the run seeded 7 gave its fresh home no vendor identifier"
seven_id="$(cat "$work/seven/$identifier_file")"
grep -qxE '[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}' <<<"$seven_id" ||
    fail "the seeded vendor identifier '$seven_id' is not a version-4 identifier"
[ "$(cat "$work/again/$identifier_file" 2>/dev/null)" = "$seven_id" ] || fail "two fresh homes seeded 7 got different vendor identifiers"
[ "$(cat "$work/eight/$identifier_file" 2>/dev/null)" != "$seven_id" ] || fail "the homes seeded 7 and 8 got one vendor identifier"
kept="0F1E2D3C-4B5A-4978-8877-665544332211"
mkdir -p "$(dirname "$work/kept/$identifier_file")"
echo "$kept" >"$work/kept/$identifier_file"
export HOME="$work/kept"
run_bundle "$bundle" 60 --frames 3 --virtual-time --random-seed 7
expect_status "$status" 0 "tavix-player (a home with a vendor identifier)"
[ "$(cat "$work/kept/$identifier_file")" = "$kept" ] || fail "the home's vendor identifier was replaced"
echo "PASS"
