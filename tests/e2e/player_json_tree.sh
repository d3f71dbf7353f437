#!/usr/bin/env bash
# The game's JSON value tree inside tavix-player: the test script component E2E.JsonTreeProbe parses the
# configuration text asset "config/probe", logs its compact and indented texts, edits it (a three-level placeholder
# chain, a keyless add, a removal and an add that takes the freed slot), writes its binary form to a file in the
# persistent data folder, loads that back and keeps the compact text in the preferences. The test builds every
# text from the asset, the registry's texts and the tree's rules, and the file's bytes from the format table; a
# second run on the same home reads the preference back into the same tree.
set -uo pipefail
player="$1"
data="$2"
resources="$3"   # the asset description holding the configuration text
names="$4"       # the registry header with the tree's fixed texts
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 5
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log
first="$output"
expect_line "Json: stored compact none" "a fresh home holds no tree"
binary="$(find "$HOME" -name probe-tree.bin | head -n 1)"
[ -n "$binary" ] || fail "no binary form in the persistent data folder"
prefs="$(find "$HOME" -name '*.plist' -path '*Library/Preferences*' | head -n 1)"
[ -n "$prefs" ] || fail "no preferences file under $HOME"
cp "$binary" "$bundle/first.bin"
cp "$prefs" "$bundle/first.plist"

run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 5
expect_status "$status" 0 "tavix-player (second run)"
expect_clean_log

FIRST="$first" SECOND="$output" python3 - "$resources" "$names" "$bundle/first.bin" "$bundle/first.plist" <<'PY' ||
import json, plistlib, re, struct, sys, os

resources, names_header, binary_path, plist_path = sys.argv[1:5]
first, second = os.environ["FIRST"], os.environ["SECOND"]

# The registry's texts, as the header spells them.
names = {}
for name, literal in re.findall(r'TEXT\((\w+),\s*("(?:[^"\\]|\\.)*")', open(names_header).read()):
    names[name] = bytes(literal[1:-1], "utf-8").decode("unicode_escape")
N = names

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)

config = json.load(open(resources))["objects"][0]["fields"]["m_Script"]
# The asset's tree by the parser's rules: every leaf a text as written (outside quotes without blanks), the empty
# quoted value in the array dropped at its closing bracket. A tree is a list of (key, node) pairs, a list, or text.
assert config.startswith('{"title": "Tavix", "spawn rate": 2.5, "lives": 3,'), "the asset changed: update the tree"
asset_tree = [("title", "Tavix"), ("spawn rate", "2.5"), ("lives", "3"), ("flags", ["true", "007"]),
              ("grid", [("w", "16"), ("h", "9")])]

ESCAPES = {'"': "EscapedQuote", "\\": "EscapedBackslash", "\b": "EscapedBackspace", "\f": "EscapedFormFeed",
           "\n": "EscapedLineFeed", "\r": "EscapedCarriageReturn", "\t": "EscapedTab"}
def escape(text):
    return "".join(N[ESCAPES[c]] if c in ESCAPES else c for c in text)

def is_object(node):
    return isinstance(node, list) and all(isinstance(e, tuple) for e in node) and node != [] or node == ()

def compact(node):
    if isinstance(node, str):
        return escape(node)
    if is_object(node):
        text = N["ObjectOpen"]
        for key, value in node:
            if len(text) > 2:
                text += N["ItemSeparator"]
            text += N["QuoteText"] + escape(key) + N["KeyValueSeparator"] + compact(value)
        return text + N["ObjectClose"]
    text = N["ArrayOpen"]
    for child in node:
        if len(text) > 2:
            text += N["ItemSeparator"]
        text += compact(child)
    return text + N["ArrayClose"]

def indented(node, prefix=""):
    if isinstance(node, str):
        return N["QuoteText"] + escape(node) + N["QuoteText"]
    inner = prefix + N["IndentStep"]
    if is_object(node):
        text = N["ObjectOpenIndented"]
        for key, value in node:
            if len(text) > 3:
                text += N["ItemSeparator"]
            text += N["LineBreak"] + inner + N["QuoteText"] + escape(key) + N["KeyValueSeparatorIndented"] + \
                indented(value, inner)
        return text + N["LineBreak"] + prefix + N["ObjectClose"]
    text = N["ArrayOpen"]
    for child in node:
        if len(text) > 3:
            text += N["ItemSeparator"]
        text += N["LineBreak"] + inner + indented(child, inner)
    return text + N["LineBreak"] + prefix + N["ArrayCloseIndented"]

