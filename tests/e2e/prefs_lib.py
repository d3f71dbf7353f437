# The preferences e2e test's model of the game's side: the registry's texts, the documents read as the game's
# lenient parser keeps them (every leaf the text it was written as, empty texts dropped), the compact text the store
# writes, the merge by key and the loadout budget's arithmetic, all from the documents and the rules, not from a run.
import glob, json, re, struct


def registry(folder):
    texts = {}
    same = []
    for header in glob.glob(folder + "/*.h"):
        source = open(header).read()
        for constant, text in re.findall(r'TEXT\((\w+), "((?:[^"\\]|\\.)*)"', source):
            texts[constant] = text
        same += re.findall(r'SAME\((\w+), (\w+),', source)
    # A SAME row is the very text of the constant it names, which may itself be a SAME row.
    while same:
        left = [(constant, other) for constant, other in same if other not in texts]
        for constant, other in same:
            if other in texts:
                texts[constant] = texts[other]
        if len(left) == len(same):
            break
        same = left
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


def single(value):
    """The value rounded to single precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


def single_text(value):
    """The runtime's default text of a float: its single-precision value to 7 significant digits."""
    value = struct.unpack("f", struct.pack("f", value))[0]
    text = "%.7g" % value
    return "0" if text in ("0", "-0") else text


def read_int(tree, key):
    """The store's integer read: a missing key attaches its 0 leaf at the end."""
    if get(tree, key) is None:
        put(tree, key, "0")
    try:
        return int(get(tree, key))
    except ValueError:
        return 0


def buy(tree, items, t, name, log):
    """The catalogue's purchase of an item paid in the common currency, applied to the stored tree; the result and
    the log lines it prints appended to log."""
    def member(*path):
        node = items
        for step in (name,) + path:
            if isinstance(step, int):
                node = node[step] if isinstance(node, list) and 0 <= step < len(node) else None
            else:
                node = get(node, step) if isinstance(node, tuple) else None
        return node
    def number(*path):
        try:
            return int(member(*path))
        except (TypeError, ValueError):
            return 0
    currency = member(t["kItemCurrency"]) or ""
    assert t["kPrefPremiumCurrency"] not in currency, "the model pays the common currency only"
    key = t["kPrefCommonCurrency"]
    balance = read_int(tree, key)
    levelled = (member(t["kItemLevelled"]) or "").lower() == "true"
    kind = member(t["kItemKind"]) or ""
    effects = member(t["kItemEffects"]) or ""
    def cap():
        capacity = t["kItemCapacity"]
        level = read_int(tree, capacity)
        return int(float(whole_text(items, capacity, t["kCfgLevels"], level, t["kLevelValue"])))
    refused = False
    price = 0
    levels = t["kCfgLevels"]
    if levelled:
        price = number(levels, read_int(tree, name), t["kLevelPrice"])
    elif t["kFixedPriceMarker"] in name:
        price = number(t["kItemPrice"])
    elif name == t["kItemConsumable"]:
        count = read_int(tree, t["kPrefPowerCharges"])
        if kind == t["kItemConsumable"] and count < cap():
            price = number(levels, count, t["kItemPrice"])
        else:
            log.append(t["kLogConsumableFull"])
            refused = True
    else:
        price = number(t["kItemPrice"])
    bought = not refused and price <= balance
    if bought:
        put(tree, key, str(balance - price))
        spent = t["CommonPropCommonTotalA"]
        put(tree, spent, str(read_int(tree, spent) + price))
        if levelled and (t["kEffectLevelUp"] in effects or kind != t["kItemConsumable"]):
            put(tree, name, str(read_int(tree, name) + 1))
        if t["kEffectUnlock"] in effects:
            slots = [t[f"kSlotName{i}"] for i in range(5)]
            get(tree, t["kPrefBoostSlots"])[slots.index(name)] = "True"
        if t["kEffectGrantCommon"] in effects:
            amount = number(t["kItemGrantAmount"])
            granted = t["CommonPropCommonTotalB"]
            put(tree, key, str(read_int(tree, key) + amount))
            put(tree, granted, str(read_int(tree, granted) + amount))
        if kind == t["kItemConsumable"]:
            count = read_int(tree, t["kPrefPowerCharges"])
            if count < cap():
                put(tree, t["kPrefPowerCharges"], str(count + 1))
    else:
        log.append(f"{t['kLogBuyFailedPrefix']}{balance}{t['kLogBuyFailedMiddle']}{single_text(price)}")
    log.insert(len(log), f"Prefs: bought {name} {bought}")
    return bought


def whole_text(node, *path):
    for step in path:
        if isinstance(step, int):
            node = node[step] if isinstance(node, list) and 0 <= step < len(node) else None
        else:
            node = get(node, step) if isinstance(node, tuple) else None
        if node is None:
            return "0"
    return node


_NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?")
_UNESCAPE = {'"': '"', "\\": "\\", "/": "/", "b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t"}


def stored(text):
    """The store's compact text read back: keys quoted, leaves bare (numbers, True/False, texts as they stand).
    Objects become dicts, lists lists, switches bools, numbers ints or floats, every other leaf its text."""
    at = 0

    def blank():
        nonlocal at
        while at < len(text) and text[at] in " \t\r\n":
            at += 1

    def quoted():
        nonlocal at
        at += 1
        out = []
        while text[at] != '"':
            if text[at] == "\\":
                at += 1
                out.append(chr(int(text[at + 1:at + 5], 16)) if text[at] == "u" else _UNESCAPE[text[at]])
                at += 5 if text[at] == "u" else 1
            else:
                out.append(text[at])
                at += 1
        at += 1
        return "".join(out)

    def bare():
        nonlocal at
        out = []
        while at < len(text) and text[at] not in ",]}":
            if text[at] == "\\":
                at += 1
                out.append(_UNESCAPE.get(text[at], text[at]))
            else:
                out.append(text[at])
            at += 1
        leaf = "".join(out)
        if leaf in ("True", "true"):
            return True
        if leaf in ("False", "false"):
            return False
        if _NUMBER.fullmatch(leaf):
            return json.loads(leaf)
        return leaf

    def value():
        nonlocal at
        blank()
        if text[at] == "{":
            at += 1
            tree = {}
            blank()
            if text[at] == "}":
                at += 1
                return tree
            while True:
                blank()
                assert text[at] == '"', "a key at %d of %r" % (at, text)
                key = quoted()
                blank()
                assert text[at] == ":", "a colon at %d of %r" % (at, text)
                at += 1
                tree[key] = value()
                blank()
                at += 1
                if text[at - 1] == "}":
                    return tree
                assert text[at - 1] == ",", "a comma at %d of %r" % (at - 1, text)
        if text[at] == "[":
            at += 1
            items = []
            blank()
            if text[at] == "]":
                at += 1
                return items
            while True:
                items.append(value())
                blank()
                at += 1
                if text[at - 1] == "]":
                    return items
                assert text[at - 1] == ",", "a comma at %d of %r" % (at - 1, text)
        if text[at] == '"':
            return quoted()
        return bare()

    tree = value()
    blank()
    assert at == len(text), "text after the tree at %d of %r" % (at, text)
    return tree
