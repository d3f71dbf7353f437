# The preferences e2e test's model of the game's side: the registry's texts, the documents read as the game's
# lenient parser keeps them (every leaf the text it was written as, empty texts dropped), the compact text the store
# writes, the merge by key and the loadout budget's arithmetic, all from the documents and the rules, not from a run.
import glob, json, re, struct


def registry(folder):
    texts = {}
    for header in glob.glob(folder + "/*.h"):
        for constant, text in re.findall(r'TEXT\((\w+), "((?:[^"\\]|\\.)*)"', open(header).read()):
            texts[constant] = text
    return texts


class Raw(str):
    """A number as the document writes it."""


def document(path):
    """The document as the game's tree holds it: ("object", [(key, tree)...]) in the text's order, lists, texts."""
    def convert(value):
        if isinstance(value, tuple):
            return value
        if isinstance(value, list):
            return [convert(v) for v in value if v != ""]
        if isinstance(value, bool):
            return "true" if value else "false"
        return str(value)
    def pairs(items):
        return ("object", [(k, convert(v)) for k, v in items if v != ""])
    return convert(json.loads(open(path).read(), object_pairs_hook=pairs, parse_float=Raw, parse_int=Raw))


def escape(text):
    table = {'"': '\\"', "\\": "\\\\", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t"}
    return "".join(table.get(c, c) for c in text)


def compact(tree):
    if isinstance(tree, tuple):
        return "{" + ",".join('"' + escape(k) + '":' + compact(v) for k, v in tree[1]) + "}"
    if isinstance(tree, list):
        return "[ " + ",".join(compact(v) for v in tree) + "]"
    return escape(tree)


def get(tree, key):
    for k, v in tree[1]:
        if k == key:
            return v
    return None


def put(tree, key, value):
    """Replaces the entry in place, or appends a new key at the end."""
    entries = tree[1]
    for i, (k, _) in enumerate(entries):
        if k == key:
            entries[i] = (key, value)
            return
    entries.append((key, value))


def merge(stored, defaults, version_key):
    """Same version: as stored. Otherwise every default key the stored tree lacks, at the end, and the new version."""
    def number(text):
        try:
            return float(text)
        except (TypeError, ValueError):
            return 0.0
    if number(get(stored, version_key)) == number(get(defaults, version_key)):
        return stored
    for key, value in defaults[1]:
        if get(stored, key) is None:
            put(stored, key, value)
    put(stored, version_key, get(defaults, version_key))
    return stored


def whole(node, *path):
    """An integer read along the path; a missing step reads 0, as the tree's placeholders do."""
    for step in path:
        if isinstance(step, int):
            node = node[step] if isinstance(node, list) and 0 <= step < len(node) else None
        else:
            node = get(node, step) if isinstance(node, tuple) else None
        if node is None:
            return 0
    try:
        return int(node)
    except ValueError:
        return 0


def single_text(value):
    """The runtime's default text of a float: its single-precision value to 7 significant digits."""
    value = struct.unpack("f", struct.pack("f", value))[0]
    text = "%.7g" % value
    return "0" if text in ("0", "-0") else text