def logged(output, what):
    # A logged text runs from its line's prefix to the log's call stack (indented texts span lines).
    match = re.search(r"^Json: " + re.escape(what) + r" (.*?)\nTavixEngine\.Debug:Log ", output, re.S | re.M)
    if not match:
        fail("no '%s' line" % what)
    return match.group(1)

def expect(actual, expected, what):
    if actual != expected:
        fail("%s:\n  logged   %r\n  expected %r" % (what, actual, expected))

for output, run in ((first, "first run"), (second, "second run")):
    expect(logged(output, "asset compact"), compact(asset_tree), run + ": the asset's compact text")
    expect(logged(output, "asset indented"), indented(asset_tree), run + ": the asset's indented text")
    expect(logged(output, "removed"), "3", run + ": the removed entry")
    expect(logged(output, "best"), "1200", run + ": the value at the end of the chain")

    # The keyless add's key: a fresh lower-case 8-4-4-4-12 identifier.
    edited = logged(output, "edited compact")
    keys = re.findall(r'"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})' + re.escape(N["KeyValueSeparator"]), edited)
    if len(keys) != 1:
        fail(run + ": no fresh identifier in the edited text: " + edited)
    fresh = keys[0]
    # The chain appended one object per level below the root, the keyless add came next, and the add after the
    # removal took the removed entry's slot.
    edited_tree = [("title", "Tavix"), ("spawn rate", "2.5"), ("level", "4"), ("flags", ["true", "007"]),
                   ("grid", [("w", "16"), ("h", "9")]), ("profile", [("stats", [("best", "1200")])]),
                   (fresh, "guest")]
    expect(edited, compact(edited_tree), run + ": the edited compact text")
    expect(logged(output, "edited indented"), indented(edited_tree), run + ": the edited indented text")
    expect(logged(output, "loaded compact"), compact(edited_tree), run + ": the tree loaded from the file")
    expect(logged(output, "saved"), "json.probe", run + ": the preference key")
    if run == "first run":
        first_edited, first_fresh = compact(edited_tree), fresh

# The file's bytes from the format table, each leaf's tag chosen by hand by the text rule.
def text_field(text):
    raw = text.encode("utf-8")
    assert len(raw) < 128
    return bytes([len(raw)]) + raw
def integer(value): return b"\x04" + struct.pack("<i", value)
def single(value): return b"\x07" + struct.pack("<f", value)
def boolean(value): return b"\x06" + bytes([1 if value else 0])
def text(value): return b"\x03" + text_field(value)
def obj(*entries): return b"\x02" + struct.pack("<i", len(entries)) + b"".join(text_field(k) + v for k, v in entries)
def arr(*children): return b"\x01" + struct.pack("<i", len(children)) + b"".join(children)
expected_bytes = obj(("title", text("Tavix")), ("spawn rate", single(2.5)), ("level", integer(4)),
                     ("flags", arr(boolean(True), text("007"))), ("grid", obj(("w", integer(16)), ("h", integer(9)))),
                     ("profile", obj(("stats", obj(("best", integer(1200)))))), (first_fresh, text("guest")))
actual_bytes = open(binary_path, "rb").read()
if actual_bytes != expected_bytes:
    fail("the binary file:\n  %s\n  expected\n  %s" % (actual_bytes.hex(), expected_bytes.hex()))

stored = plistlib.load(open(plist_path, "rb"))
expect(stored.get("json.probe"), first_edited, "the stored preference")
# The second run read the first run's preference back into the same tree.
expect(logged(second, "stored compact"), first_edited, "the tree read back from the preference")
print("checked")
PY
    fail "the logged texts, the file or the preference"

# With the runtime's random source seeded, the fresh identifier and so the file repeat on a fresh home.
for run in 1 2; do
    export HOME="$bundle/seeded$run"
    mkdir -p "$HOME"
    run_bundle "$bundle" 60 --virtual-time --frame-clock 0.05 --frames 5 --random-seed 5
    expect_status "$status" 0 "tavix-player (seeded run $run)"
    cp "$(find "$HOME" -name probe-tree.bin | head -n 1)" "$bundle/seeded$run.bin" || fail "no file in seeded run $run"
done
cmp -s "$bundle/seeded1.bin" "$bundle/seeded2.bin" || fail "two seeded runs wrote different files"
echo "PASS"
